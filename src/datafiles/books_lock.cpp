// The writer's lock on a books folder: the lock file, then the folder.
#include "datafiles/books_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "books/errors.h"
#include "datafiles/books_lock_holders.h"
#include "datafiles/file_io.h"

namespace tallimon {

using lock_internal::Descriptor;
using lock_internal::FlockHolder;
using lock_internal::FlockHolderOf;
using lock_internal::MayWrite;
using lock_internal::OpenFolder;
using lock_internal::ProgramAndUser;
using lock_internal::WholeRange;

BooksBusy::BooksBusy(const std::filesystem::path& dir, pid_t holder)
    : std::runtime_error("the books in " + FolderText(dir) + " are open in another Tallimon" +
                         (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                         "; close it there first"),
      holder_(holder) {}

namespace {

// "... are open in another Tallimon (process 4242), tallimon run by user
// alice; ...": what holds them, named as far as the system says.
BooksBusy HeldBy(const std::filesystem::path& dir, pid_t holder) {
  if (holder <= 0) return BooksBusy(dir, holder);
  const std::string who = ProgramAndUser(holder);
  return BooksBusy("the books in " + FolderText(dir) + " are open in another " +
                       (who.starts_with("tallimon ") ? "Tallimon" : "program") + " (process " +
                       std::to_string(holder) + "), " + who + "; close it there first",
                   holder);
}

// The lock file's mode: only its owner may open it. Another writer never
// opens a lock file that is not its own: it asks the kernel's table of
// locks who holds it.
constexpr mode_t kLockFileMode = S_IRUSR | S_IWUSR;

// Whether what st describes may be this process's lock file: a plain file
// of its user, of the lock file's mode, and with no name but the one in
// the folder. Anything else may be a hard link to a file elsewhere, or a
// file someone who may not write the books can open and lock: it is
// never opened, changed or locked, only taken out of the folder.
bool Trusted(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid() && (st.st_mode & 07777) == kLockFileMode;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What stands under the lock file's name in the folder, not followed;
// false when nothing does.
bool LockFileAt(int folder, struct stat& st, const std::filesystem::path& dir) {
  if (::fstatat(folder, kWriterLockName, &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
  if (errno != ENOENT) FailOnFile(errno, "cannot lock the books folder", dir);
  return false;
}

// Takes the name away from the lock file st describes, unless a process
// that may write the folder holds that file: then it returns that holder.
// Only the folder's entry goes, and only while it still names that file:
// a file elsewhere it was a link to keeps its other name, its mode and
// its bytes.
pid_t ReplaceLockFile(int folder, const struct stat& st, const struct stat& folderStat, const std::filesystem::path& dir) {
  if (const pid_t holder = FlockHolderOf(st); holder > 0 && MayWrite(holder, folderStat)) return holder;
  struct stat now {};
  if (!LockFileAt(folder, now, dir) || !SameFile(now, st)) return 0;
  if (::unlinkat(folder, kWriterLockName, 0) != 0 && errno != ENOENT)
    FailOnFile(errno, "cannot take away the lock file " + std::string(kWriterLockName) + " left in", dir);
  return 0;
}

// The lock file, opened: made anew (O_EXCL, so it is this process's own)
// when nothing stands under its name, else opened only when trusted, and
// then only if the file opened is the one judged. -1 when the name changed
// meanwhile (the caller looks again); *replace set when the file there is
// not to be trusted.
int OpenLockFile(int folder, const std::filesystem::path& dir, struct stat& st, bool* replace) {
  *replace = false;
  if (!LockFileAt(folder, st, dir)) {
    Descriptor fd(::openat(folder, kWriterLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                           kLockFileMode));
    if (fd.Get() < 0) {
      if (errno == EEXIST) return -1;
      FailOnFile(errno, "cannot lock the books folder", dir);
    }
    // The umask may have taken bits away; the file is this process's own.
    if (::fchmod(fd.Get(), kLockFileMode) != 0 || ::fstat(fd.Get(), &st) != 0)
      FailOnFile(errno, "cannot lock the books folder", dir);
    return fd.Release();
  }
  if (S_ISLNK(st.st_mode)) throw NotAFile(kWriterLockName, NotAFile::kLinkKind);
  if (!S_ISREG(st.st_mode)) throw NotAFile(kWriterLockName, KindOfMode(st.st_mode));
  if (!Trusted(st)) {
    *replace = true;
    return -1;
  }
  Descriptor fd(::openat(folder, kWriterLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.Get() < 0) {
    if (errno == ENOENT || errno == ELOOP) return -1;  // changed since: looked at again
    FailOnFile(errno, "cannot lock the books folder", dir);
  }
  struct stat opened {};
  if (::fstat(fd.Get(), &opened) != 0) FailOnFile(errno, "cannot lock the books folder", dir);
  if (!SameFile(opened, st) || !Trusted(opened)) return -1;
  st = opened;
  return fd.Release();
}

// Takes the lock on the lock file in the folder, making the file if it is
// not there: the descriptor, or -1 when another writer holds it (*holder
// set, 0 if unknown). A lock file that is not to be trusted (see Trusted),
// or one held by a process that may not write the folder, is replaced, so
// that no one who may not write the books can keep the writers out. The
// file that was locked must still stand under the name: one removed or
// replaced since it was opened (by the writer that let go of it, or by
// anyone) is no lock.
int TakeLockFile(int folder, const std::filesystem::path& dir, const struct stat& folderStat, pid_t* holder) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct stat st {};
    bool replace = false;
    Descriptor fd(OpenLockFile(folder, dir, st, &replace));
    if (replace) {
      if ((*holder = ReplaceLockFile(folder, st, folderStat, dir)) > 0) return -1;
      continue;
    }
    if (fd.Get() < 0) continue;
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) FailOnFile(errno, "cannot lock the books folder", dir);
      // A writer, or a holder the system does not name: refused. Held by
      // one who may not write the folder, it keeps nobody out.
      *holder = FlockHolder(fd.Get());
      if (*holder <= 0 || MayWrite(*holder, folderStat)) return -1;
      if ((*holder = ReplaceLockFile(folder, st, folderStat, dir)) > 0) return -1;
      break;
    }
    struct stat named {};
    if (LockFileAt(folder, named, dir) && SameFile(named, st)) return fd.Release();
  }
  FailOnFile(EAGAIN, "cannot lock the books folder", dir);
}

}  // namespace

bool MayWriteBooks(const std::filesystem::path& dir) {
  return ::faccessat(AT_FDCWD, dir.empty() ? "." : dir.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

BooksLock::BooksLock(const std::filesystem::path& dir) : dir_(dir.empty() ? "." : dir) {
  Descriptor folder(OpenFolder(dir));
  if (folder.Get() < 0) FailOnFile(errno, "cannot open the books folder", dir);
  struct stat folderStat {};
  if (::fstat(folder.Get(), &folderStat) != 0) FailOnFile(errno, "cannot open the books folder", dir);
  // Only a process that may save holds the lock: one that may not takes
  // nothing (it would only keep the writers out), and is told who writes
  // the books, or that it may not.
  if (!MayWriteBooks(dir)) {
    const int e = errno;
    if (const pid_t writer = BooksWriter(dir); writer > 0) throw HeldBy(dir, writer);
    FailOnFile(e, "cannot save in the books folder", dir);
  }
  // First the lock file, which only a writer can lock; then the folder
  // itself, which no rename or removal in it can take away. A flock on the
  // folder needs only read access, so anyone who may read the books can
  // hold one: held by a process that may not write there, it keeps nobody
  // out, and the lock file alone decides.
  pid_t holder = 0;
  Descriptor lockFile(TakeLockFile(folder.Get(), dir, folderStat, &holder));
  if (lockFile.Get() < 0) throw HeldBy(dir, holder > 0 ? holder : BooksWriter(dir));
  while (::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) FailOnFile(errno, "cannot lock the books folder", dir);
    // Another writer, whose lock file was removed or replaced under it; or
    // a process that may not write, which keeps nobody out.
    const pid_t flockHolder = FlockHolder(folder.Get());
    if (flockHolder <= 0 || MayWrite(flockHolder, folderStat)) {
      // The lock file made here is not left for the next writer to meet.
      struct stat mine {}, named {};
      if (::fstat(lockFile.Get(), &mine) == 0 && LockFileAt(folder.Get(), named, dir) && SameFile(mine, named))
        ::unlinkat(folder.Get(), kWriterLockName, 0);
      throw HeldBy(dir, flockHolder);
    }
    break;
  }
  // The sign readers test for (see WriterRunning). Should the system refuse
  // it, readers that meet a commit record read the set it promises from a
  // copy, and see the commit finish by the files changing under them.
  struct flock sign = WholeRange(F_RDLCK);
  [[maybe_unused]] const int signed_ = ::fcntl(folder.Get(), F_OFD_SETLK, &sign);
  fd_ = folder.Release();
  lockFd_ = lockFile.Release();
}

BooksLock::~BooksLock() {
  // The lock file goes with the lock, removed while still locked (and only
  // while its name still gives this writer's file): a writer that opened
  // it meanwhile finds it gone from its name and makes a new one.
  if (lockFd_ >= 0) {
    struct stat mine {}, named {};
    if (::fstat(lockFd_, &mine) == 0 && ::fstatat(fd_, kWriterLockName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        SameFile(mine, named))
      ::unlinkat(fd_, kWriterLockName, 0);
    ::close(lockFd_);
  }
  if (fd_ >= 0) ::close(fd_);
}

pid_t BooksWriter(const std::filesystem::path& dir) {
  Descriptor folder(OpenFolder(dir));
  if (folder.Get() < 0) return 0;
  struct stat folderStat {};
  if (::fstat(folder.Get(), &folderStat) != 0) return FlockHolder(folder.Get());
  const pid_t flockHolder = FlockHolder(folder.Get());
  if (flockHolder > 0 && MayWrite(flockHolder, folderStat)) return flockHolder;
  // Else the lock file's: a writer holds it even when someone who may not
  // write has taken the folder's flock.
  struct stat st {};
  if (::fstatat(folder.Get(), kWriterLockName, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return 0;
  const pid_t holder = FlockHolderOf(st);
  return holder > 0 && MayWrite(holder, folderStat) ? holder : 0;
}

}  // namespace tallimon
