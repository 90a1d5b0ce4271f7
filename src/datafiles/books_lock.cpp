// The writer's lock on a books folder and the readers' whole committed set.
#include "datafiles/books_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/lent_files.h"
#include "datafiles/month_files.h"
#include "history/history_file.h"
#include "books/errors.h"

namespace tallimon {

namespace {

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The folder itself, read-only; a link to a folder is followed, so every
// way to name the folder leads to the same lock.
int OpenFolder(const std::filesystem::path& dir) {
  return ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The process holding the writer's flock on the open folder, from the
// kernel's table of locks: lines such as
//   "3: FLOCK  ADVISORY  WRITE 4242 fe:00:10953572 0 EOF"
// (device major and minor in hex, then the inode). 0 when no line matches.
pid_t FlockHolderOf(const struct stat& st) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, file;
    long pid = 0;
    if (!(fields >> number >> kind)) continue;
    if (kind != "FLOCK") continue;  // also passes over "->" lines of waiters
    if (!(fields >> mode >> access >> pid >> file) || access != "WRITE") continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    char colon1 = 0, colon2 = 0;
    std::istringstream id(file);
    if (!(id >> std::hex >> major >> colon1 >> minor >> colon2 >> std::dec >> inode) || colon1 != ':' || colon2 != ':')
      continue;
    if (major == major(st.st_dev) && minor == minor(st.st_dev) && inode == st.st_ino && pid > 0)
      return static_cast<pid_t>(pid);
  }
  return 0;
}

pid_t FlockHolder(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? FlockHolderOf(st) : 0;
}

// Who a process is, from /proc/<pid>/status: its file-system user and
// groups (those its access to files is judged by).
struct Credentials {
  bool known = false;
  uid_t uid = 0;
  std::vector<gid_t> groups;  // the file-system group first
};

Credentials CredentialsOf(pid_t pid) {
  Credentials who;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool uid = false, gid = false;
  while (std::getline(status, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    unsigned long real = 0, effective = 0, saved = 0, fs = 0;
    if (key == "Uid:" && fields >> real >> effective >> saved >> fs) {
      who.uid = static_cast<uid_t>(fs);
      uid = true;
    } else if (key == "Gid:" && fields >> real >> effective >> saved >> fs) {
      who.groups.insert(who.groups.begin(), static_cast<gid_t>(fs));
      gid = true;
    } else if (key == "Groups:") {
      for (unsigned long g = 0; fields >> g;) who.groups.push_back(static_cast<gid_t>(g));
    }
  }
  who.known = uid && gid;
  return who;
}

// Whether the process may make, rename and remove files in the folder, as
// its mode bits say (write and search for the owner, the group or the
// rest; root always). Unknown counts as may: a holder that cannot be
// looked at is taken for a writer, and refused as one.
bool MayWrite(pid_t pid, const struct stat& folder) {
  const Credentials who = CredentialsOf(pid);
  if (!who.known || who.uid == 0) return true;
  const mode_t wx = S_IWUSR | S_IXUSR;
  if (who.uid == folder.st_uid) return (folder.st_mode & wx) == wx;
  if (std::find(who.groups.begin(), who.groups.end(), folder.st_gid) != who.groups.end())
    return (folder.st_mode & (wx >> 3)) == (wx >> 3);
  return (folder.st_mode & (wx >> 6)) == (wx >> 6);
}

// A text from elsewhere (a program's name) with anything but printable
// ASCII shown as "?".
std::string Printable(const std::string& text) {
  std::string shown;
  for (const char c : text) shown += c >= ' ' && c <= '~' ? c : '?';
  return shown;
}

// "tallimon run by alice": the holder's program and user, as far as the
// system says.
std::string ProgramAndUser(pid_t pid) {
  std::ifstream commFile("/proc/" + std::to_string(pid) + "/comm");
  std::string program;
  std::getline(commFile, program);
  std::string user;
  struct stat st {};
  if (::stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0) {
    // Read from /etc/passwd itself: the program is linked statically, and
    // the system's name services would need its shared libraries.
    std::ifstream passwd("/etc/passwd");
    for (std::string entry; user.empty() && std::getline(passwd, entry);) {
      const std::size_t first = entry.find(':');
      const std::size_t second = first == std::string::npos ? first : entry.find(':', first + 1);
      const std::size_t third = second == std::string::npos ? second : entry.find(':', second + 1);
      if (third != std::string::npos && entry.substr(second + 1, third - second - 1) == std::to_string(st.st_uid))
        user = entry.substr(0, first);
    }
    if (user.empty()) user = "number " + std::to_string(st.st_uid);
  }
  std::string text = program.empty() ? "a program" : Printable(program);
  if (!user.empty()) text += " run by user " + Printable(user);
  return text;
}

// The whole range of the folder, for the writer's record lock.
struct flock WholeRange(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return range;
}

// True while a writer holds the folder: its shared record lock stands in
// the way of an exclusive one, which a test shows without taking anything.
// When the system cannot say, a writer is taken to be there (the reader
// then waits rather than reads a commit in flight).
bool WriterRunning(const std::filesystem::path& dir) {
  Descriptor folder(OpenFolder(dir));
  if (folder.Get() < 0) return false;  // no folder: nothing to wait for
  struct flock probe = WholeRange(F_WRLCK);
  if (::fcntl(folder.Get(), F_OFD_GETLK, &probe) != 0) return true;
  return probe.l_type != F_UNLCK;
}

// What stands under a name: enough to tell a file replaced by a rename, or
// changed in place, from the one that stood there before.
struct Identity {
  int error = 0;  // errno of lstat, 0 when something stands there
  dev_t dev = 0;
  ino_t ino = 0;
  mode_t mode = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};
  bool operator==(const Identity& o) const {
    return error == o.error && dev == o.dev && ino == o.ino && mode == o.mode && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

Identity IdentityOf(const struct stat& st) {
  Identity id;
  id.dev = st.st_dev;
  id.ino = st.st_ino;
  id.mode = st.st_mode;
  id.size = st.st_size;
  id.mtime = st.st_mtim;
  id.ctime = st.st_ctim;
  return id;
}

Identity IdentityAt(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    Identity id;
    id.error = errno;
    return id;
  }
  return IdentityOf(st);
}

std::vector<std::string> SetNames() {
  std::vector<std::string> names = {kTitlesFileName, kSummaryFileName};
  for (const char* month : kCalendarMonths) names.push_back(MonthFileName(month));
  return names;
}

// The files of the set as they stand when it is made, each regular file
// held open so that its inode cannot be freed and handed to a later file
// while the watch lasts: an unchanged identity then means the same file.
class SetWatch {
 public:
  explicit SetWatch(const std::filesystem::path& dir) : dir_(dir), names_(SetNames()) {
    for (const std::string& name : names_) {
      const std::filesystem::path path = dir_ / name;
      Identity id = IdentityAt(path);
      if (id.error == 0 && S_ISREG(id.mode)) {
        // Opened only once lstat shows a plain file: never a device, never
        // through a link; O_NONBLOCK in case a pipe was put there since.
        Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (fd.Get() >= 0 && ::fstat(fd.Get(), &st) == 0) {
          id = IdentityOf(st);
          // What was opened is a plain file: the read may take it from
          // here (O_NONBLOCK does nothing to a file's reads).
          if (S_ISREG(st.st_mode)) lent_.push_back({path, fd.Get(), st.st_size});
        }
        held_.push_back(std::move(fd));
      }
      identities_.push_back(id);
    }
  }

  bool Unchanged() const {
    for (std::size_t i = 0; i < names_.size(); ++i)
      if (!(IdentityAt(dir_ / names_[i]) == identities_[i])) return false;
    return true;
  }

  const std::vector<std::string>& Names() const { return names_; }
  // The held plain files, by the paths a read of dir names them with.
  const std::vector<LentFile>& Held() const { return lent_; }

 private:
  std::filesystem::path dir_;
  std::vector<std::string> names_;
  std::vector<Identity> identities_;
  std::vector<Descriptor> held_;
  std::vector<LentFile> lent_;
};

void WriteCopy(const std::filesystem::path& file, const std::string& bytes) {
  Descriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.Get() < 0) FailOnFile(errno, "cannot create", file);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) FailOnFile(n < 0 ? errno : ENOSPC, "cannot write", file);
    done += static_cast<std::size_t>(n);
  }
}

