// A folder named with control characters, as a message on the screens names
// it: the stop for a missing file and the name of a damaged file's folder
// show the characters written out, and so does the text that goes to
// standard error after the terminal is restored.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "shell/error_trap.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::TestProgram;

bool HasControl(const std::string& text) {
  for (unsigned char c : text)
    if ((c < 0x20 && c != '\n') || c == 0x7F) return true;
  return false;
}

TEST(HarmlessNames, AFolderFromElsewhereIsNamedWithItsControlsWrittenOut) {
  TestProgram t;
  const std::filesystem::path hostile = t.dir.Path() / "\x1b]0;OWNED\x07\x1b[2J";
  std::filesystem::create_directory(hostile);
  EXPECT_EQ(FolderText(hostile).substr(FolderText(hostile).rfind('/') + 1), "\\x1B]0;OWNED\\x07\\x1B[2J");

  try {
    ErrorTrap(t.program, FileError(failure::kFileNotFound, "cannot open", hostile / "JAN.TMD"));
    ADD_FAILURE() << "no stop";
  } catch (const ProgramEnd& end) {
    EXPECT_FALSE(HasControl(end.what())) << end.what();
    EXPECT_NE(end.Detail().find("JAN.TMD was not found in "), std::string::npos) << end.Detail();
    EXPECT_NE(end.Detail().find("\\x1B]0;OWNED\\x07\\x1B[2J"), std::string::npos) << end.Detail();
  }

  DamagedFile damaged("\x1b[2JJAN.TMD", 3, "not a number");
  EXPECT_FALSE(HasControl(damaged.what())) << damaged.what();
  EXPECT_TRUE(std::string(damaged.what()).starts_with("\\x1B[2JJAN.TMD is damaged (line 3: not a number)"));
  EXPECT_EQ(damaged.File(), "\x1b[2JJAN.TMD");  // the name itself is kept for the program's own use
  NameTheFolder(t.program, damaged);
  EXPECT_FALSE(HasControl(damaged.what())) << damaged.what();
}

}  // namespace
}  // namespace tallimon
