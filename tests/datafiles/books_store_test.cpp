// Commits of several files and their recovery after a kill at each point of
// a commit.
#include "datafiles/books_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/books_lock.h"
#include "datafiles/file_io.h"
#include "books/errors.h"
#include "history/history_file.h"
#include "support/file_size_limit.h"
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
  // A folder in a file's place, or in the record's, would fail the rename
  // at every retry; a link would be replaced. Each is refused, named.
  std::filesystem::create_directory(dir.Path() / "SUMMARY.TMD");
  try {
    CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"SUMMARY.TMD", "new"}});
    ADD_FAILURE() << "a folder was not refused";
  } catch (const NotAFile& refused) {
    EXPECT_EQ(std::string(refused.what()).rfind("SUMMARY.TMD is a folder, not a data file.", 0), 0u)
        << refused.what();
  }
  std::filesystem::create_symlink("JAN.TMD", dir.Path() / "FEB.TMD");
  EXPECT_THROW(CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"FEB.TMD", "new"}}), NotAFile);
  std::filesystem::remove(dir.Path() / "FEB.TMD");
  std::filesystem::create_directory(dir.Path() / kCommitRecordName);
  EXPECT_THROW(CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"FEB.TMD", "new"}}), NotAFile);
  std::filesystem::remove(dir.Path() / kCommitRecordName);
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"JAN.TMD", "SUMMARY.TMD"}));
}

// A folder left where a decided commit's file goes is met when the next
// start carries the commit out: refused before any rename, so the commit
// is finished whole once the folder is gone.
TEST(RecoverBooksTest, AFolderInARecordedFilesPlaceIsRefusedBeforeAnyRename) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old jan");
  std::vector<DiskStep> steps;
  WatchDiskSteps(&steps);
  CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"SUMMARY.TMD", "new summary"}});
  WatchDiskSteps(nullptr);
  // Put back the folder as the commit had it once decided: the record and
  // both temporaries, nothing renamed; and a folder at SUMMARY.TMD.
  std::string record;
  std::vector<std::pair<std::string, std::string>> temps;
  for (const DiskStep& step : steps) {
    if (step.kind == DiskStep::kCreate && step.name == kCommitRecordName) record = step.bytes;
    if (step.kind == DiskStep::kCreate && step.name != kCommitRecordName) temps.emplace_back(step.name, step.bytes);
  }
  ASSERT_EQ(temps.size(), 2u);
  WriteBytes(dir.Path() / "JAN.TMD", "old jan");
  std::filesystem::remove(dir.Path() / "SUMMARY.TMD");
  for (const auto& [name, bytes] : temps) WriteBytes(dir.Path() / name, bytes);
  WriteBytes(dir.Path() / kCommitRecordName, record);
  std::filesystem::create_directory(dir.Path() / "SUMMARY.TMD");
  const auto before = FolderNames(dir.Path());
  EXPECT_THROW(RecoverBooks(dir.Path()), NotAFile);
  EXPECT_EQ(FolderNames(dir.Path()), before);
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
  std::filesystem::remove(dir.Path() / "SUMMARY.TMD");
  RecoverBooks(dir.Path());
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "new jan");
  EXPECT_EQ(ReadBytes(dir.Path() / "SUMMARY.TMD"), "new summary");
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
  // The temporaries are a few bytes, the record over a hundred: with files
  // held to 64 bytes the disk fills while the record is written.
  testing::FileSizeLimit full(64);
  try {
    CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"SUMMARY.TMD", "new"}});
    ADD_FAILURE() << "the record was written";
  } catch (const FileError& error) {
    EXPECT_EQ(error.Code(), failure::kDiskFull);
  }
  full.Lift();
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"JAN.TMD", "SUMMARY.TMD"}));
  // The same commit, tried again once there is room, goes through.
  CommitFiles(dir.Path(), {{"JAN.TMD", "new jan"}, {"SUMMARY.TMD", "new"}});
  EXPECT_EQ(ReadBytes(dir.Path() / "SUMMARY.TMD"), "new");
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