// Copies into copy the set that the commit record of dir promises: each
// file the record names from its temporary while that still stands (not
// yet renamed), every other file as it is. A record that is not whole, or
// did not decide its commit, promises nothing, as recovery would find: the
// files stand as they are.
void CopyPromisedSet(const std::filesystem::path& dir, const std::vector<std::string>& names,
                     const std::filesystem::path& copy) {
  const std::map<std::string, std::string> temps = PromisedTemporaries(dir);
  for (const std::string& name : names) {
    std::filesystem::path source = dir / name;
    if (const auto t = temps.find(name); t != temps.end() && IdentityAt(dir / t->second).error == 0)
      source = dir / t->second;
    const Identity id = IdentityAt(source);
    if (id.error != 0 || !S_ISREG(id.mode)) continue;  // the read names what is missing or wrong
    WriteCopy(copy / name, ReadWholeFile(source));
  }
  // The history as the recovery will leave it, beside the books it tells of.
  if (const std::string history = CommittedHistory(dir); !history.empty()) WriteCopy(copy / kHistoryFileName, history);
}

std::string Seconds(std::chrono::milliseconds patience) {
  return std::to_string((patience.count() + 999) / 1000) + (patience.count() <= 1000 ? " second" : " seconds");
}

}  // namespace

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

