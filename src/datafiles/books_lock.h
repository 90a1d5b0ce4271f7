// Who may open a books folder when: one writer at a time, and any number of
// readers beside it that never lock, never write and never see half a
// commit.
//
// The writer's lock is two kernel locks (flock), taken in this order:
//   1. on the lock file ".tallimon-writer", made by the writer with mode
//      0600 and opened for writing: only its owner can take it. A writer
//      trusts a lock file only when it is a plain file of its own user, of
//      that mode and with no other name (no hard link to a file
//      elsewhere); any other it never opens, changes or locks, but takes
//      out of the folder and makes anew, unless a process that may write
//      the folder holds it (then that process is the writer). So nobody
//      who may not write the folder can keep the writers out by holding a
//      stale lock file. A process that may only read the books takes no
//      lock at all (it could only keep the writers out).
//   2. on the books folder itself, opened read-only: no rename or removal
//      of anything in the folder, nor a rename of the folder, takes it
//      away, and a program that comes by another path or a link meets the
//      same lock. So a lock file removed or replaced under a running writer
//      lets no second writer in: the second one meets the first one's flock
//      on the folder. Anyone who may read the folder can flock it, though;
//      held by a process that may not write there (its user and groups
//      against the folder's mode), that flock keeps nobody out and the lock
//      file alone decides.
// The lock file is removed when the lock is let go of (a killed writer's
// stays, and is used again). A second writer is refused and told the
// first one's process id, program and user, which the kernel's table of
// locks (/proc/locks) and /proc give. Beside the flocks the writer holds a
// shared record lock (an OFD fcntl lock) on the folder, which a reader can
// test for without taking anything: that is how a reader tells a commit in
// flight from one a killed writer left.
//
// Writers are the screens, "check --repair", the new-year set-up (inside
// the screens) and anything else that saves: each takes a BooksLock before
// it reads the books, carries out a commit a killed writer left
// (RecoverBooks) and holds the lock until it ends. On the command line a
// writer opens the books as CommandBooks(dir, BooksAccess::kWrite)
// (cli/books_access.h).
//
// Readers ("check" without --repair, "export", "print") take no lock: they
// read inside ReadCommittedSet, which makes sure that what they read is one
// whole committed set.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace tallimon {

// Another program holds the books folder for writing, or (from a reader)
// kept it busy for longer than a reader waits.
class BooksBusy : public std::runtime_error {
 public:
  // Another writer holds the folder; holder 0 when its number is unknown.
  BooksBusy(const std::filesystem::path& dir, pid_t holder);
  BooksBusy(const std::string& message, pid_t holder) : std::runtime_error(message), holder_(holder) {}
  pid_t Holder() const { return holder_; }

 private:
  pid_t holder_;
};

// The writer's lock on a books folder, held for the object's life; the
// kernel lets go of it when the process ends, however it ends. Only a
// process that may write the folder takes it.
class BooksLock {
 public:
  // Throws BooksBusy when another writer holds the folder (in this process
  // or another), FileError when the folder cannot be opened or locked or
  // this process may not write there or cannot take a stale lock file of
  // another user away (then it holds nothing), NotAFile for a link or
  // anything but a file in the lock file's place.
  explicit BooksLock(const std::filesystem::path& dir);
  ~BooksLock();
  BooksLock(const BooksLock&) = delete;
  BooksLock& operator=(const BooksLock&) = delete;

 private:
  std::filesystem::path dir_;
  int fd_ = -1;      // the folder, flocked
  int lockFd_ = -1;  // the lock file, write-locked
};

// The lock file, there only while a writer holds the lock (or after one
// was killed): a writer's record lock on it is the lock only writers can
// take.
inline constexpr const char* kWriterLockName = ".tallimon-writer";

// True when this process may save in dir (make, rename and remove files
// there), as the system judges its access.
bool MayWriteBooks(const std::filesystem::path& dir);

// The process id of the writer that holds the folder, 0 when none does or
// the system cannot say.
pid_t BooksWriter(const std::filesystem::path& dir);

// How long a reader goes on waiting for a commit in flight, or reading
// again after the books changed under it, before it gives up.
inline constexpr std::chrono::milliseconds kReaderPatience{30000};

// Runs read on one whole committed set of the books in dir, writing nothing
// anywhere in the folder. read is given the folder to read from: dir itself,
// or, when a killed writer left a commit half done and no writer is running
// to finish it, a private copy (under $TMPDIR) of the set its record
// promises. read may be run more than once, so it must have no effect but
// what it leaves in its captures for the caller (output goes to a buffer
// the caller writes out once this returns).
//
// The read is optimistic: the files of the set (titles, summary, the twelve
// months) are opened and held before the commit record is looked for, and
// the read counts only when no record stood then or at its end and every
// name still gives the file it gave at the start; a commit's renames (and
// its change set in the history) all happen while its record stands, so a
// read that passes these saw the set of one moment. A
// commit in flight is waited for. An exception from read is passed on when
// the books did not change under it, and otherwise read is run again.
// Throws BooksBusy when patience runs out first.
void ReadCommittedSet(const std::filesystem::path& dir, const std::function<void(const std::filesystem::path&)>& read,
                      std::chrono::milliseconds patience = kReaderPatience);

}  // namespace tallimon
