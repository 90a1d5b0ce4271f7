// Power cuts during a commit that also appends to the books' history,
// replayed: the steps of one real CommitChange are recorded, and for a cut
// after every step each state the disk may then hold is made in a folder,
// recovered as the next start recovers it, and held against the history.
// A file's unflushed bytes (and the history's appended bytes) may be lost,
// kept or torn; a folder's entries are on disk only once the folder was
// flushed, and until then any of them may be lost (stress/crash_model.h). Every state must start as the old books
// with the old history or the new books with the new history, never a mix.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "history/history_file.h"
#include "stress/crash_model.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using crash_model::Files;

// The books of a folder (the history aside) and the history's change sets.
struct Started {
  Files books;
  std::size_t changeSets = 0;
  bool agrees = false;  // the history whole and the books as it says
};

Started StartFrom(const Files& files) {
  TempDir dir;
  for (const auto& [name, bytes] : files) WriteBytes(dir.Path() / name, bytes);
  RecoverBooks(dir.Path());
  Started started;
  std::map<std::string, std::string> checks;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    const std::string name = entry.path().filename().string();
    if (name == kHistoryFileName) continue;
    started.books[name] = ReadBytes(entry.path());
    checks[name] = CheckHex(BytesCheck(started.books[name]));
  }
  const std::string bytes =
      std::filesystem::exists(dir.Path() / kHistoryFileName) ? ReadBytes(dir.Path() / kHistoryFileName) : "";
  const History history = ReadHistory(bytes);
  const HistoryVerdict verdict = VerifyHistory(history, checks);
  started.changeSets = history.sets.size();
  started.agrees = history.fault.empty() && verdict.faults.empty() && verdict.outside.empty();
  return started;
}

struct Replay {
  int states = 0;
  int mixed = 0;
};

// One CommitChange of after over before (with or without a history
// already), every cut state started from.
Replay ReplayChange(const Files& before, const Files& after) {
  std::vector<DiskStep> steps;
  Files start = before;
  std::size_t setsBefore = 0;
  {
    TempDir dir;
    for (const auto& [name, bytes] : before) WriteBytes(dir.Path() / name, bytes);
    if (before.count(kHistoryFileName)) setsBefore = ReadHistory(before.at(kHistoryFileName)).sets.size();
    std::vector<FileImage> images;
    for (const auto& [name, bytes] : after) images.push_back({name, bytes});
    WatchDiskSteps(&steps);
    CommitChange(dir.Path(), images, "Entering P/E", ChangeKind::kScreen);
    WatchDiskSteps(nullptr);
  }
  Files oldBooks = before;
  oldBooks.erase(kHistoryFileName);
  Files newBooks = oldBooks;
  for (const auto& [name, bytes] : after) newBooks[name] = bytes;
  Replay replay;
  int step = 0;
  for (const crash_model::Cut& cut : crash_model::Cuts(start, steps)) {
    ++step;
    EXPECT_LT(cut.pending.size(), 16u);
    for (std::uint64_t kept = 0; kept < (std::uint64_t{1} << cut.pending.size()); ++kept) {
      const std::vector<bool> keptChanges = crash_model::KeptBits(cut.pending.size(), kept);
      for (const auto writes : {crash_model::Writes::kLost, crash_model::Writes::kKept, crash_model::Writes::kTorn}) {
        const Started started = StartFrom(crash_model::StateOf(cut, keptChanges, writes));
        ++replay.states;
        const bool old = started.books == oldBooks && started.changeSets == setsBefore;
        const bool fresh = started.books == newBooks && started.changeSets == setsBefore + 1;
        if (!(old || fresh) || !started.agrees) {
          ++replay.mixed;
          ADD_FAILURE() << "a cut after step " << step - 1 << " (folder changes kept: " << kept << ", writes "
                        << static_cast<int>(writes) << ") starts with " << started.changeSets
                        << " change sets, the history " << (started.agrees ? "agreeing" : "not agreeing")
                        << " with the books";
        }
      }
    }
  }
  return replay;
}

std::string MonthBytes(int entries) {
  std::string bytes = std::to_string(entries) + "\r\n";
  for (int i = 1; i <= entries; ++i)
    bytes += std::to_string(i) + ",\"" + std::string(29, ' ') + "x\",\"" + std::string(30, ' ') + "\",\"      \",26," +
             std::to_string(i) + ".5\r\n";
  bytes += "0\r\n";
  for (int i = 0; i < 465; ++i) bytes += "0\r\n";
  for (int i = 0; i < 31; ++i) bytes += "\"\"\r\n";
  return bytes;
}

// A first change (the history begins) and a later one (appended to it):
// every cut starts as one whole set with its history.
TEST(HistoryCrashReplay, EveryCutKeepsTheBooksAndTheHistoryAtTheSameChange) {
  const Files books{{"JAN.TMD", MonthBytes(2)}, {"SUMMARY.TMD", "\"CO\",1,\"2026\"\r\n1\r\n"}};
  Replay first = ReplayChange(books, {{"JAN.TMD", MonthBytes(3)}, {"SUMMARY.TMD", "\"CO\",1,\"2026\"\r\n4\r\n"}});
  EXPECT_GT(first.states, 20);
  EXPECT_EQ(first.mixed, 0);

  // The same books with a history of one change set, then a second.
  Files withHistory;
  {
    TempDir dir;
    for (const auto& [name, bytes] : books) WriteBytes(dir.Path() / name, bytes);
    CommitChange(dir.Path(), {{"JAN.TMD", MonthBytes(3)}, {"SUMMARY.TMD", "\"CO\",1,\"2026\"\r\n4\r\n"}}, "Entering P/E", ChangeKind::kScreen);
    for (const char* name : {"JAN.TMD", "SUMMARY.TMD", kHistoryFileName})
      withHistory[name] = ReadBytes(dir.Path() / name);
  }
  Replay second =
      ReplayChange(withHistory, {{"JAN.TMD", MonthBytes(4)}, {"SUMMARY.TMD", "\"CO\",1,\"2026\"\r\n8\r\n"}});
  EXPECT_GT(second.states, 20);
  EXPECT_EQ(second.mixed, 0);
  // One file (a title) is committed with its change set the same way.
  Replay one = ReplayChange(withHistory, {{"JAN.TMD", MonthBytes(1)}});
  EXPECT_EQ(one.mixed, 0);
}

// The history's part costs one flush more than the commit alone.
TEST(HistoryCrashReplay, TheChangeSetCostsOneFlush) {
  auto flushes = [](bool history) {
    TempDir dir;
    WriteBytes(dir.Path() / "JAN.TMD", MonthBytes(2));
    WriteBytes(dir.Path() / "SUMMARY.TMD", "\"CO\",1,\"2026\"\r\n1\r\n");
    std::vector<DiskStep> steps;
    WatchDiskSteps(&steps);
    const std::vector<FileImage> images{{"JAN.TMD", MonthBytes(3)}, {"SUMMARY.TMD", "\"CO\",1,\"2026\"\r\n4\r\n"}};
    if (history)
      CommitChange(dir.Path(), images, "Entering P/E", ChangeKind::kScreen);
    else
      CommitFiles(dir.Path(), images);
    WatchDiskSteps(nullptr);
    int n = 0;
    for (const DiskStep& step : steps) n += step.kind == DiskStep::kSyncFile || step.kind == DiskStep::kSyncFolder;
    return n;
  };
  EXPECT_EQ(flushes(false), 5);
  EXPECT_EQ(flushes(true), 6);
}

}  // namespace
}  // namespace tallimon
