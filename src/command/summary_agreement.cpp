// The month files' totals formed as the entry screens post them, then
// compared with the summary.
#include "command/summary_agreement.h"

#include <array>

#include "command/command_text.h"
#include "books/money.h"

namespace tallimon {

namespace {

void MonthFileTotals(const LedgerState& month, std::array<double, kPEAccounts + 1>& pe,
                     std::array<double, kSIAccounts + 1>& si) {
  pe.fill(0);
  si.fill(0);
  for (int slot = 1; slot <= month.PEEntries.Count; ++slot) {
    const EntryRecord& e = month.PEEntries(slot);
    pe[static_cast<std::size_t>(e.Account)] = SnapToZero(pe[static_cast<std::size_t>(e.Account)] + e.Amount);
  }
  for (int slot = 1; slot <= month.DetailedSIEntries.Count; ++slot) {
    const EntryRecord& e = month.DetailedSIEntries(slot);
    si[static_cast<std::size_t>(e.Account)] = SnapToZero(si[static_cast<std::size_t>(e.Account)] + e.Amount);
  }
  for (int a = 1; a <= kSIAccounts; ++a) {
    double quick = 0;
    for (int d = 1; d <= kDays; ++d) quick = SnapToZero(quick + month.QuickAmounts(d, a));
    si[static_cast<std::size_t>(a)] = SnapToZero(si[static_cast<std::size_t>(a)] + quick);
  }
}

// Whether two totals differ to the cent. Equal doubles are equal in cents:
// that is nearly every total of sound books, and it spares the shortest
// decimal form that Cents takes of each.
bool DifferInCents(double summary, double files) { return summary != files && Cents(summary) != Cents(files); }

}  // namespace

void AddMonthDifferences(const LedgerState& books, int m, const LedgerState& month,
                         std::vector<TotalDifference>& out) {
  std::array<double, kPEAccounts + 1> pe{};
  std::array<double, kSIAccounts + 1> si{};
  MonthFileTotals(month, pe, si);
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
