// Who may open a books folder when: one writer at a time, and any number of
// readers beside it that never lock, never write and never see half a
// commit.
//
// The writer's lock is a kernel lock (flock) on the books folder itself,
// opened read-only: there is no lock file to follow through a link, to cut,
// to delete or rename under a running program, or to leave behind, and the
// folder cannot be taken away from under the lock (a rename keeps the same
// folder, and a program that comes by another path or a link to it meets
// the same lock). A second writer is refused and told the first one's
// process id, which the kernel's table of locks (/proc/locks) gives for the
// folder. Beside the flock the writer holds a shared record lock (an OFD
// fcntl lock) on the folder, which a reader can test for without taking
// anything: that is how a reader tells a commit in flight from one a killed
// writer left.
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
// kernel lets go of it when the process ends, however it ends. Needs only
// read access to the folder.
class BooksLock {
 public:
  // Throws BooksBusy when another writer holds the folder (in this process
  // or another), FileError when the folder cannot be opened or locked.
  explicit BooksLock(const std::filesystem::path& dir);
  ~BooksLock();
  BooksLock(const BooksLock&) = delete;
  BooksLock& operator=(const BooksLock&) = delete;

 private:
  int fd_ = -1;
};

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
// the read counts only when no record stood then and every name still gives
// the file it gave at the start; a commit's renames all happen while its
// record stands, so a read that passes both saw the set of one moment. A
// commit in flight is waited for. An exception from read is passed on when
// the books did not change under it, and otherwise read is run again.
// Throws BooksBusy when patience runs out first.
void ReadCommittedSet(const std::filesystem::path& dir, const std::function<void(const std::filesystem::path&)>& read,
                      std::chrono::milliseconds patience = kReaderPatience);

}  // namespace tallimon
