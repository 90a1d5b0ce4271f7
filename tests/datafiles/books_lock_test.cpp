// The writer's lock on a books folder and the readers beside it: a second
// writer is refused however the folder is tampered with, no file is ever
// made or followed for the lock, and a reader sees one whole committed set
// while a writer commits, waits for a commit in flight and reads a killed
// writer's half commit without writing.
#include "datafiles/books_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "books/errors.h"
#include "books/ledger_state.h"
#include "support/scripted_terminal.h"
#include "lock_children.h"

namespace tallimon {
namespace {

namespace fs = std::filesystem;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// What stands in a folder: each entry's name with its kind, inode and
// bytes, so that a rewrite, a rename or a new file all show.
std::map<std::string, std::string> FolderState(const fs::path& dir) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(dir)) {
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    std::string text = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino);
    if (S_ISREG(st.st_mode)) text += " " + ReadBytes(entry.path());
    state[entry.path().filename().string()] = text;
  }
  return state;
}

// The fourteen files a reader's set is made of.
std::vector<std::string> SetNames() {
  std::vector<std::string> names = {"ACCTNAME.TMD", "SUMMARY.TMD"};
  for (const char* month : kCalendarMonths) names.push_back(std::string(month) + ".TMD");
  return names;
}

std::vector<FileImage> SetImages(int number) {
  std::vector<FileImage> images;
  for (const std::string& name : SetNames()) images.push_back({name, "set " + std::to_string(number) + "\n"});
  return images;
}

// The program a process runs, as the kernel names it.
std::string ProgramOf(pid_t pid) {
  std::string program = ReadBytes("/proc/" + std::to_string(pid) + "/comm");
  if (!program.empty() && program.back() == '\n') program.pop_back();
  return program;
}

void ExpectBusy(const fs::path& dir, pid_t holder, const std::string& user = "root") {
  try {
    BooksLock second(dir);
    ADD_FAILURE() << "a second writer was let in through " << dir;
  } catch (const BooksBusy& busy) {
    EXPECT_EQ(busy.Holder(), holder) << busy.what();
    // The holder's process, program and user.
    EXPECT_NE(std::string(busy.what()).find("(process " + std::to_string(holder) + "), " + ProgramOf(holder) +
                                            (::geteuid() == 0 ? " run by user " + user : std::string())),
              std::string::npos)
        << busy.what();
  }
}


TEST(BooksLockTest, ASecondWriterIsRefusedWithTheFirstOnesProcessIdByAnyPath) {
  TempDir base;
  const fs::path dir = base.Path() / "books";
  fs::create_directory(dir);
  fs::create_directory_symlink(dir, base.Path() / "link");
  Child first([&](Child& self) {
    BooksLock lock(dir);
    self.Ready();
    self.WaitGo();
  });
  first.WaitReady();
  ExpectBusy(dir, first.Pid());
  ExpectBusy(base.Path() / "link", first.Pid());
  ExpectBusy(base.Path() / "books/.", first.Pid());
  EXPECT_EQ(BooksWriter(dir), first.Pid());
  first.Go();
  EXPECT_EQ(first.Finish(), 0);
  // Once the holder has ended, the folder is free again.
  EXPECT_EQ(BooksWriter(dir), 0);
  BooksLock again(dir);
  EXPECT_EQ(BooksWriter(dir), ::getpid());
  ExpectBusy(dir, ::getpid());  // a second lock in the same process is refused too
}

// Whatever is done to the folder's entries while a writer runs, a second
// writer stays out: the lock is on the folder, not on a file in it.
TEST(BooksLockTest, NothingDoneInTheFolderLetsASecondWriterIn) {
  TempDir base;
  const fs::path dir = base.Path() / "books";
  fs::create_directory(dir);
  Child first([&](Child& self) {
    BooksLock lock(dir);
    self.Ready();
    self.WaitGo();
  });
  first.WaitReady();
  // What an older Tallimon's lock file would have been: removed, replaced
  // by a rename, every entry of the folder removed, the folder renamed.
  std::error_code ec;
  fs::remove(dir / ".tallimon.lock", ec);
  WriteBytes(base.Path() / "other", "1\n");
  fs::rename(base.Path() / "other", dir / ".tallimon.lock");
  ExpectBusy(dir, first.Pid());
  // The lock file itself, replaced by a rename and removed.
  WriteBytes(base.Path() / "other", "");
  fs::rename(base.Path() / "other", dir / kWriterLockName);
  ExpectBusy(dir, first.Pid());
  fs::remove(dir / kWriterLockName);
  ExpectBusy(dir, first.Pid());
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
  ExpectBusy(dir, first.Pid());
  fs::rename(dir, base.Path() / "renamed");
  ExpectBusy(base.Path() / "renamed", first.Pid());
  first.Go();
  EXPECT_EQ(first.Finish(), 0);
}

