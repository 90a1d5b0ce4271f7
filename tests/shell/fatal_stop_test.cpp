// The fatal stops: a missing or damaged data file ends the run (main turns
// that into a non-zero exit status) wherever it is met, with the message
// and a second line naming the file and the folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "books/errors.h"
#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TestProgram;
using testing::WriteBytes;

// The path is resolved to its canonical form because the expected text must match the folder
// exactly as the message spells it, even when the temporary folder is reached through a link.
std::string Folder(const TestProgram& t) { return std::filesystem::canonical(t.dir.Path()).string(); }

TEST(FatalStop, AMissingFileIsNamedWithItsFolderOnEveryPath) {
  struct Case {
    const char* name;
    const char* missing;  // "" for an empty folder
    const char* keys;     // typed from the main menu ("\r" is Enter)
    const char* named;    // the file the second line names
  };
  // The key strings walk the menus: in the two search cases the digits before 27 are menu choices
  // and 27 is the account. Their range of jan to dec makes the search read MAR on its way.
  const Case cases[] = {
      {"an empty folder", "", "", "ACCTNAME.TMD"},
      {"the titles", "ACCTNAME.TMD", "", "ACCTNAME.TMD"},
      {"the summary", "SUMMARY.TMD", "", "SUMMARY.TMD"},
      {"a month selected from the main menu", "MAY.TMD", "1may\r", "MAY.TMD"},
      {"a month selected from the P/E menu", "MAY.TMD", "1jan\r21may\r", "MAY.TMD"},
      {"a month selected from a month", "MAY.TMD", "1jan\r1may\r", "MAY.TMD"},
      {"a month the screen search reads", "MAR.TMD", "1jan\r591" "27\rjan\rdec\r", "MAR.TMD"},
      {"a month the printed search reads", "MAR.TMD", "1jan\r601" "27\rjan\rdec\r", "MAR.TMD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    // With nothing to remove, the books are not copied at all and the folder stays empty. The
    // titles file is then the one named, as it is the first to be missed.
    if (*c.missing != '\0') {
      t.CopyDemoBooks();
      std::filesystem::remove(t.dir.Path() / c.missing);
    }
    t.terminal.Type(c.keys);
    try {
      RunTallimon(t.program);
      // A normal return would skip the catch block and all its checks, so it has to count as a
      // failure here.
      ADD_FAILURE() << "the run did not stop";
    } catch (const ProgramEnd& stop) {
      EXPECT_EQ(stop.Message(), "File is missing. Refer to manual and check disk.");
      const std::string line = std::string(c.named) + " was not found in " + Folder(t) +
                               ". To start new books, copy the starter books into this folder (tallimon --help "
                               "shows where they are).";
      EXPECT_EQ(stop.Detail(), line);
      EXPECT_EQ(std::string(stop.what()), stop.Message() + "\n" + line);
      // On the screen: the message on row 1, the line below it, broken
      // between words, all in white on red.
      EXPECT_EQ(t.screen.RowText(1).substr(0, 48), stop.Message());
      // Where the line breaks depends on the length of the folder's name, so the rows are joined
      // again before comparing. Each loses its trailing blanks and one blank is put back between
      // rows. For an all-blank row the search gives npos, npos + 1 wraps to 0, and the whole row
      // is erased.
      std::string shown;
      for (int row = 2; row <= 5; ++row) {
        std::string text = t.screen.RowText(row);
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) shown += (shown.empty() ? "" : " ") + text;
      }
      EXPECT_EQ(shown, line);
      EXPECT_EQ(t.screen.RowText(2).substr(0, std::string(c.named).size()), c.named);
      EXPECT_EQ(t.screen.CellAt(2, 1).bg, 4);
    }
    // No key may be left over, which shows that the stop came at the intended step and not
    // earlier.
    EXPECT_TRUE(t.terminal.Empty());
  }
}

TEST(FatalStop, ADamagedFileIsNamedWithItsFolder) {
  struct Case {
    const char* name;
    const char* file;
    // Counted from 1; 0 means that the file is replaced by a folder of the same name, and the text
    // is then not used.
    int line;
    const char* text;
    const char* keys;
  };
  const Case cases[] = {
      {"the summary at start-up", "SUMMARY.TMD", 3, "x", ""},
      {"a month selected", "MAY.TMD", 1, "201", "1may\r"},
      {"a folder for a month", "MAY.TMD", 0, "", "1may\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    t.CopyDemoBooks();
    const std::filesystem::path file = t.dir.Path() / c.file;
    if (c.line == 0) {
      std::filesystem::remove(file);
      std::filesystem::create_directory(file);
    } else {
      // Only the chosen line changes. The rest goes back with the same CR LF endings, so the
      // damage is limited to that one value.
      std::vector<std::string> lines = SplitCrLf(ReadBytes(file));
      lines[static_cast<std::size_t>(c.line - 1)] = c.text;
      std::string bytes;
      for (const std::string& l : lines) bytes += l + "\r\n";
      WriteBytes(file, bytes);
    }
    t.terminal.Type(c.keys);
    try {
      RunTallimon(t.program);
      ADD_FAILURE() << "the run did not stop";
    } catch (const DamagedFile& stop) {
      EXPECT_EQ(stop.File(), c.file);
      // The message must begin with the file's name; rfind with position 0 tests just the start.
      EXPECT_EQ(stop.Message().rfind(c.file, 0), 0u) << stop.Message();
      EXPECT_EQ(stop.Detail(), "The file is " + std::string(c.file) + " in the folder " + Folder(t) + ".");
      EXPECT_EQ(std::string(stop.what()), stop.Message() + "\n" + stop.Detail());
    }
    EXPECT_TRUE(t.terminal.Empty());
  }
}

}  // namespace
}  // namespace tallimon
