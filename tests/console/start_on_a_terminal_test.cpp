// The real program's start on a pseudo-terminal: what it draws before the
// main menu depends on whether a key is already waiting.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/pty_program.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

namespace fs = std::filesystem;

// A key typed before the program starts ends the title's pause before the
// title is drawn: the first screen on the terminal is the main menu. With
// no key waiting the title stands for its pause, as before.
TEST(StartOnATerminal, AKeyTypedAheadGoesStraightToTheMainMenu) {
  const fs::path binary = fs::current_path() / "tallimon";
  if (!fs::exists(binary)) GTEST_SKIP() << "no tallimon program in " << fs::current_path();
  for (const bool typedAhead : {true, false}) {
    SCOPED_TRACE(typedAhead ? "a key typed ahead" : "no key waiting");
    testing::TempDir dir;
    fs::copy(fs::path(TALLIMON_SOURCE_DIR) / "data/demo", dir.Path(), fs::copy_options::recursive);
    vt::PtySetup setup;
    setup.term = "xterm-256color";
    if (typedAhead) setup.typeAhead = "9";  // no line of the main menu
    vt::PtyProgram program(binary, dir.Path(), setup);
    ASSERT_TRUE(program.WaitText(3, 15, "Main Menu"));
    EXPECT_EQ(program.Output().find("An Easy Accounting System") != std::string::npos, !typedAhead);
    program.Send("R");
    EXPECT_EQ(program.WaitExit(10000), 0);
  }
}

}  // namespace
}  // namespace tallimon
