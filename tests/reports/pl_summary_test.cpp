// The P/L summary on paper and on the screen.
#include "reports/pl_summary.h"

#include <gtest/gtest.h>

#include "books/month_end_totals.h"
#include "reports/printed_books.h"
#include "reports/reports_menus.h"

namespace tallimon::testing {
namespace {

// Income of month m 1000 + 250.25 m, expenses 400 + 75.50 m (and 6,000
// more in the seventh month, OCT), profit/loss the difference; each
// month's year to date and the quarters summed from them.
void FillPLFigures(LedgerState& s) {
  // Slot 0 is unused, so r runs 1 to 3 (income, expenses, profit/loss) here as it does in the
  // ledger tables.
  double ytd[4] = {0, 0, 0, 0};
  for (int m = 1; m <= 12; ++m) {
    const double income = 1000 + 250.25 * m;
    const double expenses = 400 + 75.5 * m + (m == 7 ? 6000 : 0);
    const double figures[4] = {0, income, expenses, income - expenses};
    for (int r = 1; r <= 3; ++r) {
      ytd[r] += figures[r];
      s.PLByMonth(r, 2 * m - 1) = figures[r];
      // Each month takes two columns, its own figure and then the year to date: month 7 fills
      // columns 13 and 14.
      s.PLByMonth(r, 2 * m) = ytd[r];
      // Integer division puts months 1-3 in quarter 1 and 4-6 in quarter 2. The sums are added to
      // what is there, so the quarters must start at zero.
      s.PLByQuarter(r, (m + 2) / 3) += figures[r];
    }
  }
}

class PLSummary : public ::testing::Test {
 protected:
  void SetUp() override {
    BuildHarbourBooks(t.state);
    FillPLFigures(t.state);
  }
  TestProgram t;
};

TEST_F(PLSummary, PrintedFromTheMenuIsOnePageOfThirtyNineLines) {
  t.terminal.Keys({"7", "R"});
  PrintedReportsMenu(t.program);
  ExpectGolden(t.printer, "pl_summary.txt");
  EXPECT_FALSE(t.screen.EscTrapOn());
}

TEST_F(PLSummary, ScreenShowsQuartersFullYearAndMonthsUntilAKey) {
  CursorState cursorAtWait;
  // The cursor has to be caught during the key wait, since by the time ShowPLSummary returns it is
  // visible again.
  t.terminal.onKeyWait = [&] { cursorAtWait = t.screen.Cursor(); };
  t.terminal.Keys({keys::kEsc});
  ShowPLSummary(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_FALSE(cursorAtWait.visible);
  EXPECT_TRUE(t.screen.Cursor().visible);

  const TextScreen& s = t.screen;
  auto row = [&](int r) {
    std::string text = s.RowText(r);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(row(1), std::string(19, ' ') + "Monthly/Qtrly/Year Profit/Loss Summary");
  EXPECT_EQ(row(2), "       1st Qtr     2nd Qtr     3rd Qtr     4th Qtr              Full Year");
  // First quarter: 3 * 1000 + 250.25 * (1 + 2 + 3) = 4501.50.
  EXPECT_EQ(row(3), "I      4501.50     6753.75     9006.00    11258.25" + std::string(13, ' ') + "   31519.50");
  EXPECT_EQ(row(4), "E      1653.00     2332.50     9012.00     3691.50" + std::string(13, ' ') + "   16689.00");
  // The extra 6,000 in OCT makes the third quarter a loss, 9006.00 - 9012.00, so a negative
  // quarter is covered too.
  EXPECT_EQ(row(5), "P      2848.50     4421.25       -6.00     7566.75" + std::string(13, ' ') + "   14830.50");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "           APR         ytd         MAY         ytd         JUN         ytd");
  EXPECT_EQ(row(8), "I      1250.25     1250.25     1500.50     2750.75     1750.75     4501.50");
  EXPECT_EQ(row(15), "           OCT         ytd         NOV         ytd         DEC         ytd");
  EXPECT_EQ(row(17), "E      6928.50    10914.00     1004.00    11918.00     1079.50    12997.50");
  EXPECT_EQ(row(18), "P     -4176.75     3093.00     1998.00     5091.00     2172.75     7263.75");
  EXPECT_EQ(row(22), "P      2347.50     9611.25     2522.25    12133.50     2697.00    14830.50");
  EXPECT_EQ(row(23), "");

  // Labels and headings 10, figures 7 on 0, the full year 1 on 7.
  EXPECT_EQ(s.CellAt(1, 20).fg, 14);
  EXPECT_EQ(s.CellAt(2, 8).fg, 10);
  EXPECT_EQ(s.CellAt(3, 1).fg, 10);
  EXPECT_EQ(s.CellAt(3, 10).fg, 7);
  // The full year field starts at column 64, after 63 characters of label, quarters and gap; its
  // leading blanks carry the field's colours as well.
  EXPECT_EQ(s.CellAt(3, 64).fg, 1);
  EXPECT_EQ(s.CellAt(3, 64).bg, 7);
  EXPECT_EQ(s.CellAt(3, 63).bg, 0);
  EXPECT_EQ(s.CellAt(7, 12).fg, 10);
  EXPECT_EQ(s.CellAt(8, 1).fg, 10);
  EXPECT_EQ(s.CellAt(8, 10).fg, 7);
  EXPECT_EQ(s.Foreground(), 7);
  EXPECT_EQ(s.Background(), 0);
}

TEST(PLSummaryFromTotals, SecondMonthFiguresRunThroughTheYearWithoutAccountsBeyondFortyEight) {
  TestProgram t;
  BuildHarbourBooks(t.state);
  LedgerState& s = t.state;
  // The Harbour books put figures in columns 4 to 7 of both tables; left there, they would add to
  // the three amounts set below.
  s.PETotals.Fill(0);
  s.SITotals.Fill(0);
  s.SITotals(1, 4) = 1000;  // income in the year's second month (MAY)
  s.PETotals(1, 4) = 400;
  // Were this account counted, expenses would be 700 and the profit 300, not the 400 and 600
  // expected below.
  s.PETotals(55, 4) = 300;  // not part of the P/L
  // Must come before printing: it works out the P/L figures from the account totals just set.
  MonthEndTotals(s);
  PrintPLSummary(t.program);
  const auto& lines = t.printer.lines;
  ASSERT_EQ(lines.size(), 40u);
  const std::string q0 = "        0.00 ";
  EXPECT_EQ(lines[8], "I     1,000.00 " + q0 + q0 + q0 + std::string(13, ' ') + "    1,000.00");
  EXPECT_EQ(lines[9], "E       400.00 " + q0 + q0 + q0 + std::string(13, ' ') + "      400.00");
  EXPECT_EQ(lines[10], "P       600.00 " + q0 + q0 + q0 + std::string(13, ' ') + "      600.00");
  const std::string z = "         0.00";
  // Month and year to date pairs for APR, MAY and JUN: JUN has no income of its own but still
  // carries the 1,000 forward.
  EXPECT_EQ(lines[15], "I " + z + z + "     1,000.00     1,000.00" + z + "     1,000.00");
  EXPECT_EQ(lines[17], "P " + z + z + "       600.00       600.00" + z + "       600.00");
  // Every later year to date carries the same figures.
  EXPECT_EQ(lines[38], "P " + z + "       600.00" + z + "       600.00" + z + "       600.00");
}

}  // namespace
}  // namespace tallimon::testing
