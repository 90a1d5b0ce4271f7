// The figures the reports show beyond one month, derived from the stored
// month columns: "Prior" per account, and the monthly, year-to-date and
// quarterly profit/loss. Every sum is snapped as it is formed so that
// decimal round-off never shows as a stray -0.00.
#include "books/month_end_totals.h"

#include "books/money.h"

namespace tallimon {

namespace {

// Odd column c = 2m - 1 becomes the sum of months 1..m-1: the column before
// it (month m - 1) plus that month's own "Prior".
void PriorColumns(LedgerState& state) {
  for (int a = 1; a <= kPEAccounts; ++a) {
    for (int c = 3; c <= 23; c += 2) {
      state.PETotals(a, c) = SnapToZero(state.PETotals(a, c - 1) + state.PETotals(a, c - 2));
      if (a <= kSIAccounts) state.SITotals(a, c) = SnapToZero(state.SITotals(a, c - 1) + state.SITotals(a, c - 2));
    }
  }
}

// PLByMonth rows 1 S/I, 2 P/E (accounts 1..48), 3 P/L; column 2m - 1 is
// month m, 2m the year to date through it.
void ProfitLossByMonth(LedgerState& state) {
  auto& pl = state.PLByMonth;
  pl.Fill(0.0);
  for (int s = 1; s <= 23; s += 2) {
    for (int b = 1; b <= kPLAccounts; ++b) {
      pl(2, s) = SnapToZero(pl(2, s) + state.PETotals(b, s + 1));
      if (b <= kSIAccounts) pl(1, s) = SnapToZero(pl(1, s) + state.SITotals(b, s + 1));
    }
    pl(1, s + 1) = SnapToZero(pl(1, s) + pl(1, s - 1));
    pl(2, s + 1) = SnapToZero(pl(2, s) + pl(2, s - 1));
    pl(3, s) = SnapToZero(pl(1, s) - pl(2, s));
    pl(3, s + 1) = SnapToZero(pl(1, s + 1) - pl(2, s + 1));
  }
}

// Quarter q is months 3q - 2..3q, whose month columns are 6q - 5, 6q - 3
// and 6q - 1; the three are added before the one snap.
void ProfitLossByQuarter(LedgerState& state) {
  const auto& pl = state.PLByMonth;
  for (int q = 1; q <= 4; ++q)
    for (int r = 1; r <= 3; ++r)
      state.PLByQuarter(r, q) = SnapToZero(pl(r, 6 * q - 5) + pl(r, 6 * q - 3) + pl(r, 6 * q - 1));
}

}  // namespace

void MonthEndTotals(LedgerState& state) {
  PriorColumns(state);
  ProfitLossByMonth(state);
  ProfitLossByQuarter(state);
}

void SplitSITotals(LedgerState& state) {
  for (int a = 1; a <= kSIAccounts; ++a) {
    // Summed afresh so that a second call does not count the days twice.
    state.QuickMonthTotals(a) = 0;
    for (int d = 1; d <= kDays; ++d)
      state.QuickMonthTotals(a) = SnapToZero(state.QuickMonthTotals(a) + state.QuickAmounts(d, a));
    state.DetailedMonthTotals(a) = SnapToZero(state.SITotals(a, state.MonthColumn) - state.QuickMonthTotals(a));
  }
}

}  // namespace tallimon