// A ".tallimon.lock" that is a link (to a file outside, or to nothing) is
// neither followed nor written by a writer or a reader; and a folder that
// holds no books is left without any file at all.
TEST(BooksLockTest, NoFileIsMadeFollowedOrCutForTheLock) {
  struct Case {
    const char* name;
    bool victimExists;
  };
  for (const Case& c : {Case{"a link to a file outside", true}, Case{"a link to nothing", false}}) {
    SCOPED_TRACE(c.name);
    TempDir base;
    const fs::path dir = base.Path() / "books";
    fs::create_directory(dir);
    if (c.victimExists) WriteBytes(base.Path() / "victim.txt", "mine, not the program's\n");
    fs::create_symlink("../victim.txt", dir / ".tallimon.lock");
    const auto before = FolderState(dir);
    {
      BooksLock lock(dir);
      ReadCommittedSet(dir, [](const fs::path&) {});
    }
    ReadCommittedSet(dir, [](const fs::path&) {});
    EXPECT_EQ(FolderState(dir), before);
    if (c.victimExists)
      EXPECT_EQ(ReadBytes(base.Path() / "victim.txt"), "mine, not the program's\n");
    else
      EXPECT_FALSE(fs::exists(fs::symlink_status(base.Path() / "victim.txt")));
  }
  {
    // A link in the lock file's own place: refused, not followed.
    TempDir base;
    const fs::path dir = base.Path() / "books";
    fs::create_directory(dir);
    WriteBytes(base.Path() / "victim.txt", "mine\n");
    fs::create_symlink("../victim.txt", dir / kWriterLockName);
    EXPECT_THROW(BooksLock lock(dir), NotAFile);
    EXPECT_EQ(ReadBytes(base.Path() / "victim.txt"), "mine\n");
    EXPECT_TRUE(fs::is_symlink(dir / kWriterLockName));
  }
  TempDir empty;
  {
    BooksLock lock(empty.Path());
    ReadCommittedSet(empty.Path(), [](const fs::path&) {});
  }
  EXPECT_TRUE(fs::is_empty(empty.Path()));
}

// Another user, who may neither write to the folder nor read a lock file
// an older Tallimon left there, is still refused as a writer, and may read.
TEST(BooksLockTest, AnotherUserWithoutWriteAccessIsRefusedAsWriterAndMayRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir base;
  const fs::path dir = base.Path() / "books";
  fs::create_directory(dir);
  fs::permissions(base.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  WriteBytes(dir / ".tallimon.lock", "1\n");
  fs::permissions(dir / ".tallimon.lock", fs::perms::owner_read | fs::perms::owner_write);
  WriteBytes(dir / "ACCTNAME.TMD", "titles\n");
  BooksLock mine(dir);
  Child other([&](Child&) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(5);
    try {
      BooksLock second(dir);
      ::_exit(2);  // let in
    } catch (const BooksBusy& busy) {
      if (busy.Holder() != ::getppid()) ::_exit(3);
    }
    std::string titles;
    ReadCommittedSet(dir, [&](const fs::path& d) { titles = ReadWholeFile(d / "ACCTNAME.TMD"); });
    if (titles != "titles\n") ::_exit(4);
  });
  EXPECT_EQ(other.Finish(), 0) << "2: let in as a second writer, 3: the holder not named, 4: could not read";
}

