// The commands table as the user meets it: the program's help lists each
// row, a mistyped name is answered with the nearest one, and the accounts
// command lists the books' titles without letting one reach the terminal
// as a command.
#include "cli/command_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "cli/command_line.h"
#include "cli/command_run.h"
#include "command/books_access.h"
#include "datafiles/company_files.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

// The first words of the lines under a heading of a help text, up to the
// blank line that ends its list, as the bash completion reads them.
std::set<std::string> Listed(const std::string& help, const std::string& heading) {
  std::set<std::string> words;
  std::istringstream lines(help);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(heading)) {
      inside = true;
    } else if (inside) {
      if (line.empty()) break;
      if (line.size() > 2 && line.starts_with("  ") && line[2] != ' ')
        words.insert(line.substr(2, line.find(' ', 2) - 2));
    }
  }
  return words;
}

TEST(CommandTable, TheProgramsHelpListsEveryCommandAndRunsEachByItsName) {
  std::set<std::string> names;
  for (const Command& command : Commands()) {
    names.insert(std::string(command.name));
    EXPECT_NE(command.run, nullptr) << command.name;
    EXPECT_FALSE(command.overview.empty()) << command.name << " has no line in the program's help";
  }
  EXPECT_EQ(Listed(Tallimon({"--help"}).out, "Commands"), names);
  EXPECT_TRUE(names.contains("accounts"));
}

TEST(CommandTable, AMistypedNameIsAnsweredWithTheNearestOneAsAUsageError) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
    std::string help;  // the help the hint names
  };
  const Case cases[] = {
      {{"exprot"}, "no command is named 'exprot'; did you mean 'export'?", "--help"},
      {{"exprot", "csv"}, "no command is named 'exprot'; did you mean 'export'?", "--help"},
      {{"hepl"}, "no command is named 'hepl'; did you mean 'help'?", "--help"},
      {{"imprt", "a.csv"}, "no command is named 'imprt'; did you mean 'import'?", "--help"},
      {{"help", "acounts"}, "no command is named 'acounts'; did you mean 'accounts'?", "--help"},
      {{"undo2"}, "no command is named 'undo2'; did you mean 'undo'?", "--help"},
      // Too far from every name, or as near to two: no guess.
      {{"exp"}, "no command is named 'exp'", "--help"},
      {{"frobnicate"}, "no command is named 'frobnicate'", "--help"},
      {{"EXPORT"}, "no command is named 'EXPORT'", "--help"},
      {{"print", "pe-entires"}, "no report is named 'pe-entires' (did you mean 'pe-entries'?)", "print --help"},
      {{"print", "pl-summry"}, "no report is named 'pl-summry' (did you mean 'pl-summary'?)", "print --help"},
      {{"print", "pe-ytd"}, "no report is named 'pe-ytd' (tallimon --help lists them)", "print --help"},
  };
  for (const Case& c : cases) {
    const Outcome o = Tallimon(c.args);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "tallimon: " + c.message + "\nTry 'tallimon " + c.help + "' for more information.\n");
  }
  EXPECT_EQ(NearestName("si-entris", {"pe-entries", "si-entries"}), "si-entries");
  EXPECT_EQ(NearestName("xe-entries", {"pe-entries", "se-entries"}), "");  // a tie
  EXPECT_EQ(NearestName("export", {"export"}), "");                        // no slip: nothing to mean
}

TEST(AccountsCommand, ListsEveryAccountWithItsTitleAndNoControlByte) {
  TestProgram t;
  t.CopyDemoBooks();
  {
    CommandBooks books(t.dir.Path(), BooksAccess::kWrite);
    LedgerState& state = books.State();
    state.PETitles(12) = PadTo("Rent", kTitleWidth);
    state.PETitles(7) = std::string(kTitleWidth, ' ');
    state.SITitles(15) = PadTo("\x1B]0;pwned\x07\x82t\xE9", kTitleWidth);
    WriteTitlesFile(state, t.dir.Path(), "test");
  }
  const Outcome o = Tallimon({"-C", t.dir.Path().string(), "accounts"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  std::vector<std::string> lines;
  std::istringstream in(o.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 75u);
  EXPECT_EQ(lines[0].substr(0, 8), "P/E  1  ");
  EXPECT_EQ(lines[6], "P/E  7");  // no title: the number alone
  EXPECT_EQ(lines[11], "P/E 12  Rent");
  EXPECT_EQ(lines[59].substr(0, 8), "P/E 60  ");
  EXPECT_EQ(lines[60].substr(0, 8), "S/I  1  ");
  // ESC, BEL and the C1 byte 0x82 are the code page's glyphs: ← (ESC),
  // • (BEL), é (0x82) and Θ (0xE9).
  EXPECT_EQ(lines[74], "S/I 15  \u2190]0;pwned\u2022\u00E9t\u0398");
  for (unsigned char c : o.out) EXPECT_TRUE(c >= 0x20 || c == '\n') << static_cast<int>(c);
}

TEST(AccountsCommand, AMissingTitlesFileIsNamedWithStatusTwo) {
  TestProgram t;
  t.CopyDemoBooks();
  std::filesystem::remove(t.dir.Path() / kTitlesFileName);
  const Outcome o = Tallimon({"-C", t.dir.Path().string(), "accounts"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("ACCTNAME.TMD"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace tallimon::testing
