// The month files' totals formed as the entry screens post them, then
// compared with the summary.
#include "command/summary_agreement.h"

#include <array>

#include "command/command_text.h"
#include "books/money.h"

namespace tallimon {

namespace {

MonthFileSums MonthFileTotals(const LedgerState& month) {
  MonthFileSums sums;
  for (int slot = 1; slot <= month.PEEntries.Count; ++slot)
    sums.AddPE(month.PEEntries(slot).Account, month.PEEntries(slot).Amount);
  for (int slot = 1; slot <= month.DetailedSIEntries.Count; ++slot)
    sums.AddDetailedSI(month.DetailedSIEntries(slot).Account, month.DetailedSIEntries(slot).Amount);
  for (int a = 1; a <= kSIAccounts; ++a) sums.AddQuick(a, [&](int d) { return month.QuickAmounts(d, a); });
  return sums;
}

// Whether two totals differ to the cent. Equal doubles are equal in cents:
// that is nearly every total of sound books, and it spares the shortest
// decimal form that Cents takes of each.
bool DifferInCents(double summary, double files) { return summary != files && Cents(summary) != Cents(files); }

}  // namespace

void AddMonthDifferences(const LedgerState& books, int m, const LedgerState& month,
                         std::vector<TotalDifference>& out) {
  AddMonthDifferences(books, m, MonthFileTotals(month), out);
}

void AddMonthDifferences(const LedgerState& books, int m, const MonthFileSums& sums,
                         std::vector<TotalDifference>& out) {
  const auto& pe = sums.pe;
  const auto& si = sums.si;
  for (int a = 1; a <= kPEAccounts; ++a) {
    const double summary = books.PETotals(a, 2 * m);
    if (DifferInCents(summary, pe[static_cast<std::size_t>(a)]))
      out.push_back({m, true, a, summary, pe[static_cast<std::size_t>(a)]});
  }
  for (int a = 1; a <= kSIAccounts; ++a) {
    const double summary = books.SITotals(a, 2 * m);
    if (DifferInCents(summary, si[static_cast<std::size_t>(a)]))
      out.push_back({m, false, a, summary, si[static_cast<std::size_t>(a)]});
  }
}

}  // namespace tallimon