// A user who may only read the books takes no lock, and so cannot keep the
// owner out: not through the program (refused, holding nothing), and not
// by holding a flock on the folder itself. Beside such a flock, writers
// still keep each other out, and are named.
TEST(BooksLockTest, OnlyAProcessThatMayWriteHoldsTheWritersLock) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  TempDir base;
  const fs::path dir = base.Path() / "books";
  fs::create_directory(dir);
  fs::permissions(base.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  // Through the program: refused, and nothing taken or made.
  EXPECT_EQ(AsNobody([&] {
              try {
                BooksLock lock(dir);
                ::_exit(2);
              } catch (const FileError& error) {
                if (error.Code() != failure::kPermissionDenied) ::_exit(3);
              }
            }),
            0)
      << "2: let in, 3: another failure";
  EXPECT_TRUE(fs::is_empty(dir));
  // A flock on the folder by a process that may not write there.
  Child squatter([&](Child& self) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(5);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(6);
    self.Ready();
    self.WaitGo();
  });
  squatter.WaitReady();
  Child writer([&](Child& self) {
    try {
      BooksLock lock(dir);
      self.Ready();
      self.WaitGo();
    } catch (const BooksBusy&) {
      self.Ready();
      ::_exit(7);
    }
  });
  writer.WaitReady();
  ExpectBusy(dir, writer.Pid());
  EXPECT_EQ(BooksWriter(dir), writer.Pid());
  // The lock file is not for the squatter to open or lock.
  EXPECT_EQ(AsNobody([&] {
              if (::open((dir / kWriterLockName).c_str(), O_RDONLY) >= 0) ::_exit(2);
            }),
            0);
  // With the writer gone, the next one is let in beside the squatter.
  writer.Go();
  EXPECT_EQ(writer.Finish(), 0) << "7: kept out by the squatter";
  {
    BooksLock lock(dir);
    EXPECT_EQ(BooksWriter(dir), ::getpid());
  }
  squatter.Go();
  EXPECT_EQ(squatter.Finish(), 0);
  EXPECT_TRUE(fs::is_empty(dir));
}

// A writer killed leaves its lock file behind; the next one takes it over.
TEST(BooksLockTest, AKilledWritersLockFileIsTakenOver) {
  TempDir dir;
  Child first([&](Child& self) {
    BooksLock lock(dir.Path());
    self.Ready();
    self.WaitGo();
  });
  first.WaitReady();
  first.Kill();
  EXPECT_TRUE(fs::exists(dir.Path() / kWriterLockName));
  {
    BooksLock lock(dir.Path());
    EXPECT_EQ(BooksWriter(dir.Path()), ::getpid());
  }
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

// A writer commits the fourteen files again and again, each commit all
// "set N"; every reading sees fourteen equal files, and sees the sets move
// on while it reads.
TEST(ReadCommittedSetTest, AWriterCommittingInALoopNeverShowsAReaderHalfACommit) {
  TempDir dir;
  for (const FileImage& image : SetImages(0)) WriteBytes(dir.Path() / image.name, image.bytes);
  Child writer([&](Child& self) {
    BooksLock lock(dir.Path());
    self.Ready();
    for (int n = 1;; ++n) CommitFiles(dir.Path(), SetImages(n));
  });
  writer.WaitReady();
  const std::vector<std::string> names = SetNames();
  int mixed = 0;
  std::set<std::string> seen;
  // 300 readings at least, and on until they have seen ten sets go by (a
  // slow disk commits less often).
  for (int reading = 0; reading < 5000 && (reading < 300 || seen.size() < 10); ++reading) {
    std::vector<std::string> got;
    ReadCommittedSet(dir.Path(), [&](const fs::path& d) {
      got.clear();
      for (const std::string& name : names) {
        got.push_back(ReadWholeFile(d / name));
        std::this_thread::sleep_for(std::chrono::microseconds(100));  // a reading takes a while
      }
    });
    if (std::count(got.begin(), got.end(), got.front()) != static_cast<long>(got.size())) {
      if (++mixed == 1) ADD_FAILURE() << "a reading saw " << got.front() << " beside another set";
    }
    seen.insert(got.front());
  }
  writer.Kill();
  EXPECT_EQ(mixed, 0);
  EXPECT_GE(seen.size(), 10u) << "the writer hardly committed while the readings ran";
}

// A commit half done by a writer that runs: the record in place, JAN.TMD
// renamed, SUMMARY.TMD's temporary still to go.
void HalfCommit(const fs::path& dir) {
  WriteBytes(dir / ".JAN.TMD.7-1.tmp", "new");
  WriteBytes(dir / ".SUMMARY.TMD.7-2.tmp", "new");
  WriteBytes(dir / kCommitRecordName,
             "tallimon commit 1\n.JAN.TMD.7-1.tmp JAN.TMD\n.SUMMARY.TMD.7-2.tmp SUMMARY.TMD\nend\n");
  fs::rename(dir / ".JAN.TMD.7-1.tmp", dir / "JAN.TMD");
}

std::pair<std::string, std::string> ReadJanAndSummary(const fs::path& dir, std::chrono::milliseconds patience) {
  std::pair<std::string, std::string> got;
  ReadCommittedSet(
      dir,
      [&](const fs::path& d) {
        got = {ReadWholeFile(d / "JAN.TMD"), ReadWholeFile(d / "SUMMARY.TMD")};
      },
      patience);
  return got;
}

TEST(ReadCommittedSetTest, ACommitInFlightIsWaitedFor) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old");
  WriteBytes(dir.Path() / "SUMMARY.TMD", "old");
  Child writer([&](Child& self) {
    BooksLock lock(dir.Path());
    HalfCommit(dir.Path());
    self.Ready();
    self.WaitGo();
    fs::rename(dir.Path() / ".SUMMARY.TMD.7-2.tmp", dir.Path() / "SUMMARY.TMD");
    fs::remove(dir.Path() / kCommitRecordName);
    self.WaitGo();
  });
  writer.WaitReady();
  try {
    ReadJanAndSummary(dir.Path(), std::chrono::milliseconds(50));
    ADD_FAILURE() << "read the middle of a commit";
  } catch (const BooksBusy& busy) {
    EXPECT_EQ(busy.Holder(), writer.Pid());
    EXPECT_NE(std::string(busy.what()).find("has not finished in 1 second; another Tallimon (process " +
                                            std::to_string(writer.Pid()) + ") is making it"),
              std::string::npos)
        << busy.what();
  }
  std::thread finish([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    writer.Go();
  });
  const auto got = ReadJanAndSummary(dir.Path(), kReaderPatience);
  finish.join();
  EXPECT_EQ(got, std::make_pair(std::string("new"), std::string("new")));
  writer.Go();
  EXPECT_EQ(writer.Finish(), 0);
}

