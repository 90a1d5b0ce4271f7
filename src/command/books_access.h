// What every command shares: its exit statuses and failures, the books
// opened as the program's start opens them, a month taken as the working
// month, and the calendar dates of the fiscal year.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "datafiles/books_store.h"
#include "books/ledger_state.h"

namespace tallimon {

namespace exit_status {
inline constexpr int kOk = 0;
inline constexpr int kBooksDisagree = 1;  // check found totals that differ
inline constexpr int kFailed = 2;         // wrong usage, a damaged or missing file
inline constexpr int kBooksBusy = 3;      // another Tallimon has the books open
}  // namespace exit_status

// A command that cannot go on: a one-line message (without the program's
// name) and the exit status it ends with.
class CommandFailure : public std::runtime_error {
 public:
  explicit CommandFailure(const std::string& message, int status = exit_status::kFailed)
      : std::runtime_error(message), status_(status) {}
  int Status() const { return status_; }

 private:
  int status_;
};

// A wrong option or argument: the message is followed by the usage hint.
class UsageError : public CommandFailure {
 public:
  explicit UsageError(const std::string& message) : CommandFailure(message) {}
};

// Whether a command only reads the books or may save them.
enum class BooksAccess {
  // No lock is taken and nothing is written: the books are read as they
  // stand, so a reader runs inside ReadCommittedSet (datafiles/books_lock.h)
  // to be sure it reads one whole committed set, also while a writer runs.
  kRead,
  // The writer's lock is taken first and held for the object's life
  // (BooksBusy when another writer holds it), and a save a killed writer
  // cut short is finished before anything is read. Every command that
  // saves opens the books this way and saves with CommitFiles.
  kWrite,
};

// The books of a folder, opened for a command as the program's start opens
// them: the titles and the summary are read and the month names built.
// Throws CommandFailure when the folder does not exist, BooksBusy,
// FileError or DamagedFile.
// keepBytes: the titles' and the summary's bytes are kept as they were
// read, for a command that also checks them (it need not read them again).
class CommandBooks {
 public:
  explicit CommandBooks(const std::filesystem::path& dir, BooksAccess access = BooksAccess::kRead,
                        bool keepBytes = false);
  LedgerState& State() { return *state_; }
  const LedgerState& State() const { return *state_; }
  const std::filesystem::path& Dir() const { return dir_; }
  // Empty unless kept.
  const std::string& TitlesBytes() const { return titlesBytes_; }
  const std::string& SummaryBytes() const { return summaryBytes_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<BooksLock> lock_;  // a writer's only
  std::unique_ptr<LedgerState> state_;
  std::string titlesBytes_;
  std::string summaryBytes_;
};

// The month's index (1..12) in the year's month names for a month as a
// user types it (any case); 0 when it is none of them.
int MonthTyped(const LedgerState& state, const std::string& typed);

// Makes month m (1..12) the working month as selecting it on the screen
// does: its file read, MonthColumn set and its S/I totals split.
void LoadWorkingMonth(LedgerState& state, const std::filesystem::path& dir, int m);

// The calendar month under each month of the fiscal year (index 1..12):
// the year starts in CurrentYear and runs into the next calendar year when
// it starts after January.
struct CalendarMonth {
  int year = 0;
  int month = 0;  // 1..12
  int days = 0;   // in that calendar month
};
// Throws CommandFailure when the books' year is not a calendar year.
std::array<CalendarMonth, 13> FiscalCalendar(const LedgerState& state);

}  // namespace tallimon
