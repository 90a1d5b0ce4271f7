// The month files' totals formed as the entry screens post them, then
// compared with the summary.
#include "command/summary_agreement.h"

#include <array>
#include <cmath>
#include <optional>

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

// Cents as Cents gives them, without its shortest decimal form, for an
// amount well away from a half cent: Cents rounds that form's digits half
// up, which only a half cent decides, and the form and the amount times 100
// here lie within 2e-5 cents of the amount (below 1e9, a double's spacing
// is under 1.2e-7) while the amount lies more than 1e-3 cents from the half
// cent. None for any other amount.
std::optional<long long> CentsAwayFromHalf(double amount) {
  const double hundredths = std::fabs(amount) * 100;
  if (!(hundredths < 1e11)) return std::nullopt;
  const double whole = std::floor(hundredths);
  if (std::fabs(hundredths - whole - 0.5) < 1e-3) return std::nullopt;
  const long long cents = static_cast<long long>(whole) + (hundredths - whole > 0.5 ? 1 : 0);
  return amount < 0 ? -cents : cents;
}

// Whether two totals differ to the cent. Equal doubles are equal in cents:
// that is nearly every total of sound books; the rest, summed in another
// order than the summary's, mostly differ in a far decimal and are told
// apart without Cents' shortest decimal form.
bool DifferInCents(double summary, double files) {
  if (summary == files) return false;
  const std::optional<long long> a = CentsAwayFromHalf(summary);
  const std::optional<long long> b = CentsAwayFromHalf(files);
  if (a && b) return *a != *b;
  return Cents(summary) != Cents(files);
}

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
