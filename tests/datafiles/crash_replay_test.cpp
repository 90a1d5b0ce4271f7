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
#include "stress/crash_model.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

using crash_model::Files;

struct Replay {
  int states = 0;
  int mixed = 0;
  int lost = 0;     // an older set than a decided commit's
  int refused = 0;  // planted links refused, the folder left as it was
  int followed = 0;  // planted links renamed in, or the file outside changed
};

// The steps of the commits made one after another over `before`. With
// sameNames each commit's temporaries are given the first one's names, in
// the steps and in its record, as two runs in a row with one process id
// (inside one container) once had them.
std::vector<DiskStep> RecordCommits(const Files& before, const std::vector<Files>& commits, bool sameNames) {
  std::vector<DiskStep> all;
  TempDir dir;
  for (const auto& [name, bytes] : before) WriteBytes(dir.Path() / name, bytes);
  std::map<std::string, std::string> firstTemps;  // file -> the first commit's temporary
  for (const Files& after : commits) {
    std::vector<DiskStep> steps;
    std::vector<FileImage> images;
    for (const auto& [name, bytes] : after) images.push_back({name, bytes});
    WatchDiskSteps(&steps);
    CommitFiles(dir.Path(), images);
    WatchDiskSteps(nullptr);
    std::map<std::string, std::string> rename;  // this commit's temporary -> the first's
    for (const DiskStep& step : steps) {
      if (step.kind != DiskStep::kRename) continue;
      if (!firstTemps.contains(step.to)) firstTemps[step.to] = step.name;
      if (sameNames && firstTemps[step.to] != step.name) rename[step.name] = firstTemps[step.to];
    }
    for (DiskStep step : steps) {
      if (rename.contains(step.name)) step.name = rename[step.name];
      if (step.name == kCommitRecordName && step.kind == DiskStep::kCreate)
        for (const auto& [mine, first] : rename)
          for (std::size_t at; (at = step.bytes.find(mine)) != std::string::npos;) step.bytes.replace(at, mine.size(), first);
      all.push_back(step);
    }
  }
  return all;
}

Files FolderFiles(const std::filesystem::path& dir) {
  Files found;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    found[entry.path().filename().string()] = entry.is_symlink() ? "-> link" : ReadBytes(entry.path());
  return found;
}

// Records the commits, then starts from every cut state (all of them, or
// `samples` drawn at random per cut when there are more). With planted,
// each state is started from once more with every temporary in it
// replaced by a link to a file outside holding the same bytes, as a books
// folder from elsewhere may come: a whole record naming one is refused
// with the folder as it was; otherwise the start is as without the links,
// and the links stay links.
Replay ReplayCommits(const Files& before, const std::vector<Files>& commits, int samples = 0, bool sameNames = false,
                     bool planted = false) {
  const std::vector<DiskStep> steps = RecordCommits(before, commits, sameNames);
  std::vector<Files> sets{before};
  for (const Files& after : commits) {
    Files whole = sets.back();
    for (const auto& [name, bytes] : after) whole[name] = bytes;
    sets.push_back(whole);
  }

  Replay replay;
  std::mt19937_64 random(7);
  TempDir outside;
  for (const DiskStep& step : steps)
    if (step.kind == DiskStep::kAppend || step.kind == DiskStep::kTruncate)
      ADD_FAILURE() << "a save without a history appended to or cut back " << step.name;  // history_crash_replay_test's
  for (const crash_model::Cut& cut : crash_model::Cuts(before, steps)) {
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
      for (const bool plant : planted ? std::vector<bool>{false, true} : std::vector<bool>{false}) {
        TempDir dir;
        const Files survivors = crash_model::StateOf(cut, crash_model::KeptBits(n, kept), crash_model::Writes::kLost);
        std::string record;
        bool linked = false;
        for (const auto& [name, bytes] : survivors) {
          if (name == kCommitRecordName) record = bytes;
          if (plant && IsTempName(name)) {
            WriteBytes(outside.Path() / name, bytes);
            std::filesystem::create_symlink(outside.Path() / name, dir.Path() / name);
            linked = true;
          } else {
            WriteBytes(dir.Path() / name, bytes);
          }
        }
        if (plant && !linked) continue;
        const Files start = FolderFiles(dir.Path());
        bool refusedHere = false;
        try {
          RecoverBooks(dir.Path());
        } catch (const UntrustedCommit&) {
          refusedHere = true;
        }
        Files found = FolderFiles(dir.Path());
        ++replay.states;
        if (plant) {
          for (const auto& [name, bytes] : survivors)
            if (IsTempName(name) && ReadBytes(outside.Path() / name) != bytes) ++replay.followed;
          bool named = false;
          for (const auto& [name, bytes] : survivors)
            if (IsTempName(name) && record.ends_with("\nend\n") && record.find(name + " ") != std::string::npos)
              named = true;
          if (refusedHere) {
            ++replay.refused;
            if (!named || found != start) ++replay.followed;
            continue;
          }
          if (named) ++replay.followed;
          std::erase_if(found, [](const auto& entry) { return entry.second == "-> link"; });
        } else if (refusedHere) {
          ++replay.mixed;
          continue;
        }
        int match = -1;
        for (int j = 0; j <= cut.begun; ++j)
          if (found == sets[static_cast<std::size_t>(j)]) match = j;
        if (match < 0) ++replay.mixed;
        if (match >= 0 && match < cut.decided) ++replay.lost;
      }
    }
  }
  return replay;
}

Replay ReplayCommit(const Files& before, const Files& after, int samples = 0) {
  return ReplayCommits(before, {after}, samples);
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

// Two saves in a row whose temporaries have the same names (two imports
// in one container, each its process's first save): the first save's
// record may still stand, its removal lost, beside the second's
// temporaries, whole or still empty. Every state starts as one of the
// three sets, never older than the last decided one.
TEST(CrashReplay, TwoSavesInARowWithTheSameNamesNeverMixOrEmptyAMonth) {
  const Files before{{"FEB.TMD", "old feb\r\n"}, {"SUMMARY.TMD", "old summary\r\n"}};
  const std::vector<Files> saves{{{"FEB.TMD", "first feb\r\n"}, {"SUMMARY.TMD", "first summary\r\n"}},
                                 {{"FEB.TMD", "second feb\r\n"}, {"SUMMARY.TMD", "second summary\r\n"}}};
  for (const bool sameNames : {true, false}) {
    SCOPED_TRACE(sameNames ? "the same names" : "names of their own");
    const Replay replay = ReplayCommits(before, saves, 0, sameNames);
    EXPECT_GT(replay.states, 100);
    EXPECT_EQ(replay.mixed, 0);
    EXPECT_EQ(replay.lost, 0);
  }
}

// A record planted beside links in its temporaries' places, at every cut
// of a save: never is a link renamed in or what it points to changed; a
// whole record naming one is refused with the folder as it was.
TEST(CrashReplay, LinksInTheTemporariesPlacesAreRefusedAtEveryCut) {
  const Files before{{"JAN.TMD", "old jan\r\n"}, {"SUMMARY.TMD", "old summary\r\n"}};
  const Replay replay = ReplayCommits(before, {{{"JAN.TMD", "new jan\r\n"}, {"SUMMARY.TMD", "new summary\r\n"}}},
                                      0, false, true);
  EXPECT_GT(replay.refused, 5);
  EXPECT_EQ(replay.followed, 0);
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
