// Power cuts during a commit, replayed: the steps of one real commit are
// recorded, and for a cut after every step each state the disk may then
// hold is made in a folder and started from. A file's bytes are on disk
// only once it was flushed; a folder's entries (new names, renames,
// removals) only once the folder was flushed, and until then any of them
// may be lost, in any combination. Every such state must start as the old
// set of files or the new one, and once the commit was decided (its first
// folder flush) as the new one.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using Files = std::map<std::string, std::string>;

// The disk as the model sees it: names to file numbers, and each file's
// bytes as written and as flushed.
struct Disk {
  std::map<std::string, int> names;
  std::map<int, std::string> written;
  std::map<int, std::string> flushed;
};

// One folder step not yet flushed, to be kept or lost at a cut.
struct FolderChange {
  enum Kind { kAdd, kRename, kRemove } kind;
  std::string name;
  std::string to;
  int file = 0;
};

struct CutState {
  Disk disk;                           // with every folder change made
  std::map<std::string, int> durable;  // the names as last flushed
  std::vector<FolderChange> pending;   // changes since the last flush
  bool decided = false;                // a folder flush after the record
};

// The states of a cut after each step: steps[0..k) done.
std::vector<CutState> Cuts(const Files& before, const std::vector<DiskStep>& steps) {
  CutState s;
  int next = 1;
  for (const auto& [name, bytes] : before) {
    s.disk.names[name] = next;
    s.disk.written[next] = s.disk.flushed[next] = bytes;
    ++next;
  }
  s.durable = s.disk.names;
  bool recordIn = false;
  std::vector<CutState> cuts{s};
  for (const DiskStep& step : steps) {
    switch (step.kind) {
      case DiskStep::kCreate:
        s.disk.names[step.name] = next;
        s.disk.written[next] = step.bytes;
        s.disk.flushed[next] = "";
        s.pending.push_back({FolderChange::kAdd, step.name, "", next});
        if (step.name == kCommitRecordName) recordIn = true;
        ++next;
        break;
      case DiskStep::kSyncFile: {
        const int file = s.disk.names.at(step.name);
        s.disk.flushed[file] = s.disk.written[file];
        break;
      }
      case DiskStep::kRename: {
        const int file = s.disk.names.at(step.name);
        s.disk.names.erase(step.name);
        s.disk.names[step.to] = file;
        s.pending.push_back({FolderChange::kRename, step.name, step.to, file});
        break;
      }
      case DiskStep::kRemove:
        if (s.disk.names.erase(step.name) > 0) s.pending.push_back({FolderChange::kRemove, step.name, "", 0});
        break;
      case DiskStep::kSyncFolder:
        s.durable = s.disk.names;
        s.pending.clear();
        if (recordIn) s.decided = true;
        break;
    }
    cuts.push_back(s);
  }
  return cuts;
}

// The folder after a cut that kept the pending changes whose bits are set.
Files Survivors(const CutState& cut, std::uint64_t kept) {
  std::map<std::string, int> names = cut.durable;
  for (std::size_t i = 0; i < cut.pending.size(); ++i) {
    if ((kept >> i & 1) == 0) continue;
    const FolderChange& c = cut.pending[i];
    if (c.kind == FolderChange::kAdd) names[c.name] = c.file;
    if (c.kind == FolderChange::kRename) {
      names.erase(c.name);
      names[c.to] = c.file;
    }
    if (c.kind == FolderChange::kRemove) names.erase(c.name);
  }
  Files files;
  for (const auto& [name, file] : names) files[name] = cut.disk.flushed.at(file);
  return files;
}

struct Replay {
  int states = 0;
  int mixed = 0;
  int lost = 0;  // the old set after the commit was decided
};

