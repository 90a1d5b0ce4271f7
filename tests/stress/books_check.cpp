/*
 * Reads a books folder from disk and returns what it finds as values or lines of text, leaving it
 * to the caller to judge them. The checks share no state: each call opens the files again and
 * parses into ledger states of its own. Read errors caught while parsing the ledger files become
 * lines in the result, so one bad file does not hide the others. Money is compared in whole cents
 * and the history by checks of each file's bytes.
 */
#include "books_check.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>

#include "books/money.h"
#include "datafiles/books_store.h"
#include "history/history_file.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "datafiles/new_year.h"

namespace tallimon::stress {

namespace {

// An empty file gives an empty string, not nullopt, so it stays distinct from an absent one.
std::optional<std::string> ReadIfThere(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

YearFiles ReadYearFiles(const std::filesystem::path& dir) {
  YearFiles files;
  // Absent names get a key too, so two readings are equal only if the same files are missing from
  // both.
  for (const std::string& name : YearBookNames()) files[name] = ReadIfThere(dir / name);
  return files;
}

std::vector<std::string> ParseProblems(const std::filesystem::path& dir) {
  std::vector<std::string> problems;
  auto state = std::make_unique<LedgerState>();
  auto attempt = [&](const std::string& name, auto&& read) {
    try {
      read();
    } catch (const std::exception& error) {
      problems.push_back(name + ": " + error.what());
    }
  };
  attempt(kTitlesFileName, [&] { ReadTitlesFile(*state, dir); });
  attempt(kSummaryFileName, [&] { ReadSummaryFile(*state, dir); });
  for (const char* month : kCalendarMonths)
    attempt(MonthFileName(month), [&] { ReadMonthFileNamed(*state, dir, month); });
  return problems;
}


// Deleted entries still take up rows in the table, so they are skipped by their day mark. Each
// amount becomes cents before it is added, which keeps the sums in integers, free of
// floating-point drift.
MonthSums SumMonth(const LedgerState& monthPart) {
  MonthSums sums;
  auto add = [](std::map<int, long long>& into, const EntryTable& table) {
    for (int n = 1; n <= table.Count; ++n)
      if (table(n).Day != kDeletedDay) into[table(n).Account] += Cents(table(n).Amount);
  };
  add(sums.pe, monthPart.PEEntries);
  add(sums.si, monthPart.DetailedSIEntries);
  for (int d = 1; d <= kDays; ++d)
    for (int a = 1; a <= kSIAccounts; ++a) sums.si[a] += Cents(monthPart.QuickAmounts(d, a));
  return sums;
}

std::vector<std::string> SummaryDisagreements(const std::filesystem::path& dir) {
  std::vector<std::string> lines;
  auto summary = std::make_unique<LedgerState>();
  auto month = std::make_unique<LedgerState>();
  try {
    ReadSummaryFile(*summary, dir);
    // Has to come before the loop, which takes each month's file name from MonthNames.
    BuildMonthNames(*summary);
  } catch (const std::exception& error) {
    return {std::string("SUMMARY.TMD does not read: ") + error.what()};
  }
  for (int m = 1; m <= 12; ++m) {
    const std::string name = summary->MonthNames(m);
    try {
      ReadMonthFileNamed(*month, dir, name);
    } catch (const std::exception& error) {
      lines.push_back(MonthFileName(name) + " does not read: " + error.what());
      continue;
    }
    MonthSums sums = SumMonth(*month);
    int shown = 0;
    auto compare = [&](const char* side, int account, double stored, long long summed) {
      // The count rises only on a disagreement, and both sides share it: three on P/E leave no
      // line for S/I that month.
      if (Cents(stored) == summed || ++shown > 3) return;
      std::ostringstream text;
      text << name << " " << side << " account " << account << ": summary " << Cents(stored) << " cents, entries "
           << summed << " cents";
      lines.push_back(text.str());
    };
    // Month m's total is read from column 2 * m: 2 for the first month, 24 for the twelfth. An
    // account without entries sums to 0 through the map's default, so a stored total other than
    // zero is still reported.
    for (int a = 1; a <= kPEAccounts; ++a) compare("P/E", a, summary->PETotals(a, 2 * m), sums.pe[a]);
    for (int a = 1; a <= kSIAccounts; ++a) compare("S/I", a, summary->SITotals(a, 2 * m), sums.si[a]);
  }
  return lines;
}

std::vector<std::string> Leftovers(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == kCommitRecordName || IsTempName(name)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> HistoryDisagreements(const std::filesystem::path& dir) {
  std::vector<std::string> problems;
  std::error_code ec;
  if (!std::filesystem::exists(dir / kHistoryFileName, ec)) return problems;
  std::string bytes = ReadWholeFile(dir / kHistoryFileName);
  // Bytes past the committed size are dropped before parsing: with 500 committed and 620 on disk,
  // the last 120 are ignored.
  if (const std::optional<std::uintmax_t> size = CommittedHistorySize(dir); size && *size < bytes.size())
    bytes.resize(static_cast<std::size_t>(*size));
  std::map<std::string, std::string> checks;
  // An absent file gets no entry in checks, rather than the check of an empty string.
  for (const auto& [name, file] : ReadYearFiles(dir))
    if (file) checks[name] = CheckHex(BytesCheck(*file));
  const HistoryVerdict verdict = VerifyHistory(ReadHistory(bytes), checks);
  for (const std::string& fault : verdict.faults) problems.push_back("HISTORY.TXT: " + fault);
  for (const ChangeSet::File& file : verdict.outside)
    problems.push_back(file.name + " is not as change " + std::to_string(verdict.last) + " of HISTORY.TXT left it");
  return problems;
}

}  // namespace tallimon::stress
