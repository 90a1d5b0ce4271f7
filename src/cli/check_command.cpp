// The books check: one pass over the twelve month files, their totals
// formed as the entry screens post them, then compared with the summary.
#include "cli/check_command.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "command/summary_agreement.h"
#include "console/amounts.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"

namespace tallimon {

namespace {

constexpr const char* kLineFormat = "%-5s  %-7s  %-14s  %14s  %14s  %14s\n";

std::string DifferenceLine(const LedgerState& state, const TotalDifference& d) {
  const std::string account = (d.pe ? "P/E " : "S/I ") + std::to_string(d.account);
  const std::string title = Utf8FromCp437(TrimTrailing(d.pe ? state.PETitles(d.account) : state.SITitles(d.account)));
  const long long summary = Cents(d.summary);
  const long long files = Cents(d.files);
  char line[256];
  std::snprintf(line, sizeof line, kLineFormat, state.MonthNames(d.month).c_str(), account.c_str(), title.c_str(),
                CentsText(summary).c_str(), CentsText(files).c_str(), CentsText(files - summary).c_str());
  return line;
}

}  // namespace

int CheckBooks(const std::filesystem::path& dir, bool repair, std::ostream& out) {
  CommandBooks books(dir, repair ? BooksAccess::kWrite : BooksAccess::kRead);
  LedgerState& state = books.State();
  auto month = std::make_unique<LedgerState>();
  std::vector<TotalDifference> differences;
  for (int m = 1; m <= 12; ++m) {
    ReadMonthFileNamed(*month, dir, state.MonthNames(m));
    AddMonthDifferences(state, m, *month, differences);
  }

  if (differences.empty()) {
    WriteOutput(out, std::string(kSummaryFileName) + " agrees with the twelve month files.\n");
    return exit_status::kOk;
  }
  char heading[128];
  std::snprintf(heading, sizeof heading, kLineFormat, "Month", "Account", "Title", "Summary", "Entries", "Difference");
  std::string text = heading;
  for (const TotalDifference& d : differences) text += DifferenceLine(state, d);
  WriteOutput(out, text);
  const std::string count = std::to_string(differences.size()) + (differences.size() == 1 ? " total" : " totals");
  if (!repair) {
    WriteOutput(out, count + " in " + kSummaryFileName + (differences.size() == 1 ? " differs" : " differ") +
                         " from the month files; tallimon check --repair rewrites them from the month files.\n");
    return exit_status::kBooksDisagree;
  }
  for (const TotalDifference& d : differences) {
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
