// The books check: one pass over the twelve month files, their totals
// formed as the entry screens post them, then compared with the summary.
#include "cli/check_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "console/amounts.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"

namespace tallimon {

namespace {

// One month total that differs.
struct Difference {
  int month = 0;  // 1..12 in the fiscal year
  bool pe = true;
  int account = 0;
  double summary = 0;
  double files = 0;
};

// Each account's month total as the month file gives it: P/E entries;
// S/I detailed entries and then the quick amounts, each sum snapped at
// every step as the screens post them.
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

constexpr const char* kLineFormat = "%-5s  %-7s  %-14s  %14s  %14s  %14s\n";

std::string DifferenceLine(const LedgerState& state, const Difference& d) {
  const std::string account = (d.pe ? "P/E " : "S/I ") + std::to_string(d.account);
  const std::string title = Utf8FromCp437(TrimTrailing(d.pe ? state.PETitles(d.account) : state.SITitles(d.account)));
  const long long summary = Cents(d.summary);
  const long long files = Cents(d.files);
  char line[256];
  std::snprintf(line, sizeof line, kLineFormat, state.MonthNames(d.month).c_str(), account.c_str(), title.c_str(),
                CentsText(summary).c_str(), CentsText(files).c_str(), CentsText(files - summary).c_str());
  return line;
}

// Whether two totals differ to the cent. Equal doubles are equal in cents:
// that is nearly every total of sound books, and it spares the shortest
// decimal form that Cents takes of each.
bool DifferInCents(double summary, double files) { return summary != files && Cents(summary) != Cents(files); }

}  // namespace

int CheckBooks(const std::filesystem::path& dir, bool repair, std::ostream& out) {
  CommandBooks books(dir, repair ? BooksAccess::kWrite : BooksAccess::kRead);
  LedgerState& state = books.State();
  auto month = std::make_unique<LedgerState>();
  std::array<double, kPEAccounts + 1> pe{};
  std::array<double, kSIAccounts + 1> si{};
  std::vector<Difference> differences;
  for (int m = 1; m <= 12; ++m) {
    ReadMonthFileNamed(*month, dir, state.MonthNames(m));
    MonthFileTotals(*month, pe, si);
    for (int a = 1; a <= kPEAccounts; ++a) {
      const double summary = state.PETotals(a, 2 * m);
      if (DifferInCents(summary, pe[static_cast<std::size_t>(a)]))
        differences.push_back({m, true, a, summary, pe[static_cast<std::size_t>(a)]});
    }
    for (int a = 1; a <= kSIAccounts; ++a) {
      const double summary = state.SITotals(a, 2 * m);
      if (DifferInCents(summary, si[static_cast<std::size_t>(a)]))
        differences.push_back({m, false, a, summary, si[static_cast<std::size_t>(a)]});
    }
  }

  if (differences.empty()) {
    WriteOutput(out, std::string(kSummaryFileName) + " agrees with the twelve month files.\n");
    return exit_status::kOk;
  }
  char heading[128];
  std::snprintf(heading, sizeof heading, kLineFormat, "Month", "Account", "Title", "Summary", "Entries", "Difference");
  std::string text = heading;
  for (const Difference& d : differences) text += DifferenceLine(state, d);
  WriteOutput(out, text);
  const std::string count = std::to_string(differences.size()) + (differences.size() == 1 ? " total" : " totals");
  if (!repair) {
    WriteOutput(out, count + " in " + kSummaryFileName + (differences.size() == 1 ? " differs" : " differ") +
                         " from the month files; tallimon check --repair rewrites them from the month files.\n");
    return exit_status::kBooksDisagree;
  }
  for (const Difference& d : differences) {
    if (d.pe)
      state.PETotals(d.account, 2 * d.month) = d.files;
    else
      state.SITotals(d.account, 2 * d.month) = d.files;
  }
  // The list of what changes is out before anything is changed: a repair
  // whose list could not be written is not made.
  FlushOutput(out);
  CommitFiles(dir, {FileImage{kSummaryFileName, SummaryFileBytes(state)}});
  WriteOutput(out, kSummaryFileName + std::string(" rewritten: ") + count + " now as the month files give them.\n");
  return exit_status::kOk;
}

}  // namespace tallimon
