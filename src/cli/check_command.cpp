// The books check: one pass over the twelve month files, their totals
// formed as the entry screens post them, then compared with the summary.
#include "cli/check_command.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "command/summary_agreement.h"
#include "books/money.h"
#include "datafiles/company_files.h"
#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "datafiles/new_year.h"
#include "history/history_file.h"
#include "history/history_reader.h"
#include "history_commands/committed_history.h"
#include "text/visible_name.h"
#include "books/errors.h"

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

// The history held against the books: its words, and whether it found a
// fault (damage, or a file changed outside the program). With repair, the
// files changed outside are recorded as a change of their own.
// read: the checks of the books' files already read, by their place among
// the history's names; the others are read here.
bool CheckHistory(const std::filesystem::path& dir, bool repair, const std::array<std::optional<std::uint64_t>, 14>& read,
                  std::string& text) {
  const CommittedHistory history(dir);
  if (!history.Present()) return false;
  std::array<std::optional<std::uint64_t>, 14> checks = read;
  for (std::size_t i = 0; i < kHistoryBookNames.size(); ++i) {
    if (checks[i]) continue;
    try {
      checks[i] = BytesCheck(ReadWholeFile(dir / std::string(kHistoryBookNames[i])));
    } catch (const FileError&) {
    }
  }
  const HistoryVerdict verdict = ReadingHistory(dir, [&] { return VerifyHistory(history.Source(), checks); });
  for (const std::string& note : verdict.notes) text += std::string(kHistoryFileName) + ": " + note + ".\n";
  for (const std::string& fault : verdict.faults)
    text += std::string(kHistoryFileName) + " is damaged: " + fault + "; it is left as it is.\n";
  if (!verdict.faults.empty()) return true;
  if (verdict.outside.empty()) {
    text += std::string(kHistoryFileName) + " is whole; the books stand as change " + std::to_string(verdict.last) +
            " left them.\n";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> files;
  for (const ChangeSet::File& file : verdict.outside) {
    text += file.name + " was changed outside the program after change " + std::to_string(verdict.last) +
            (repair ? "; recorded in " + std::string(kHistoryFileName) + " as a change of its own.\n"
                    : "; tallimon check --repair records the change.\n");
    files.emplace_back(file.name, file.oldCheck);
  }
  if (repair) RecordOutsideChanges(dir, files, "check --repair: changed outside the program");
  return !repair;
}

}  // namespace

int CheckBooks(const std::filesystem::path& dir, bool repair, std::ostream& out) {
  CommandBooks books(dir, repair ? BooksAccess::kWrite : BooksAccess::kRead, true);
  LedgerState& state = books.State();
  // Each book file is read once: where a history stands beside the books
  // (a guess; the history's check reads what it lacks), each file's check
  // is taken from the bytes just read. Without one nothing is hashed. The
  // history itself is opened only once the books are read, so that damage
  // in them is told before anything wrong with it.
  std::error_code ignored;
  const bool hashed = std::filesystem::symlink_status(dir / kHistoryFileName, ignored).type() !=
                      std::filesystem::file_type::not_found;
  std::array<std::optional<std::uint64_t>, 14> read{};
  const auto keepCheck = [&](std::string_view name, const std::string& bytes) {
    const int index = HistoryBookIndex(name);
    if (hashed && index >= 0) read[static_cast<std::size_t>(index)] = BytesCheck(bytes);
  };
  keepCheck(kTitlesFileName, books.TitlesBytes());
  keepCheck(kSummaryFileName, books.SummaryBytes());
  // The month files are read for their totals alone, one after the other
  // into the same room.
  std::vector<TotalDifference> differences;
  std::string bytes;
  for (int m = 1; m <= 12; ++m) {
    const MonthFileSums sums = ReadMonthFileSums(dir, state.MonthNames(m), bytes);
    keepCheck(MonthFileName(state.MonthNames(m)), bytes);
    AddMonthDifferences(state, m, sums, differences);
  }

  // The history first: a repair records a change made outside the
  // program as one of its own before it makes its own.
  std::string told;
  const bool historyFault = CheckHistory(dir, repair, read, told);
  // The history is a stranger's file: whatever of it a line repeats sends
  // the terminal no command.
  told = VisibleLines(told);
  const int historyStatus = historyFault ? exit_status::kBooksDisagree : exit_status::kOk;
  if (differences.empty()) {
    WriteOutput(out, std::string(kSummaryFileName) + " agrees with the twelve month files.\n" + told);
    return historyStatus;
  }
  char heading[128];
  std::snprintf(heading, sizeof heading, kLineFormat, "Month", "Account", "Title", "Summary", "Entries", "Difference");
  std::string text = heading;
  for (const TotalDifference& d : differences) text += DifferenceLine(state, d);
  WriteOutput(out, text);
  const std::string count = std::to_string(differences.size()) + (differences.size() == 1 ? " total" : " totals");
  if (!repair) {
    WriteOutput(out, count + " in " + kSummaryFileName + (differences.size() == 1 ? " differs" : " differ") +
                         " from the month files; tallimon check --repair rewrites them from the month files.\n" +
                         told);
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
  CommitChange(dir, {FileImage{kSummaryFileName, SummaryFileBytes(state)}}, "check --repair", ChangeKind::kRepair);
  WriteOutput(out, kSummaryFileName + std::string(" rewritten: ") + count + " now as the month files give them.\n" +
                       told);
  return historyStatus;
}

}  // namespace tallimon
