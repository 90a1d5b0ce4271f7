// Checks on a books folder shared by the kill trials and the key monkey:
// the fourteen files of a year read whole, each parsed with the program's
// own readers, and each month's stored totals held against its entries.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "generate_books.h"
#include "books/ledger_state.h"

namespace tallimon::stress {

// The year's files by name; an absent file maps to nullopt.
using YearFiles = std::map<std::string, std::optional<std::string>>;
YearFiles ReadYearFiles(const std::filesystem::path& dir);

// Every file of the year read with the program's readers; one line per
// file that fails, saying why. Empty when all parse.
std::vector<std::string> ParseProblems(const std::filesystem::path& dir);

// The sums of a month's live entries per account, quick amounts included
// on the S/I side, in whole cents.
struct MonthSums {
  std::map<int, long long> pe;
  std::map<int, long long> si;
};
MonthSums SumMonth(const LedgerState& monthPart);

// For every month of the year on disk, the summary's stored totals against
// the sums of that month file's live entries and quick amounts, to the
// cent. One line per disagreement (at most a few per month).
std::vector<std::string> SummaryDisagreements(const std::filesystem::path& dir);

// The books' history held against the books on disk, as check holds it:
// one line per fault (the history damaged, or a file whose bytes are not
// those its last change set gave it). Empty when they agree or there is no
// history.
std::vector<std::string> HistoryDisagreements(const std::filesystem::path& dir);

// Temporary files and commit records left in the folder.
std::vector<std::string> Leftovers(const std::filesystem::path& dir);

}  // namespace tallimon::stress