// No writer runs to finish a killed one's commit: the reader reads the set
// the record promises (or, for a record that is not whole, the files as
// they stand, as recovery would leave them) and changes nothing, neither
// in the folder nor in its private copy's place.
TEST(ReadCommittedSetTest, AKilledWritersHalfCommitIsReadAsPromisedAndLeftAsItIs) {
  struct Case {
    const char* name;
    bool janRenamed;
    bool recordWhole;
    const char* jan;
    const char* summary;
  };
  const Case cases[] = {
      {"one file renamed", true, true, "new", "new"},
      {"nothing renamed yet", false, true, "new", "new"},
      {"record cut short", false, false, "old", "old"},
  };
  TempDir books, tmp;
  const char* oldTmp = std::getenv("TMPDIR");
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMPDIR", tmp.Path().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = books.Path() / c.name;
    fs::create_directory(dir);
    WriteBytes(dir / "JAN.TMD", c.janRenamed ? "new" : "old");
    WriteBytes(dir / "SUMMARY.TMD", "old");
    if (!c.janRenamed) WriteBytes(dir / ".JAN.TMD.7-1.tmp", "new");
    WriteBytes(dir / ".SUMMARY.TMD.7-2.tmp", "new");
    WriteBytes(dir / kCommitRecordName, std::string("tallimon commit 1\n.JAN.TMD.7-1.tmp JAN.TMD\n") +
                                                   ".SUMMARY.TMD.7-2.tmp SUMMARY.TMD\n" +
                                                   (c.recordWhole ? "end\n" : ""));
    const auto before = FolderState(dir);
    EXPECT_EQ(ReadJanAndSummary(dir, kReaderPatience), std::make_pair(std::string(c.jan), std::string(c.summary)));
    EXPECT_EQ(FolderState(dir), before);
    EXPECT_TRUE(fs::is_empty(tmp.Path()));
  }
  if (oldTmp)
    ::setenv("TMPDIR", savedTmp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
}

// A failure of the read itself (a damaged or missing file) is the reader's
// answer when the books did not change under it: passed on, not retried.
TEST(ReadCommittedSetTest, AFailureOnBooksThatStoodStillIsPassedOn) {
  TempDir dir;
  WriteBytes(dir.Path() / "SUMMARY.TMD", "damaged");
  int runs = 0;
  EXPECT_THROW(ReadCommittedSet(dir.Path(),
                                [&](const fs::path& d) {
                                  ++runs;
                                  ReadWholeFile(d / "JAN.TMD");
                                }),
               FileError);
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace tallimon