// A change told in the history, with something other than a file in a
// book file's place or the history's: refused naming it before anything is
// written, what stands there left as it was (a link's file untouched).
TEST(CommitChangeTest, SomethingNotAFileInAFilesOrTheHistorysPlaceChangesNothing) {
  enum Kind { kFolder, kPipe, kLink };
  struct Case {
    const char* file;
    Kind kind;
    const char* words;
  };
  const Case cases[] = {
      {"HISTORY.TXT", kFolder, "HISTORY.TXT is a folder"},
      {"HISTORY.TXT", kPipe, "HISTORY.TXT is a pipe"},
      {"HISTORY.TXT", kLink, "HISTORY.TXT is a symbolic link"},
      {"JAN.TMD", kPipe, "JAN.TMD is a pipe"},
      {"JAN.TMD", kLink, "JAN.TMD is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    TempDir dir;
    TempDir elsewhere;
    WriteBytes(dir.Path() / "JAN.TMD", "old jan\r\n");
    WriteBytes(dir.Path() / "SUMMARY.TMD", "old summary\r\n");
    const std::filesystem::path target = dir.Path() / c.file;
    std::filesystem::remove(target);
    WriteBytes(elsewhere.Path() / "kept", "kept\r\n");
    if (c.kind == kFolder) std::filesystem::create_directory(target);
    if (c.kind == kPipe) {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    }
    if (c.kind == kLink) std::filesystem::create_symlink(elsewhere.Path() / "kept", target);
    const std::vector<std::string> before = FolderNames(dir.Path());
    try {
      CommitChange(dir.Path(), {{"JAN.TMD", "new jan\r\n"}, {"SUMMARY.TMD", "new summary\r\n"}}, "P/E menu",
                   ChangeKind::kScreen);
      ADD_FAILURE() << "the change was made";
    } catch (const NotAFile& refused) {
      EXPECT_EQ(std::string(refused.what()).rfind(c.words, 0), 0u) << refused.what();
    }
    EXPECT_EQ(FolderNames(dir.Path()), before);
    EXPECT_EQ(ReadBytes(dir.Path() / "SUMMARY.TMD"), "old summary\r\n");
    EXPECT_EQ(ReadBytes(elsewhere.Path() / "kept"), "kept\r\n");
  }
}

// A record left by a save of an earlier version is carried out by the
// checks of its own form: FNV-1a a byte at a time in the second, the
// history's check in the third. A record whose checks are of the other
// form promises bytes no file holds: the old files stand and the change
// set it promised is cut off.
TEST(RecoverBooksTest, EachFormOfRecordIsHeldToItsOwnChecks) {
  auto byteAtATime = [](std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    return CheckHex(hash);
  };
  auto historyCheck = [](std::string_view bytes) { return CheckHex(BytesCheck(bytes)); };
  struct Case {
    const char* header;
    std::function<std::string(std::string_view)> check;
    bool carriedOut;
  };
  const Case cases[] = {
      {"tallimon commit 2", byteAtATime, true},
      {"tallimon commit 3", historyCheck, true},
      {"tallimon commit 2", historyCheck, false},
      {"tallimon commit 3", byteAtATime, false},
  };
  const std::string newJan = "new jan, long enough for whole words", added = "change 2 ...\n\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + (c.carriedOut ? ", its own checks" : ", the other form's checks"));
    TempDir dir;
    WriteBytes(dir.Path() / "JAN.TMD", "old jan");
    WriteBytes(dir.Path() / ".JAN.TMD.7-1-0123456789abcdef.tmp", newJan);
    WriteBytes(dir.Path() / kHistoryFileName, "old\n" + added);
    WriteBytes(dir.Path() / kCommitRecordName,
               std::string(c.header) + "\n.JAN.TMD.7-1-0123456789abcdef.tmp JAN.TMD " +
                   std::to_string(newJan.size()) + " " + c.check(newJan) + "\nhistory HISTORY.TXT 4 " +
                   std::to_string(4 + added.size()) + " " + c.check(added) + "\nend\n");
    RecoverBooks(dir.Path());
    EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), c.carriedOut ? newJan : "old jan");
    EXPECT_EQ(ReadBytes(dir.Path() / kHistoryFileName), c.carriedOut ? "old\n" + added : "old\n");
    EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"HISTORY.TXT", "JAN.TMD"}));
  }
}

// A record with a line no save writes is no record: each of these beside a
// good line leaves every file as it was.
TEST(RecoverBooksTest, ARecordNamingPathsOrNonTemporariesIsIgnored) {
  const char* const lines[] = {
      "notes.txt JAN.TMD",                          // not a temporary
      "../x JAN.TMD",                               // a path
      ".tallimon-commit.7-1.tmp .tallimon-commit",  // over the record itself
      ".SUMMARY.TMD.7-2.tmp JAN.TMD",               // another file's temporary
      ".JAN\x1b[2J.TMD.7-3.tmp JAN\x1b[2J.TMD",      // a control character
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    TempDir dir;
    WriteBytes(dir.Path() / "JAN.TMD", "old jan");
    WriteBytes(dir.Path() / "notes.txt", "mine");
    WriteBytes(dir.Path() / ".SUMMARY.TMD.7-2.tmp", "new jan");
    WriteBytes(dir.Path() / ".JAN.TMD.7-9.tmp", "new jan");
    WriteBytes(dir.Path() / kCommitRecordName,
               std::string("tallimon commit 1\n") + line + "\n.JAN.TMD.7-9.tmp JAN.TMD\nend\n");
    RecoverBooks(dir.Path());
    EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), "old jan");
    EXPECT_EQ(ReadBytes(dir.Path() / "notes.txt"), "mine");
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / kCommitRecordName));
  }
}

