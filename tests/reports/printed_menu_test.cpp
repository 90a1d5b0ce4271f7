// The printed reports menu: its screen, where the highlight opens, leaving
// it, the search sub-menus, and a report cut short by a printer fault or
// by Esc.
#include <gtest/gtest.h>

#include "reports/printed_books.h"
#include "reports/reports_menus.h"
#include "shell/error_trap.h"
#include "books/errors.h"

namespace tallimon::testing {
namespace {

// The menu line (1..11) drawn in highlight colours, 0 when none is.
int HighlightedLine(const TextScreen& screen) {
  int found = 0;
  for (int line = 1; line <= 11; ++line) {
    const Cell& cell = screen.CellAt(5 + line, 15);
    if (cell.fg == 15 && cell.bg == 9) {
      if (found != 0) return -1;
      found = line;
    }
  }
  return found;
}

// Runs the menu until it waits for a key the script does not hold.
void RunUntilWait(TestProgram& t) { EXPECT_THROW(PrintedReportsMenu(t.program), ScriptExhausted); }

TEST(PrintedReportsMenu, DrawsTitleWorkingMonthBoxAndElevenLines) {
  TestProgram t;
  BuildHarbourBooks(t.state);
  RunUntilWait(t);
  const TextScreen& s = t.screen;
  EXPECT_EQ(s.RowText(3).substr(14, 21), "Printed Reports Menu ");
  EXPECT_EQ(s.CellAt(3, 15).fg, 14);
  EXPECT_EQ(s.RowText(3).substr(49, 19), "Working Month: JUN ");
  EXPECT_EQ(s.CellAt(3, 64).fg, 0);
  EXPECT_EQ(s.CellAt(3, 64).bg, 7);
  EXPECT_EQ(s.CellAt(4, 11).ch, 0xC9);
  EXPECT_EQ(s.CellAt(18, 71).ch, 0xBC);
  const char* const lines[] = {
      "1. Select a New Working Month",       "2. P/E - Month/YTD Report ",       "3. P/E - All Entries",
      "4. S/I - Month/YTD Report",           "5. S/I - All Detailed Entries",    "6. S/I - All Quick Entries",
      "7. P/L - Monthly/Qtrly/Year Summary", "8. P/L - Month/YTD Report",        "R. Return to Main Menu",
      "0. P/E - Selected Entries",           "   S/I - Selected Entries (Enter)"};
  for (int i = 0; i < 11; ++i) {
    const std::string text = lines[i];
    EXPECT_EQ(s.RowText(6 + i).substr(14, text.size()), text);
  }
  EXPECT_EQ(HighlightedLine(s), 1);
  EXPECT_TRUE(t.printer.lines.empty());
}

TEST(PrintedReportsMenu, HighlightOpensOnTheLineChosenLast) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int line;
  };
  const std::string d = keys::kDown;
  const Case cases[] = {
      {"first visit", {}, 1},
      {"entries report with Enter", {d, d, keys::kEnter}, 3},
      {"P/L month/YTD with Enter", {d, d, d, d, d, d, d, keys::kEnter}, 8},
      // A digit does not move the highlight; it stays where it stood.
      {"S/I report with its digit", {d, d, d, d, "4"}, 5},
      // A month selection, even abandoned (Enter on the empty name), sends
      // the highlight home. (An Esc typed ahead would stop the report.)
      {"after choosing a new month", {d, d, keys::kEnter, "1", keys::kEnter}, 1},
      // The last line has no key: End and Enter reach it, the search
      // sub-menu is left with R and the highlight comes back to it.
      {"detailed S/I search with Enter", {keys::kEnd, keys::kEnter, "R"}, 11},
      // Choices outside the menu are asked again, not acted upon.
      {"stray Insert key", {d, keys::kInsert}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    BuildHarbourBooks(t.state);
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    RunUntilWait(t);
    EXPECT_EQ(HighlightedLine(t.screen), c.line);
    EXPECT_EQ(t.screen.RowText(3).substr(14, 21), "Printed Reports Menu ");
    EXPECT_FALSE(t.screen.EscTrapOn());
  }
}

TEST(PrintedReportsMenu, LeavesWithRNineEscOrEnterOnTheReturnLine) {
  const std::string d = keys::kDown;
  const std::vector<std::vector<std::string>> ways = {
      {"R"}, {"r"}, {"9"}, {keys::kEsc}, {d, d, d, d, d, d, d, d, keys::kEnter}};
  for (const auto& way : ways) {
    TestProgram t;
    BuildHarbourBooks(t.state);
    for (const auto& key : way) t.terminal.queue.push_back(key);
    PrintedReportsMenu(t.program);
    EXPECT_TRUE(t.terminal.Empty());
    EXPECT_EQ(t.screen.ReadKey(), "");
    EXPECT_TRUE(t.printer.lines.empty());
    EXPECT_FALSE(t.screen.EscTrapOn());
  }
}

TEST(PrintedReportsMenu, SearchSubMenusForEachTable) {
  struct Case {
    std::vector<std::string> keys;
    const char* title;
  };
  const Case cases[] = {
      {{"0"}, "Selected P/E Entries"},
      {{keys::kEnd, keys::kEnter}, "Selected Detailed S/I Entries"},
      // Digits beyond its three lines are refused: the sub-menu stays.
      {{"0", "4", "9", "0"}, "Selected P/E Entries"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TestProgram t;
    BuildHarbourBooks(t.state);
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    RunUntilWait(t);
    const TextScreen& s = t.screen;
    EXPECT_EQ(s.RowText(3).substr(14, 21), "Printed Reports Menu ");
    EXPECT_EQ(s.RowText(5).substr(14, std::string(c.title).size()), c.title);
    EXPECT_EQ(s.CellAt(5, 15).fg, 14);
    EXPECT_EQ(s.RowText(6).substr(14, 20), "1. Search for Acct #");
    EXPECT_EQ(s.RowText(7).substr(14, 19), "2. Search for Name ");
    EXPECT_EQ(s.RowText(8).substr(14, 33), "R. Return to Printed Reports Menu");
    EXPECT_EQ(s.CellAt(13, 11).ch, 0xC8);  // the box is 10 rows high
    EXPECT_EQ(s.RowText(16).substr(14, 10), std::string(10, ' '));
  }
}

TEST(PrintedReportsMenu, SearchSubMenuReturnsToAFreshReportsMenu) {
  for (const std::string& leave : {std::string("R"), std::string("3"), keys::kEsc}) {
    TestProgram t;
    BuildHarbourBooks(t.state);
    t.terminal.Keys({keys::kEnd, keys::kUp, keys::kEnter, leave});
    RunUntilWait(t);
    EXPECT_EQ(t.screen.RowText(6).substr(14, 29), "1. Select a New Working Month");
    EXPECT_EQ(t.screen.RowText(5).substr(14, 20), std::string(20, ' '));
    EXPECT_EQ(HighlightedLine(t.screen), 10);
  }
}

TEST(PrintedReportsMenu, SearchSubMenuReopensOnNameAfterANameSearch) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int line;
  };
  const Case cases[] = {
      {"name search", {"0", keys::kDown, keys::kEnter, keys::kEsc}, 2},
      // An account search sends the highlight home, wherever it stood.
      {"account search", {"0", keys::kDown, "1", keys::kEsc}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    BuildHarbourBooks(t.state);
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    RunUntilWait(t);
    EXPECT_EQ(t.screen.RowText(5).substr(14, 20), "Selected P/E Entries");
    EXPECT_EQ(HighlightedLine(t.screen), c.line);
    EXPECT_TRUE(t.printer.lines.empty());
  }
}

// A printer that lets the test press Esc while a report prints: after the
// given line it queues Esc as the user's next key, and it notes whether
// the Esc trap was on for every line.
class EscPressingPrinter : public MemoryPrinter {
 public:
  EscPressingPrinter(ScriptedTerminal& terminal, TextScreen*& screen) : terminal_(terminal), screen_(screen) {}
  void PrintLine(std::string_view text) override {
    MemoryPrinter::PrintLine(text);
    if (screen_ != nullptr && !screen_->EscTrapOn()) trapOffWhilePrinting = true;
    if (static_cast<int>(lines.size()) == escAfter) terminal_.queue.push_front(keys::kEsc);
  }
  int escAfter = 0;
  bool trapOffWhilePrinting = false;

