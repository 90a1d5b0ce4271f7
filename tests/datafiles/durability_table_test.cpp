// doc/durability.md tables the flushes of each save; here each save is
// made on real files and its flushes, as the program notes them, held
// against that table, so the page says what the code does.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "datafiles/new_year.h"
#include "history/history_file.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

// The table's rows: the save's key and its flushes, "temp ×14" spelled out.
std::map<std::string, std::vector<std::string>> TableRows() {
  std::ifstream in(std::string(TALLIMON_SOURCE_DIR) + "/doc/durability.md");
  std::map<std::string, std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    // Only rows whose first cell opens with a backquoted key count, which passes over the heading,
    // the rule under it and the prose. The key starts at index 3, after the bar, the space and the
    // backquote.
    if (!line.starts_with("| `")) continue;
    const std::size_t keyEnd = line.find('`', 3);
    const std::string key = line.substr(3, keyEnd - 3);
    // The search starts one before the row's closing bar, so it finds the bar that opens the last
    // cell. The row must end in its bar, with nothing after it.
    const std::size_t bar = line.rfind('|', line.size() - 2);
    std::istringstream cells(line.substr(bar + 1, line.size() - bar - 2));
    std::string cell;
    std::vector<std::string> flushes;
    while (std::getline(cells, cell, ',')) {
      std::istringstream words(cell);
      std::string word, times;
      words >> word >> times;
      // The times sign is skipped by looking for the first digit, so its encoding does not matter.
      // A cell without a count stands for one flush.
      const int n = times.empty() ? 1 : std::stoi(times.substr(times.find_first_of("0123456789")));
      for (int i = 0; i < n; ++i) flushes.push_back(word);
    }
    rows[key] = flushes;
  }
  return rows;
}

// Keeps the flushes in the order they were made and drops the other steps. A flushed file that is
// neither record, history nor temporary comes out as "? " and its name, which no word read from
// the table can equal, so it fails the comparison and shows which file it was.
std::vector<std::string> FlushesOf(const std::vector<DiskStep>& steps) {
  std::vector<std::string> flushes;
  for (const DiskStep& step : steps) {
    if (step.kind == DiskStep::kSyncFolder) flushes.push_back("folder");
    if (step.kind != DiskStep::kSyncFile) continue;
    if (step.name == kCommitRecordName)
      flushes.push_back("record");
    else if (step.name == kHistoryFileName)
      flushes.push_back("history");
    else
      flushes.push_back(IsTempName(step.name) ? "temp" : "? " + step.name);
  }
  return flushes;
}

class DurabilityTable : public ::testing::Test {
 public:
  void SetUp() override { t.CopyDemoBooks(); }
  const std::filesystem::path& Dir() const { return t.dir.Path(); }
  // Builds on the files as they are now, so a second call after a save adds to the first. The
  // amount's digits go in front of the summary's second line (9 makes a 0 into 90), and the last
  // empty quoted field that ends a line in JAN.TMD gets a text. Callers index the result: 0 is the
  // month, 1 the summary.
  std::vector<FileImage> ATypedEntry(int amount) const {
    std::string summary = ReadBytes(Dir() / kSummaryFileName);
    summary.insert(summary.find("\r\n") + 2, std::to_string(amount));
    std::string jan = ReadBytes(Dir() / "JAN.TMD");
    jan.replace(jan.rfind("\"\"\r\n"), 2, "\"typed " + std::to_string(amount) + "\"");
    return {{"JAN.TMD", jan}, {kSummaryFileName, summary}};
  }
  std::vector<std::string> Flushes(const std::function<void()>& save) {
    std::vector<DiskStep> steps;
    WatchDiskSteps(&steps);
    save();
    // The watcher holds the address of a local, so it is taken off before that goes out of scope.
    WatchDiskSteps(nullptr);
    return FlushesOf(steps);
  }
  // The steps of a change, and the folder put back as it was before it.
  std::vector<DiskStep> ChangeUndone() {
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(Dir()))
      before[entry.path().filename().string()] = ReadBytes(entry.path());
    std::vector<DiskStep> steps;
    WatchDiskSteps(&steps);
    CommitChange(Dir(), ATypedEntry(9), "P/E menu", ChangeKind::kScreen);
    WatchDiskSteps(nullptr);
    // Writes back the files that were there before, which also cuts the history to its old length.
    // The history must therefore exist already when this is called.
    for (const auto& [name, bytes] : before) WriteBytes(Dir() / name, bytes);
    return steps;
  }
  // A stop with every new file, the record and part or all of the change
  // set on disk, none of the renames.
  void StopBeforeTheRenames(const std::vector<DiskStep>& steps, bool historyWhole) {
    // The steps are replayed by hand: created files get their recorded bytes, and the history gets
    // the whole appended change set or its first half. Renames and removals are passed over, so
    // the books still hold their old contents.
    for (const DiskStep& step : steps) {
      if (step.kind == DiskStep::kCreate) WriteBytes(Dir() / step.name, step.bytes);
      if (step.kind == DiskStep::kAppend) {
        const std::string history = ReadBytes(Dir() / kHistoryFileName);
        WriteBytes(Dir() / kHistoryFileName,
                   history + (historyWhole ? step.bytes : step.bytes.substr(0, step.bytes.size() / 2)));
      }
    }
  }

  TestProgram t;
};

