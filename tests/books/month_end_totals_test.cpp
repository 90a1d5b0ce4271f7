// The derived figures: "Prior" columns per account and the monthly,
// year-to-date and quarterly profit/loss.
#include "books/month_end_totals.h"

#include <gtest/gtest.h>

namespace tallimon {
namespace {

int MonthCol(int m) { return 2 * m; }

TEST(MonthEndTotals, AllMonthsZeroGiveZeroEverywhereWhateverWasThereBefore) {
  LedgerState s;
  // Stale figures of an earlier run (column 1 is always 0).
  for (int c = 3; c <= 23; c += 2) {
    s.PETotals(5, c) = 7;
    s.SITotals(5, c) = 7;
  }
  s.PLByMonth.Fill(3.0);
  s.PLByQuarter.Fill(3.0);
  MonthEndTotals(s);
  for (int c = 1; c <= 23; c += 2) {
    EXPECT_EQ(s.PETotals(5, c), 0.0) << c;
    EXPECT_EQ(s.SITotals(5, c), 0.0) << c;
  }
  for (int r = 0; r <= 3; ++r)
    for (int c = 0; c <= 24; ++c) EXPECT_EQ(s.PLByMonth(r, c), 0.0) << r << "," << c;
  for (int r = 1; r <= 3; ++r)
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(s.PLByQuarter(r, q), 0.0) << r << "," << q;
}

TEST(MonthEndTotals, PriorColumnsSumTheMonthsBefore) {
  LedgerState s;
  s.PETotals(60, MonthCol(1)) = 10;
  s.PETotals(60, MonthCol(3)) = 5;
  s.SITotals(15, MonthCol(1)) = 10;
  s.SITotals(15, MonthCol(3)) = 5;
  MonthEndTotals(s);
  // Prior of month m is column 2m - 1.
  const double expected[] = {0, 10, 10, 15, 15, 15, 15, 15, 15, 15, 15, 15};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(s.PETotals(60, 2 * m - 1), expected[m - 1]) << "month " << m;
    EXPECT_EQ(s.SITotals(15, 2 * m - 1), expected[m - 1]) << "month " << m;
  }
  // The stored month columns are left alone.
  EXPECT_EQ(s.PETotals(60, MonthCol(1)), 10);
  EXPECT_EQ(s.PETotals(60, MonthCol(2)), 0);
}

TEST(MonthEndTotals, AccountsAbove48StayOutOfTheProfitAndLoss) {
  LedgerState s;
  s.PETotals(49, MonthCol(1)) = 100;
  s.PETotals(60, MonthCol(5)) = 100;
  MonthEndTotals(s);
  for (int r = 1; r <= 3; ++r) {
    for (int c = 0; c <= 24; ++c) EXPECT_EQ(s.PLByMonth(r, c), 0.0) << r << "," << c;
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(s.PLByQuarter(r, q), 0.0) << r << "," << q;
  }
  EXPECT_EQ(s.PETotals(49, 3), 100);  // their own "Prior" is still kept
}

TEST(MonthEndTotals, ProfitAndLossByMonthYearToDateAndQuarter) {
  LedgerState s;
  s.SITotals(1, MonthCol(1)) = 200;
  s.SITotals(15, MonthCol(1)) = 100;
  s.PETotals(1, MonthCol(1)) = 100;
  s.PETotals(48, MonthCol(1)) = 20;  // the last account of the P/L
  s.SITotals(2, MonthCol(2)) = 50;
  s.PETotals(3, MonthCol(2)) = 10;
  s.PETotals(3, MonthCol(4)) = 30;  // quarter 2
  MonthEndTotals(s);
  const auto& pl = s.PLByMonth;
  // Month 1 (column 1) and the year to date through it (column 2).
  EXPECT_EQ(pl(1, 1), 300);
  EXPECT_EQ(pl(2, 1), 120);
  EXPECT_EQ(pl(3, 1), 180);
  EXPECT_EQ(pl(3, 2), 180);
  // Month 2 and the year to date through month 2.
  EXPECT_EQ(pl(3, 3), 40);
  EXPECT_EQ(pl(1, 4), 350);
  EXPECT_EQ(pl(2, 4), 130);
  EXPECT_EQ(pl(3, 4), 220);
  // Month 4 loses 30; the year to date runs on to the year's end.
  EXPECT_EQ(pl(3, 7), -30);
  EXPECT_EQ(pl(3, 8), 190);
  EXPECT_EQ(pl(3, 24), 190);
  EXPECT_EQ(pl(1, 0), 0);
  EXPECT_EQ(s.PLByQuarter(1, 1), 350);
  EXPECT_EQ(s.PLByQuarter(2, 1), 130);
  EXPECT_EQ(s.PLByQuarter(3, 1), 220);
  EXPECT_EQ(s.PLByQuarter(3, 2), -30);
  EXPECT_EQ(s.PLByQuarter(2, 2), 30);
  EXPECT_EQ(s.PLByQuarter(3, 3), 0);
  EXPECT_EQ(s.PLByQuarter(3, 4), 0);
}

TEST(MonthEndTotals, DecimalRoundOffIsStoredAsExactlyZero) {
  LedgerState s;
  s.SITotals(1, MonthCol(1)) = 0.3;
  s.PETotals(1, MonthCol(1)) = 0.1;
  s.PETotals(2, MonthCol(1)) = 0.2;
  // A prior that adds up to a hair off zero (an account outside the P/L,
  // so the profit/loss above stays 0.3 against 0.1 + 0.2).
  s.PETotals(50, MonthCol(1)) = 0.1;
  s.PETotals(50, MonthCol(2)) = 0.2;
  s.PETotals(50, MonthCol(3)) = -0.3;
  ASSERT_NE(0.3 - (0.1 + 0.2), 0.0);
  MonthEndTotals(s);
  EXPECT_EQ(s.PETotals(50, 7), 0.0);
  EXPECT_EQ(s.PLByMonth(3, 1), 0.0);
  EXPECT_EQ(s.PLByMonth(3, 2), 0.0);
  EXPECT_EQ(s.PLByMonth(3, 24), 0.0);
  EXPECT_EQ(s.PLByQuarter(3, 1), 0.0);
}

}  // namespace
}  // namespace tallimon
