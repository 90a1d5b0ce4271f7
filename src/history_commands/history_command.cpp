// The command line's "history" and "undo": their options checked, then the
// listing (history_listing.cpp) as a reader beside open screens, or the
// undo (undo_command.cpp).
#include "history_commands/history_command.h"

#include <sstream>

#include "books/book_sizes.h"
#include "command/books_access.h"
#include "command/command_options.h"
#include "command/command_text.h"
#include "datafiles/books_lock.h"
#include "history_commands/history_words.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// Throws UsageError unless the word is digits alone; the cap of nine digits keeps std::stoi within
// an int (999999999 at most).
int ChangeNumber(const std::string& word) {
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos || word == "0")
    throw UsageError("'" + word + "' is not the number of a change");
  return std::stoi(word);
}

bool IsMonthName(const std::string& month) { return CalendarMonthNumber(month) != 0; }

// YYYY-MM-DD naming a day of the calendar.
bool IsDate(const std::string& text) {
  // The length is checked first so that places 4 and 7 exist, and the digits before std::stoi,
  // which would throw on other text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  const int day = std::stoi(text.substr(8, 2));
  if (month < 1 || month > 12 || day < 1) return false;
  // February is given 29 days here and the leap rule takes the day back: 2000-02-29 passes,
  // 1900-02-29 does not.
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[month - 1] && !(month == 2 && day == 29 && !leap);
}

}  // namespace

// Needs options.words to hold the command at least; any word but "history" is taken as an undo.
// Usage is checked before the books are touched.
int HistoryCommand(const CommandOptions& options, std::ostream& out) {
  const std::string& command = options.words[0];
  const bool history = command == "history";
  // Each test overwrites the one before, so of several stray options the last tested is named:
  // --repair with --date tells of --date.
  std::string stray;
  if (options.repair) stray = "--repair";
  if (options.skipUnknown) stray = "--skip-unknown";
  if (options.rules) stray = "--rules";
  if (options.accounts) stray = "--accounts";
  if (options.account) stray = "--account";
  if (options.name) stray = "--name";
  if (options.from) stray = "--from";
  if (options.to) stray = "--to";
  if (options.date) stray = "--date";
  if (options.cp437) stray = "--cp437";
  if (history && options.apply) stray = "--apply";
  if (!history && options.month) stray = "--month";
  if (!history && options.since) stray = "--since";
  if (!stray.empty()) throw UsageError(command + " takes no " + stray);
  if (options.words.size() > 2) throw UsageError(command + " takes at most one change number");
  const int number = options.words.size() == 2 ? ChangeNumber(options.words[1]) : 0;
  if (!history) {
    if (options.apply) return UndoChange(options.books, number, true, out);
    std::string text;
    int status = exit_status::kOk;
    // The preview is built in a fresh buffer on each run of the callback, and written only after
    // the read ends, so a repeated read leaves no doubled or stale text.
    ReadCommittedSet(options.books, [&](const std::filesystem::path& readDir) {
      std::ostringstream buffer;
      status = UndoChange(readDir, number, false, buffer);
      text = std::move(buffer).str();
    });
    WriteOutput(out, text);
    return status;
  }
  HistoryOptions show;
  show.number = number;
  if (options.month) {
    // Capitals are needed because the listing looks for the month as the history writes it, "mar"
    // becoming "file MAR.TMD ".
    show.month = UpperAscii(*options.month);
    if (!IsMonthName(show.month)) throw UsageError("--month needs a month as JAN ... DEC");
  }
  if (options.since) {
    // The listing compares dates as text, which follows the calendar only in this fixed-width
    // form.
    if (!IsDate(*options.since)) throw UsageError("--since needs a date as YYYY-MM-DD");
    show.since = *options.since;
  }
  if (!std::filesystem::is_directory(options.books))
    throw CommandFailure("no books folder " + options.books.string());
  return ShowHistory(options.books, show, out);
}

}  // namespace tallimon