TEST_F(DurabilityTable, EverySaveFlushesWhatTheTableSays) {
  const auto rows = TableRows();
  std::map<std::string, std::vector<std::string>> made;
  made["one-file"] = Flushes([&] { CommitFiles(Dir(), {ATypedEntry(1)[1]}); });
  made["files"] = Flushes([&] { CommitFiles(Dir(), ATypedEntry(2)); });
  // The order matters: the first change has no history to add to, while the next one appends to
  // the history this one leaves.
  made["first-change"] = Flushes([&] { CommitChange(Dir(), ATypedEntry(3), "P/E menu", ChangeKind::kScreen); });
  made["change"] = Flushes([&] { CommitChange(Dir(), ATypedEntry(4), "P/E menu", ChangeKind::kScreen); });
  std::string jan = ReadBytes(Dir() / "JAN.TMD");
  // The check is taken before the line end is added below, so it stands for what the file held
  // before the outside change.
  const std::string held = CheckHex(BytesCheck(jan));
  WriteBytes(Dir() / "JAN.TMD", jan + "\r\n");
  made["outside"] = Flushes([&] { RecordOutsideChanges(Dir(), {{"JAN.TMD", held}}, "check --repair"); });
  WriteBytes(Dir() / "JAN.TMD", jan);

  // Worked out from the same bytes ChangeUndone is about to build on, so it is what JAN.TMD must
  // hold once the decided change is finished.
  const std::string typedJan = ATypedEntry(9)[0].bytes;
  const std::vector<DiskStep> change = ChangeUndone();
  StopBeforeTheRenames(change, false);
  made["recover-undecided"] = Flushes([&] { RecoverBooks(Dir()); });
  // The same steps serve again, which relies on the recovery above having put the history back to
  // where the change set was first appended.
  StopBeforeTheRenames(change, true);
  made["recover-decided"] = Flushes([&] { RecoverBooks(Dir()); });
  EXPECT_EQ(ReadBytes(Dir() / "JAN.TMD"), typedJan);
  const std::string history = ReadBytes(Dir() / kHistoryFileName);
  const std::vector<DiskStep> next = ChangeUndone();
  // Only the first 50 bytes of the change set reach the disk, with no record and no temporaries;
  // recovery must cut the history back to exactly what it was.
  for (const DiskStep& step : next)
    if (step.kind == DiskStep::kAppend) WriteBytes(Dir() / kHistoryFileName, history + step.bytes.substr(0, 50));
  made["recover-torn"] = Flushes([&] { RecoverBooks(Dir()); });
  EXPECT_EQ(ReadBytes(Dir() / kHistoryFileName), history);

  // The reads are watched too, so a flush made by one of them would count against the row.
  made["new-year"] = Flushes([&] {
    LedgerState state;
    ReadTitlesFile(state, Dir());
    ReadSummaryFile(state, Dir());
    BuildMonthNames(state);
    WriteNewYearFiles(FreshYear(state, "Acme", "2027"), Dir());
  });

  for (const auto& [key, flushes] : made) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(rows.count(key)) << "doc/durability.md has no row for " << key;
    EXPECT_EQ(flushes, rows.at(key));
  }
  // Each save made has its row by now, so equal sizes mean the two sets of keys are the same.
  EXPECT_EQ(rows.size(), made.size()) << "a row of doc/durability.md that no save here makes";
}

}  // namespace
}  // namespace tallimon::testing