 private:
  ScriptedTerminal& terminal_;
  TextScreen*& screen_;
};

struct EscRig {
  EscRig() : printer(terminal, screen), program(terminal, printer, clock, dir.Path()) { screen = &program.screen; }
  TempDir dir;
  ScriptedTerminal terminal;
  TextScreen* screen = nullptr;
  EscPressingPrinter printer;
  FixedClock clock;
  Program program;
};

// Each report's menu keys; "6" fills the quick S/I form with account 1.
const std::vector<std::pair<const char*, std::vector<std::string>>> kReports = {
    {"P/E month/YTD", {"2"}},
    {"P/E entries", {"3"}},
    {"S/I month/YTD", {"4"}},
    {"detailed entries", {"5"}},
    {"quick S/I", {"6", "1", keys::kDown, keys::kDown, keys::kDown, keys::kDown}},
    {"P/L summary", {"7"}},
    {"P/L month/YTD", {"8"}},
};

TEST(PrintedReportsMenu, EscWhilePrintingAbandonsTheReportAndTheMenu) {
  for (const auto& [name, keyList] : kReports) {
    SCOPED_TRACE(name);
    EscRig rig;
    BuildHarbourBooks(rig.program.state);
    for (const auto& key : keyList) rig.terminal.queue.push_back(key);
    rig.terminal.queue.push_back("R");  // never reached
    rig.printer.escAfter = 5;
    EXPECT_THROW(PrintedReportsMenu(rig.program), EscAbortSignal);
    // The line after the Esc is not printed.
    ASSERT_EQ(rig.printer.lines.size(), 5u);
    EXPECT_EQ(rig.printer.lines[0], std::string(26, ' ') + "Harbour Tools       ");
    EXPECT_FALSE(rig.printer.trapOffWhilePrinting);
    EXPECT_FALSE(rig.program.screen.EscTrapOn());
  }
}

TEST(PrintedReportsMenu, PrinterFaultUnwindsOutOfTheMenu) {
  for (const auto& [name, keyList] : kReports) {
    SCOPED_TRACE(name);
    TestProgram t;
    BuildHarbourBooks(t.state);
    for (const auto& key : keyList) t.terminal.queue.push_back(key);
    t.terminal.queue.push_back("R");
    t.printer.failAtLine = 6;
    t.printer.failCode = failure::kOutOfPaper;
    try {
      PrintedReportsMenu(t.program);
      ADD_FAILURE() << "the fault did not leave the menu";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Code(), failure::kOutOfPaper);
    }
    EXPECT_EQ(t.printer.lines.size(), 5u);
    EXPECT_FALSE(t.screen.EscTrapOn());
    // The fault is not swallowed: no further line was tried.
    EXPECT_EQ(t.printer.attempted, 6);
  }
}

