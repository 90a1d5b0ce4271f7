// Ledger state helpers: month names and emptying the month part.
#include "books/ledger_state.h"

namespace tallimon {

void ClearMonthData(LedgerState& state) {
  state.PEEntries = EntryTable{};
  state.DetailedSIEntries = EntryTable{};
  state.DailyComments.Fill(std::string());
  state.QuickAmounts.Fill(0.0);
  state.QuickMonthTotals.Fill(0.0);
  state.DetailedMonthTotals.Fill(0.0);
}

void BuildMonthNames(LedgerState& state) {
  // The calendar turned left StartMonth - 1 times (twelve turns are none);
  // a starting month of 1 or less keeps it as it is.
  const int turns = state.StartMonth > 1 ? (state.StartMonth - 1) % 12 : 0;
  for (int m = 1; m <= 12; ++m) state.MonthNames(m) = kCalendarMonths[(m - 1 + turns) % 12];
}

int MonthIndex(const LedgerState& state, const std::string& month) {
  for (int m = 1; m <= 12; ++m)
    if (state.MonthNames(m) == month) return m;
  return 0;
}

std::string PadTo(std::string_view text, int width) {
  std::string out(text.substr(0, static_cast<std::size_t>(width)));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

}  // namespace tallimon