// The lock file's name, its mode for a folder's: read and write for each
// of the owner, the group and the rest that may write the folder, nothing
// for the others, so that only a writer can open it at all.
mode_t LockFileMode(mode_t folder) {
  mode_t mode = 0;
  if ((folder & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR)) mode |= S_IRUSR | S_IWUSR;
  if ((folder & (S_IWGRP | S_IXGRP)) == (S_IWGRP | S_IXGRP)) mode |= S_IRGRP | S_IWGRP;
  if ((folder & (S_IWOTH | S_IXOTH)) == (S_IWOTH | S_IXOTH)) mode |= S_IROTH | S_IWOTH;
  return mode | S_IRUSR | S_IWUSR;
}

// Takes the lock on the lock file in dir, making the file if it is not
// there: the descriptor, or -1 when another writer holds it (*holder set,
// 0 if unknown). The file is opened for writing, and its mode lets only
// those open it who may write the folder (LockFileMode), so only a writer
// can lock it. The file that was locked must still stand under the name:
// one removed or replaced since it was opened (by the writer that let go
// of it, or by anyone) is no lock.
int TakeLockFile(const std::filesystem::path& dir, const struct stat& folder, pid_t* holder) {
  const std::filesystem::path file = dir / kWriterLockName;
  for (int attempt = 0; attempt < 100; ++attempt) {
    Descriptor fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                         LockFileMode(folder.st_mode)));
    if (fd.Get() < 0 && errno == ELOOP) throw NotAFile(kWriterLockName, NotAFile::kLinkKind);
    if (fd.Get() < 0 && errno == EACCES) {
      // Left by a killed writer of another user, whom the folder's mode let
      // in then: taken away when nobody holds it.
      struct stat st {};
      if (::lstat(file.c_str(), &st) == 0 && (*holder = FlockHolderOf(st)) > 0) return -1;
      if (::unlink(file.c_str()) != 0 && errno != ENOENT) FailOnFile(errno, "cannot lock the books folder", dir);
      continue;
    }
    if (fd.Get() < 0) FailOnFile(errno, "cannot lock the books folder", dir);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) FailOnFile(errno, "cannot lock the books folder", dir);
    if (!S_ISREG(st.st_mode)) throw NotAFile(kWriterLockName, KindOfMode(st.st_mode));
    // Kept to the folder's mode, should it have changed since.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0777) != LockFileMode(folder.st_mode))
      [[maybe_unused]] const int kept = ::fchmod(fd.Get(), LockFileMode(folder.st_mode));
    while (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) FailOnFile(errno, "cannot lock the books folder", dir);
      *holder = FlockHolder(fd.Get());
      return -1;
    }
    struct stat named {};
    if (::lstat(file.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino)
      return fd.Release();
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
  Descriptor lockFile(TakeLockFile(dir, folderStat, &holder));
  if (lockFile.Get() < 0) throw HeldBy(dir, holder > 0 ? holder : BooksWriter(dir));
  while (::flock(folder.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) FailOnFile(errno, "cannot lock the books folder", dir);
    // Another writer, whose lock file was removed or replaced under it; or
    // a process that may not write, which keeps nobody out.
    const pid_t flockHolder = FlockHolder(folder.Get());
    if (flockHolder <= 0 || MayWrite(flockHolder, folderStat)) throw HeldBy(dir, flockHolder);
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
  // The lock file goes with the lock, removed while still locked: a writer
  // that opened it meanwhile finds it gone from its name and makes a new one.
  if (lockFd_ >= 0) {
    ::unlink((dir_ / kWriterLockName).c_str());
    ::close(lockFd_);
  }
  if (fd_ >= 0) ::close(fd_);
}

pid_t BooksWriter(const std::filesystem::path& dir) {
  Descriptor folder(OpenFolder(dir));
  if (folder.Get() < 0) return 0;
  struct stat st {};
  const pid_t flockHolder = FlockHolder(folder.Get());
  if (flockHolder > 0 && (::fstat(folder.Get(), &st) != 0 || MayWrite(flockHolder, st))) return flockHolder;
  // Else the lock file's: a writer holds it even when someone who may not
  // write has taken the folder's flock.
  if (::lstat((dir / kWriterLockName).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return FlockHolderOf(st);
}

void ReadCommittedSet(const std::filesystem::path& dir, const std::function<void(const std::filesystem::path&)>& read,
                      std::chrono::milliseconds patience) {
  const auto start = std::chrono::steady_clock::now();
  const std::filesystem::path record = dir / kCommitRecordName;
  bool waitedForCommit = false;
  for (int attempt = 0;; ++attempt) {
    if (attempt > 0) {
      if (std::chrono::steady_clock::now() - start > patience) {
        const pid_t writer = BooksWriter(dir);
        const std::string by = writer > 0 ? " (process " + std::to_string(writer) + ")" : std::string();
        if (waitedForCommit)
          throw BooksBusy("a save in the books in " + FolderText(dir) + " has not finished in " + Seconds(patience) +
                              "; another Tallimon" + by + " is making it",
                          writer);
        throw BooksBusy("the books in " + FolderText(dir) + " changed during every reading for " + Seconds(patience) +
                            "; another Tallimon" + by + " is saving them",
                        writer);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(attempt - 1, 6), 50)));
    }
    const SetWatch watch(dir);
    // Looked for only once every file is held: see the header.
    const Identity recordBefore = IdentityAt(record);
    if (recordBefore.error == 0) {
      waitedForCommit = WriterRunning(dir);
      if (waitedForCommit) continue;  // a commit in flight: its writer finishes it
      // A killed writer's commit, and nobody running to finish it: the set
      // its record promises, read from a copy, the folder left as it is.
      std::optional<PrivateFolder> copy;
      try {
        copy.emplace("tallimon-unfinished-save");
        CopyPromisedSet(dir, watch.Names(), copy->Path());
      } catch (...) {
        if (watch.Unchanged() && IdentityAt(record) == recordBefore) throw;
        continue;
      }
      // A writer that started meanwhile may have finished the commit.
      if (!watch.Unchanged() || !(IdentityAt(record) == recordBefore)) continue;
      read(copy->Path());
      return;
    }
    waitedForCommit = false;
    try {
      // The read takes the held files from their descriptors; Unchanged
      // below then shows that the names still stand for them.
      const LentFiles lent(watch.Held());
      read(dir);
    } catch (...) {
      if (watch.Unchanged()) throw;
      continue;
    }
    // A record that came meanwhile may have grown the history the read
    // took: read again, as the commit it belongs to decides.
    if (watch.Unchanged() && IdentityAt(record).error != 0) return;
  }
}

}  // namespace tallimon
