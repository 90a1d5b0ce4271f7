// The lock file a writer meets in the folder is a stranger's until shown
// otherwise: a hard link to a file elsewhere is neither changed nor used,
// and a stale lock file of another user or mode is replaced, so that
// nobody who may not write the books keeps the writers out; writers
// racing each other over such a file still hold the lock one at a time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/errors.h"
#include "datafiles/books_lock.h"
#include "lock_children.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

// True when a flock on the file can be taken now (nobody holds one).
bool FlockFree(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

// A books folder any user may write (the case where a stranger can put a
// link in it), beside a file outside it.
struct OpenFolder {
  TempDir base;
  fs::path dir = base.Path() / "books";
  fs::path outside = base.Path() / "outside.txt";
  OpenFolder() {
    fs::create_directory(dir);
    fs::permissions(base.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir, fs::perms::all);
  }
};

TEST(BooksLockFileTest, AHardLinkToAFileOutsideIsNeitherChangedNorUsed) {
  struct Case {
    const char* name;
    fs::perms mode;
  };
  for (const Case& c : {Case{"a file of the writer's own, of the lock file's mode", fs::perms::owner_read |
                                                                                         fs::perms::owner_write},
                        Case{"a file any user may read", fs::perms::owner_read | fs::perms::owner_write |
                                                             fs::perms::group_read | fs::perms::others_read}}) {
    SCOPED_TRACE(c.name);
    OpenFolder books;
    WriteBytes(books.outside, "not the program's\n");
    fs::permissions(books.outside, c.mode);
    fs::create_hard_link(books.outside, books.dir / kWriterLockName);
    const struct stat before = StatOf(books.outside);
    {
      BooksLock lock(books.dir);
      EXPECT_EQ(BooksWriter(books.dir), ::getpid());
      // The lock is on a file of its own, not on the one outside.
      EXPECT_NE(StatOf(books.dir / kWriterLockName).st_ino, before.st_ino);
      EXPECT_TRUE(FlockFree(books.outside));
    }
    const struct stat after = StatOf(books.outside);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_nlink, 1u);  // only the folder's name for it was taken away
    EXPECT_EQ(ReadBytes(books.outside), "not the program's\n");
    EXPECT_TRUE(fs::is_empty(books.dir));
  }
}

// A stale lock file someone who may not write the folder can open, held
// by such a one, or of another user: replaced, and the writer let in.
TEST(BooksLockFileTest, AStaleLockFileNotTheWritersOwnIsReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  struct Case {
    const char* name;
    bool nobodysFile;
    fs::perms mode;
    bool squatted;  // flocked by nobody, who may not write the folder
  };
  const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write;
  const fs::perms anyone = rw | fs::perms::group_read | fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write;
  for (const Case& c : {Case{"nobody's, of mode 0666, flocked by nobody", true, anyone, true},
                        Case{"the writer's own, of mode 0666, flocked by nobody", false, anyone, true},
                        Case{"nobody's, of mode 0600, held by no one", true, rw, false}}) {
    SCOPED_TRACE(c.name);
    TempDir base;
    const fs::path dir = base.Path() / "books";
    fs::create_directory(dir);
    fs::permissions(base.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const fs::path file = dir / kWriterLockName;
    WriteBytes(file, "");
    fs::permissions(file, c.mode);
    if (c.nobodysFile) {
      ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    }
    const ino_t stale = StatOf(file).st_ino;
    Child squatter([&](Child& self) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(5);
      const int fd = ::open(file.c_str(), O_RDONLY);
      if (c.squatted && (fd < 0 || ::flock(fd, LOCK_EX) != 0)) ::_exit(6);
      self.Ready();
      self.WaitGo();
    });
    squatter.WaitReady();
    try {
      BooksLock lock(dir);
      EXPECT_EQ(BooksWriter(dir), ::getpid());
      const struct stat mine = StatOf(file);
      EXPECT_NE(mine.st_ino, stale);
      EXPECT_EQ(mine.st_uid, ::geteuid());
      EXPECT_EQ(mine.st_mode & 07777, 0600u);
      EXPECT_EQ(mine.st_nlink, 1u);
    } catch (const BooksBusy& busy) {
      ADD_FAILURE() << "kept out: " << busy.what();
    }
    squatter.Go();
    EXPECT_EQ(squatter.Finish(), 0);
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

// Replacing is only for a file no writer holds: the lock file of a running
// writer of another user, whom the folder lets write, still keeps others
// out and is left where it stands.
TEST(BooksLockFileTest, AnotherUsersRunningWriterKeepsItsLockFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  OpenFolder books;
  Child other([&](Child& self) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(5);
    BooksLock lock(books.dir);
    self.Ready();
    self.WaitGo();
  });
  other.WaitReady();
  const struct stat theirs = StatOf(books.dir / kWriterLockName);
  try {
    BooksLock second(books.dir);
    ADD_FAILURE() << "a second writer was let in";
  } catch (const BooksBusy& busy) {
    EXPECT_EQ(busy.Holder(), other.Pid()) << busy.what();
  }
  EXPECT_EQ(StatOf(books.dir / kWriterLockName).st_ino, theirs.st_ino);
  other.Go();
  EXPECT_EQ(other.Finish(), 0);
  EXPECT_TRUE(fs::is_empty(books.dir));
}

// Writers racing over a folder that starts with a stale lock file not to
// be trusted, 1,000 turns in all: whoever holds the lock is alone in
// holding it (a mark made with O_EXCL beside the books shows two at once).
TEST(BooksLockFileTest, WritersRacingOverAStaleLockFileHoldItOneAtATime) {
  TempDir base;
  const fs::path dir = base.Path() / "books";
  fs::create_directory(dir);
  WriteBytes(dir / kWriterLockName, "");
  fs::permissions(dir / kWriterLockName, fs::perms::all);
  const fs::path mark = base.Path() / "holding";
  constexpr int kWriters = 4, kTurns = 250;
  std::vector<std::unique_ptr<Child>> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.push_back(std::make_unique<Child>([&](Child& self) {
      self.WaitGo();
      for (int turn = 0; turn < kTurns;) {
        try {
          BooksLock lock(dir);
          const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
          if (fd < 0) ::_exit(3);  // another writer holds it too
          ::close(fd);
          ::unlink(mark.c_str());
          ++turn;
        } catch (const BooksBusy&) {
        }
      }
    }));
  for (auto& w : writers) w->Go();
  for (auto& w : writers) EXPECT_EQ(w->Finish(), 0) << "3: two writers held the lock at once";
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
}  // namespace tallimon
