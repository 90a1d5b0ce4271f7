// The readers beside a writer: one whole committed set of the books, read
// without taking or writing anything (see ReadCommittedSet).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "books/errors.h"
#include "datafiles/books_lock.h"
#include "datafiles/books_lock_holders.h"
#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/lent_files.h"
#include "datafiles/month_files.h"
#include "history/history_file.h"

namespace tallimon {

namespace {

using lock_internal::Descriptor;
using lock_internal::WriterRunning;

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
//
// Each file costs six calls, each needed: lstat before the open, so that
// nothing but a plain file is ever opened (opening a device may act on
// it); the open itself; fstat on what was opened, since the name may have
// been given to another file between the two; one read of the size that
// fstat gave (lent_files.h); lstat by the name again at the end, which no
// look at the descriptor can replace, since a save renames a new file over
// the name and leaves the held one as it was (nor can the folder's time of
// change, which may not move between two changes in one tick of the
// clock); and the close.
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
  if (const std::string history = CommittedHistoryBytes(dir); !history.empty()) WriteCopy(copy / kHistoryFileName, history);
}

std::string Seconds(std::chrono::milliseconds patience) {
  return std::to_string((patience.count() + 999) / 1000) + (patience.count() <= 1000 ? " second" : " seconds");
}

}  // namespace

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
