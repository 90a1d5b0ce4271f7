// Commits of several files, their recovery after a kill at each point of a
// commit, and the one-program-per-folder lock.
#include "datafiles/books_store.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/file_io.h"
#include "shell/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::vector<std::string> FolderNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CommitFilesTest, ReplacesEveryFileAndLeavesNothingElseBehind) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old jan");
  WriteBytes(dir.Path() / "SUMMARY.TMD", "old summary");
  CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"SUMMARY.TMD", "new summary"}, {"FEB.TMD", "new feb"}});
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "new jan");
  EXPECT_EQ(ReadBytes(dir.Path() / "SUMMARY.TMD"), "new summary");
  EXPECT_EQ(ReadBytes(dir.Path() / "FEB.TMD"), "new feb");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"FEB.TMD", "JAN.TMD", "SUMMARY.TMD"}));
}

TEST(CommitFilesTest, SomethingNotAFileInAFilesPlaceChangesNothing) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old jan");
  std::filesystem::create_directory(dir.Path() / "SUMMARY.TMD");
  EXPECT_THROW(CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"SUMMARY.TMD", "new"}}), FileError);
  std::filesystem::create_symlink("JAN.TMD", dir.Path() / "FEB.TMD");
  EXPECT_THROW(CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"FEB.TMD", "new"}}), NotAFile);
  std::filesystem::remove(dir.Path() / "FEB.TMD");
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"JAN.TMD", "SUMMARY.TMD"}));
}

TEST(CommitFilesTest, AFailureBeforeTheRecordChangesNothing) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old jan");
  WriteBytes(dir.Path() / "SUMMARY.TMD", "old summary");
  EXPECT_THROW(CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"gone/SUMMARY.TMD", "new"}}), FileError);
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"JAN.TMD", "SUMMARY.TMD"}));
}

TEST(CommitFilesTest, AFailingRecordLeavesNoTemporaryOfItsOwn) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old jan");
  WriteBytes(dir.Path() / "SUMMARY.TMD", "old summary");
  // The record cannot be written: a folder holds its name.
  std::filesystem::create_directory(dir.Path() / kCommitRecordName);
  WriteBytes(dir.Path() / kCommitRecordName / "x", "x");
  EXPECT_THROW(CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"SUMMARY.TMD", "new"}}), FileError);
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{".tallimon-commit", "JAN.TMD", "SUMMARY.TMD"}));
}

TEST(RecoverBooksTest, DropsAHalfMadeCopyOfLastYear) {
  TempDir dir;
  std::filesystem::create_directory(dir.Path() / kKeepStagingName);
  WriteBytes(dir.Path() / kKeepStagingName / "JAN.TMD", "half");
  WriteBytes(dir.Path() / ".tallimon-commit.9-4.tmp", "tallimon commit 1\n");
  RecoverBooks(dir.Path());
  EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// The states a kill can leave, laid out by hand: temporaries written, the
// record whole or not, some files already renamed.
TEST(RecoverBooksTest, FinishesAWholeRecordAndDropsEverythingElse) {
  struct Case {
    const char* name;
    bool record;         // the record is in place
    bool recordWhole;    // it ends with its "end" line
    bool janRenamed;     // the kill came after the first rename
    const char* janAfter;
    const char* summaryAfter;
  };
  const Case cases[] = {
      {"killed before the record", false, false, false, "old jan", "old summary"},
      {"record cut short", true, false, false, "old jan", "old summary"},
      {"record whole, nothing renamed", true, true, false, "new jan", "new summary"},
      {"record whole, one renamed", true, true, true, "new jan", "new summary"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteBytes(dir.Path() / "JAN.TMD", c.janRenamed ? "new jan" : "old jan");
    WriteBytes(dir.Path() / "SUMMARY.TMD", "old summary");
    if (!c.janRenamed) WriteBytes(dir.Path() / ".JAN.TMD.7-1.tmp", "new jan");
    WriteBytes(dir.Path() / ".SUMMARY.TMD.7-2.tmp", "new summary");
    std::string record = "tallimon commit 1\n.JAN.TMD.7-1.tmp JAN.TMD\n.SUMMARY.TMD.7-2.tmp SUMMARY.TMD\n";
    if (c.recordWhole) record += "end\n";
    if (c.record) WriteBytes(dir.Path() / kCommitRecordName, record);
    RecoverBooks(dir.Path());
    EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), c.janAfter);
    EXPECT_EQ(ReadBytes(dir.Path() / "SUMMARY.TMD"), c.summaryAfter);
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"JAN.TMD", "SUMMARY.TMD"}));
  }
}

TEST(RecoverBooksTest, ARecordNamingPathsOrNonTemporariesIsIgnored) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old jan");
  WriteBytes(dir.Path() / "notes.txt", "mine");
  WriteBytes(dir.Path() / kCommitRecordName, "tallimon commit 1\nnotes.txt JAN.TMD\n../x JAN.TMD\nend\n");
  RecoverBooks(dir.Path());
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
  EXPECT_EQ(ReadBytes(dir.Path() / "notes.txt"), "mine");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / kCommitRecordName));
}

// Another process holds the lock: a child takes it and waits on a pipe.
TEST(BooksLockTest, ASecondHolderIsRefusedWithTheFirstOnesProcessId) {
  TempDir dir;
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    {
      BooksLock lock(dir.Path());
      char c = 'x';
      if (::write(ready[1], &c, 1) != 1) ::_exit(3);
      if (::read(release[0], &c, 1) != 1) ::_exit(4);
    }
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  try {
    BooksLock second(dir.Path());
    ADD_FAILURE() << "a second lock was granted";
  } catch (const BooksBusy& busy) {
    EXPECT_EQ(busy.Holder(), child);
    EXPECT_NE(std::string(busy.what()).find(std::to_string(child)), std::string::npos) << busy.what();
  }
  ASSERT_EQ(::write(release[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Once the holder has ended, the folder is free again.
  BooksLock again(dir.Path());
  EXPECT_EQ(std::stol(ReadBytes(dir.Path() / kLockFileName)), static_cast<long>(::getpid()));
}

// The holder's number is written over the last one's: whatever stood in
// the lock file before (longer, shorter, nothing), it then holds exactly
// this process's number and a line end.
TEST(BooksLockTest, TheLockFileHoldsOnlyTheHoldersNumber) {
  const std::string mine = std::to_string(::getpid()) + "\n";
  for (const std::string& before : {std::string(), std::string("12345678901234567890\n"), std::string("7\n"), mine}) {
    TempDir dir;
    if (!before.empty()) WriteBytes(dir.Path() / kLockFileName, before);
    BooksLock lock(dir.Path());
    EXPECT_EQ(ReadBytes(dir.Path() / kLockFileName), mine) << "before: " << before;
  }
}

TEST(BooksLockTest, AReadOnlyFolderWithoutALockFileNeedsNone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_NO_THROW(BooksLock lock(dir.Path()));
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace tallimon
