// The quick S/I report's account form: which keys print, which leave,
// which are refused, and the columns a report gets.
#include <gtest/gtest.h>

#include "reports/printed_books.h"
#include "reports/quick_si_report.h"

namespace tallimon::testing {
namespace {

class QuickSIForm : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildHarbourBooks(t.state);
    for (int d = 1; d <= kDays; ++d)
      for (int a = 1; a <= kSIAccounts; ++a) t.state.QuickAmounts(d, a) = a;
  }
  void Run(std::initializer_list<std::string> keyList) {
    t.terminal.Keys(keyList);
    PrintQuickSIReport(t.program);
    // Every key was used, including those read ahead while printing.
    EXPECT_TRUE(t.terminal.Empty());
    EXPECT_EQ(t.screen.ReadKey(), "");
    EXPECT_FALSE(t.screen.EscTrapOn());
  }
  // One printed line, or "" past the end.
  std::string Printed(std::size_t index) const { return index < t.printer.lines.size() ? t.printer.lines[index] : ""; }
  TestProgram t;
};

TEST_F(QuickSIForm, DrawsTheFormInItsBox) {
  EXPECT_THROW(PrintQuickSIReport(t.program), ScriptExhausted);
  const TextScreen& s = t.screen;
  EXPECT_EQ(s.RowText(3).substr(14, 20), "Printed Reports Menu");
  EXPECT_EQ(s.RowText(3).substr(49, 19), "Working Month: JUN ");
  EXPECT_EQ(s.RowText(5).substr(14, 9), "Quick S/I");
  EXPECT_EQ(s.CellAt(5, 15).fg, 14);
  EXPECT_EQ(s.RowText(6).substr(14, 16), "First Acct  [  ]");
  EXPECT_EQ(s.RowText(7).substr(14, 16), "Second Acct [  ]");
  EXPECT_EQ(s.RowText(8).substr(14, 16), "Third Acct  [  ]");
  EXPECT_EQ(s.RowText(9).substr(14, 16), "Fourth Acct [  ]");
  EXPECT_EQ(s.RowText(10).substr(14, 12), "Print Report");
  EXPECT_EQ(s.CellAt(13, 11).ch, 0xC8);
  EXPECT_EQ(s.Cursor().row, 6);
  EXPECT_EQ(s.Cursor().col, 28);
}

TEST_F(QuickSIForm, EnterOnTheBlankFirstFieldOrEscLeavesWithoutPrinting) {
  for (const std::string& key : {keys::kEnter, keys::kEsc}) {
    Run({key});
    EXPECT_TRUE(t.printer.lines.empty());
  }
  // Esc from a later field leaves too, even with accounts typed.
  Run({"2", keys::kEnter, "3", keys::kEsc});
  EXPECT_TRUE(t.printer.lines.empty());
}

TEST_F(QuickSIForm, ColumnsFollowTheFieldsThatHoldAnAccount) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    std::string titles;  // the column heading line
    std::string totals;
  };
  const std::string down = keys::kDown;
  const std::string enter = keys::kEnter;
  const Case cases[] = {
      // Down on the fourth field prints, as Enter does.
      {"all four blank: only day and comment", {down, down, down, down}, "Day    Comment", "      Totals "},
      {"the same account twice, each with its full total",
       {"2", enter, "2", enter, down, down},
       "Day    Comment" + std::string(7, ' ') + "Income 2" + std::string(7, ' ') + "Income 2",
       "      Totals " + std::string(11, ' ') + "62.00" + std::string(10, ' ') + "62.00"},
      // Up on the first field goes to the fourth, which prints with Enter.
      {"Up from the first field to the fourth",
       {keys::kUp, "1", "5", enter},
       "Day    Comment" + std::string(46, ' ') + "     Income 15",
       "      Totals " + std::string(49, ' ') + "      465.00"},
      // 16 is refused with a beep and the field edited again from its
      // first cell: two Deletes empty it and 1 is typed.
      {"an account above 15 is edited again",
       {"1", "6", enter, keys::kDelete, keys::kDelete, "1", enter, down, down, down},
       "Day    Comment" + std::string(7, ' ') + "Income 1",
       "      Totals " + std::string(11, ' ') + "31.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.printer.lines.clear();
    const int beepsBefore = t.terminal.beeps;
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    Run({keys::kEnter});
    ASSERT_EQ(t.printer.lines.size(), 42u);
    EXPECT_EQ(Printed(6), c.titles);
    EXPECT_EQ(Printed(40), c.totals);
    EXPECT_EQ(Printed(41), "\f");
    EXPECT_EQ(t.terminal.beeps - beepsBefore, std::string(c.name).find("above 15") != std::string::npos ? 1 : 0);
  }
}

TEST_F(QuickSIForm, FormComesBackEmptyAfterEachReport) {
  Run({"4", keys::kDown, keys::kDown, keys::kDown, keys::kEnter,  // first report
       keys::kDown, "5", keys::kDown, keys::kDown, keys::kEnter,  // second, from blank fields
       keys::kEnter});
  ASSERT_EQ(t.printer.lines.size(), 84u);
  EXPECT_EQ(t.printer.lines[6], "Day    Comment" + std::string(7, ' ') + "Income 4");
  EXPECT_EQ(t.printer.lines[42 + 6], "Day    Comment" + std::string(22, ' ') + "Income 5");
  EXPECT_EQ(t.screen.RowText(6).substr(14, 16), "First Acct  [  ]");
  EXPECT_EQ(t.screen.RowText(7).substr(14, 16), "Second Acct [  ]");
  EXPECT_EQ(t.screen.CellAt(10, 15).fg, 7);
}

}  // namespace
}  // namespace tallimon::testing