// Records one commit of `after` over `before`, then starts from every cut
// state (all of them, or `samples` drawn at random per cut when there are
// more).
Replay ReplayCommit(const Files& before, const Files& after, int samples = 0) {
  std::vector<DiskStep> steps;
  {
    TempDir dir;
    for (const auto& [name, bytes] : before) WriteBytes(dir.Path() / name, bytes);
    std::vector<FileImage> images;
    for (const auto& [name, bytes] : after) images.push_back({name, bytes});
    WatchDiskSteps(&steps);
    CommitFiles(dir.Path(), images);
    WatchDiskSteps(nullptr);
  }
  Files whole = before;
  for (const auto& [name, bytes] : after) whole[name] = bytes;

  Replay replay;
  std::mt19937_64 random(7);
  for (const CutState& cut : Cuts(before, steps)) {
    const std::size_t n = cut.pending.size();
    std::vector<std::uint64_t> subsets;
    if (samples == 0 || n <= 6) {
      for (std::uint64_t kept = 0; kept < (std::uint64_t{1} << n); ++kept) subsets.push_back(kept);
    } else {
      for (int i = 0; i < samples; ++i) subsets.push_back(random() & ((std::uint64_t{1} << n) - 1));
      subsets.push_back(0);
      subsets.push_back((std::uint64_t{1} << n) - 1);
    }
    for (const std::uint64_t kept : subsets) {
      TempDir dir;
      for (const auto& [name, bytes] : Survivors(cut, kept)) WriteBytes(dir.Path() / name, bytes);
      RecoverBooks(dir.Path());
      Files found;
      for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        found[entry.path().filename().string()] = ReadBytes(entry.path());
      ++replay.states;
      if (found != before && found != whole) ++replay.mixed;
      if (cut.decided && found != whole) ++replay.lost;
    }
  }
  return replay;
}

TEST(CrashReplay, EveryCutOfAConfirmedSaveStartsAsTheOldFilesOrTheNew) {
  const Files before{{"JAN.TMD", "old jan\r\n"}, {"SUMMARY.TMD", "old summary\r\n"}};
  const Replay replay = ReplayCommit(before, {{"JAN.TMD", "new jan\r\n"}, {"SUMMARY.TMD", "new summary\r\n"}});
  EXPECT_GT(replay.states, 20);
  EXPECT_EQ(replay.mixed, 0);
  EXPECT_EQ(replay.lost, 0);
}

// A save that leaves one file as it was (a month saved again unchanged):
// its temporary lost at a cut is no loss, as the file already holds it.
TEST(CrashReplay, AFileSavedUnchangedCountsAsInPlace) {
  const Files before{{"JAN.TMD", "same jan\r\n"}, {"SUMMARY.TMD", "old summary\r\n"}};
  const Replay replay = ReplayCommit(before, {{"JAN.TMD", "same jan\r\n"}, {"SUMMARY.TMD", "new summary\r\n"}});
  EXPECT_EQ(replay.mixed, 0);
  EXPECT_EQ(replay.lost, 0);
}

TEST(CrashReplay, EveryCutOfANewYearsThirteenFilesStartsAsOneYear) {
  Files before{{"ACCTNAME.TMD", "titles\r\n"}, {"SUMMARY.TMD", "old summary\r\n"}};
  Files after{{"SUMMARY.TMD", "new summary\r\n"}};
  for (const char* month : {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"}) {
    before[std::string(month) + ".TMD"] = std::string("old ") + month + "\r\n";
    after[std::string(month) + ".TMD"] = "empty\r\n";
  }
  const Replay replay = ReplayCommit(before, after, 24);
  EXPECT_EQ(replay.mixed, 0);
  EXPECT_EQ(replay.lost, 0);
}

// The order the guarantee rests on, as steps: every temporary is flushed
// before the record is written, and the folder is flushed after the record
// and before the first rename.
TEST(CrashReplay, TheFolderIsFlushedBetweenTheTemporariesAndTheRenames) {
  TempDir dir;
  WriteBytes(dir.Path() / "JAN.TMD", "old");
  WriteBytes(dir.Path() / "SUMMARY.TMD", "old");
  std::vector<DiskStep> steps;
  WatchDiskSteps(&steps);
  CommitFiles(dir.Path(), {{"JAN.TMD", "new"}, {"SUMMARY.TMD", "new"}});
  WatchDiskSteps(nullptr);
  std::string kinds;
  for (const DiskStep& step : steps) kinds += "CFDRX"[step.kind];
  // Create+flush each temporary, create+flush the record, flush the folder,
  // two renames, flush the folder, remove the record.
  EXPECT_EQ(kinds, "CFCFCFDRRDX");
  EXPECT_EQ(steps[4].name, kCommitRecordName);
}

}  // namespace
}  // namespace tallimon