TEST(PrintedReportsMenu, AfterAPrinterFaultTheMainMenuReopensItAfresh) {
  TestProgram t;
  BuildHarbourBooks(t.state);
  // P/E month/YTD chosen with Enter; the paper runs out on line 12; the
  // user presses a key once the message shows.
  t.terminal.Keys({keys::kDown, keys::kEnter});
  t.printer.failAtLine = 12;
  std::string messageRow;
  t.terminal.onKeyWait = [&] {
    if (!messageRow.empty() || t.screen.RowText(25).substr(44, 24) != "Hit any key to continue.") return;
    messageRow = t.screen.RowText(25);
    t.terminal.queue.push_front(" ");
  };
  EXPECT_THROW(RunMenuFromMain(t.program, [&] { PrintedReportsMenu(t.program); }), ScriptExhausted);
  EXPECT_EQ(t.printer.lines.size(), 11u);
  EXPECT_EQ(messageRow.substr(4, 27), "Please check printer/paper.");
  EXPECT_EQ(t.screen.RowText(25), std::string(80, ' '));
  // Opened afresh: the highlight is back on line 1, not on the report's.
  EXPECT_EQ(HighlightedLine(t.screen), 1);
  EXPECT_FALSE(t.screen.EscTrapOn());
}

}  // namespace
}  // namespace tallimon::testing
