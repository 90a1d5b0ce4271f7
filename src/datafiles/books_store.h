// The books folder as a whole: one program at a time holds it, and a save
// that changes several files puts them all in place as one step.
//
// A commit writes every new file under a unique temporary name and flushes
// it, writes and flushes the commit record ".tallimon-commit" naming each
// temporary file, the file it replaces and a check of its bytes, flushes
// the folder, renames them all into place, flushes the folder and removes
// the record. A program killed, or a machine cut off, at any instant leaves
// either no record or a record whose files are not all there (the old files
// stand, the temporaries are dropped at the next start) or a record the
// next start carries out. So after a restart the set is all old or all new.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shell/ledger_state.h"

namespace tallimon {

// One file of a commit: its name in the books folder and its new bytes.
struct FileImage {
  std::string name;
  std::string bytes;
};

inline constexpr const char* kCommitRecordName = ".tallimon-commit";
inline constexpr const char* kLockFileName = ".tallimon.lock";
// Where the new-year set-up assembles its copy of last year before the copy
// is renamed into the folder named after the year.
inline constexpr const char* kKeepStagingName = ".tallimon-keep.tmp";

// Replaces the named files in dir as one step (see above). Throws FileError
// with the mapped failure code; a failure before the record is in place
// leaves every old file as it was and no temporary behind.
void CommitFiles(const std::filesystem::path& dir, const std::vector<FileImage>& files);

// At start-up, under the books' lock: carries out a commit whose record is
// whole, then removes every temporary file a killed save left behind.
void RecoverBooks(const std::filesystem::path& dir);

// The working month's file and the summary, saved as one commit.
void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month);

// Another program holds the books folder.
class BooksBusy : public std::runtime_error {
 public:
  BooksBusy(const std::filesystem::path& dir, pid_t holder);
  pid_t Holder() const { return holder_; }

 private:
  pid_t holder_;
};

// An exclusive kernel lock (flock) on the lock file of a books folder, held
// for the object's life; the holder's process id is written in the file so
// that a second program can name it. The kernel lets go of the lock when
// the process ends, however it ends. In a folder nobody may write to, no
// lock file can be made and none is needed: nothing there can be saved.
class BooksLock {
 public:
  // Throws BooksBusy when another process holds the folder, FileError when
  // the lock file cannot be opened for another reason.
  explicit BooksLock(const std::filesystem::path& dir);
  ~BooksLock();
  BooksLock(const BooksLock&) = delete;
  BooksLock& operator=(const BooksLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace tallimon
