// Opening the books for a command, the working month and the fiscal
// calendar.
#include "command/books_access.h"

#include <cctype>
#include <charconv>
#include <system_error>
#include <utility>

#include "books/book_sizes.h"
#include "books/calendar.h"
#include "command/command_text.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "books/month_end_totals.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

// The folder as given, once it is known to be one: the lock would
// otherwise fail with a message about the lock, not the folder.
const std::filesystem::path& ExistingFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) throw CommandFailure("no books folder " + VisibleName(dir.string()));
  return dir;
}

}  // namespace

CommandBooks::CommandBooks(const std::filesystem::path& dir, BooksAccess access, bool keepBytes)
    : dir_(ExistingFolder(dir)),
      lock_(access == BooksAccess::kWrite ? std::make_unique<BooksLock>(dir_) : nullptr),
      // Every member of the state has its own initial value: the 70 KB are
      // not cleared first as well.
      state_(std::make_unique_for_overwrite<LedgerState>()) {
  if (lock_) RecoverBooks(dir_);
  std::string titles = ReadTitlesFile(*state_, dir_);
  std::string summary = ReadSummaryFile(*state_, dir_);
  if (keepBytes) {
    titlesBytes_ = std::move(titles);
    summaryBytes_ = std::move(summary);
  }
  BuildMonthNames(*state_);
}

int MonthTyped(const LedgerState& state, const std::string& typed) {
  std::string upper = typed;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return MonthIndex(state, upper);
}

void LoadWorkingMonth(LedgerState& state, const std::filesystem::path& dir, int m) {
  ReadMonthFileNamed(state, dir, state.MonthNames(m));
  state.WorkingMonth = state.MonthNames(m);
  state.MonthColumn = 2 * m;
  SplitSITotals(state);
}

std::array<CalendarMonth, 13> FiscalCalendar(const LedgerState& state) {
  // The same rule as the summary's reader. A blank year (old books) reads
  // everywhere, but gives the entries no dates.
  const int year = SummaryYear(state.CurrentYear);
  if (year == 0)
    throw CommandFailure(std::string(kSummaryFileName) +
                         " gives no year, and the entries cannot be dated without one: put the year the fiscal "
                         "year begins in as the third field of its first line");
  if (year < 0)
    throw CommandFailure(std::string(kSummaryFileName) + " gives the year \"" + VisibleName(state.CurrentYear) +
                         "\", which is no calendar year");
  std::array<CalendarMonth, 13> calendar{};
  const int first = CalendarMonthNumber(state.MonthNames(1));
  for (int m = 1; m <= 12; ++m) {
    CalendarMonth& c = calendar[static_cast<std::size_t>(m)];
    c.month = CalendarMonthNumber(state.MonthNames(m));
    c.year = c.month < first ? year + 1 : year;
    c.days = DaysInMonth(c.year, c.month);
  }
  return calendar;
}

}  // namespace tallimon