// A books folder from elsewhere with a record whose "temporary" is no file
// a save made, while the file it names already holds the bytes the record
// promises: nothing is renamed, removed or followed, by the writer's start
// or a reader, and the message says what stands there.
TEST(RecoverBooksTest, ARecordWhoseTemporaryIsNotAPlainFileIsRefusedChangingNothing) {
  struct Case {
    const char* name;
    const char* header;
    const char* found;  // what the message says stands there
  };
  const Case cases[] = {
      {"a link", "tallimon commit 2", "is a symbolic link, not a file the program wrote"},
      {"a link, first form", "tallimon commit 1", "is a symbolic link, not a file the program wrote"},
      {"a folder", "tallimon commit 2", "is a folder, not a file the program wrote"},
      {"a pipe", "tallimon commit 2", "is a pipe, not a file the program wrote"},
      {"a hard link", "tallimon commit 2", "is a file with another name (a hard link), not a file the program wrote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir base;
    const std::filesystem::path dir = base.Path() / "books";
    std::filesystem::create_directory(dir);
    WriteBytes(base.Path() / "victim.txt", "mine\n");
    WriteBytes(dir / "SUMMARY.TMD", "summary\r\n");
    WriteBytes(dir / "JAN.TMD", "jan\r\n");
    const std::string temp = ".SUMMARY.TMD.7-1.tmp";
    const std::string kind = c.name;
    if (kind.starts_with("a link")) std::filesystem::create_symlink("../victim.txt", dir / temp);
    if (kind == "a folder") std::filesystem::create_directory(dir / temp);
    if (kind == "a pipe") {
      ASSERT_EQ(::mkfifo((dir / temp).c_str(), 0600), 0);
    }
    if (kind == "a hard link") std::filesystem::create_hard_link(base.Path() / "victim.txt", dir / temp);
    const std::string header = c.header;
    WriteBytes(dir / kCommitRecordName, header + "\n" + temp + " SUMMARY.TMD\nend\n");
    if (header.ends_with("2")) {
      // The check of the current SUMMARY.TMD, as a planted record gives it.
      std::vector<DiskStep> steps;
      TempDir scratch;
      WriteBytes(scratch.Path() / "SUMMARY.TMD", "x");
      WatchDiskSteps(&steps);
      CommitFiles(scratch.Path(), {{"SUMMARY.TMD", "summary\r\n"}, {"JAN.TMD", "jan\r\n"}});
      WatchDiskSteps(nullptr);
      std::string check;
      for (const DiskStep& step : steps)
        if (step.kind == DiskStep::kCreate && step.name == kCommitRecordName) {
          const std::size_t at = step.bytes.find(" SUMMARY.TMD 9 ");
          ASSERT_NE(at, std::string::npos) << step.bytes;
          check = step.bytes.substr(at + 15, 16);
        }
      WriteBytes(dir / kCommitRecordName, header + "\n" + temp + " SUMMARY.TMD 9 " + check + "\nend\n");
    }
    const std::vector<std::string> before = FolderNames(dir);
    for (const bool reader : {false, true}) {
      try {
        if (reader)
          ReadCommittedSet(dir, [](const std::filesystem::path& d) { ReadWholeFile(d / "SUMMARY.TMD"); });
        else
          RecoverBooks(dir);
        ADD_FAILURE() << (reader ? "read" : "carried out");
      } catch (const UntrustedCommit& refused) {
        const std::string what = refused.what();
        EXPECT_NE(what.find("would put " + temp + " in the place of SUMMARY.TMD, but " + temp + " " + c.found),
                  std::string::npos)
            << what;
        EXPECT_NE(what.find("The program has stopped without changing anything in the books folder"),
                  std::string::npos)
            << what;
      }
      EXPECT_EQ(FolderNames(dir), before);
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir / "SUMMARY.TMD")));
      EXPECT_EQ(ReadBytes(dir / "SUMMARY.TMD"), "summary\r\n");
      EXPECT_EQ(ReadBytes(base.Path() / "victim.txt"), "mine\n");
    }
  }
}

}  // namespace
}  // namespace tallimon
