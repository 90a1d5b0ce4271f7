// Watching the books on disk while a screen runs: every time the program
// waits for a key, the working month's file, the summary and the titles
// file on disk must hold exactly what the books in memory would write. So a
// change the user confirmed is on disk before the next key is read, and a
// program killed at that moment would lose nothing but the form on show.
//
// With a save fault, no file may grow past 512 bytes (every book file is
// larger), so the next save fails while writing, as on a full disk; when
// the error trap then waits for its key, the files must still be the old
// ones whole, the limit is lifted and a key given, and the retried save
// must succeed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "support/file_size_limit.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {

struct BookBytes {
  std::string month;
  std::string summary;
  std::string titles;
  bool operator==(const BookBytes&) const = default;
};

class DiskWatch {
 public:
  // Puts the books in memory on disk, so that disk and memory start equal,
  // and watches every key wait from then on.
  DiskWatch(Program& program, ScriptedTerminal& terminal, bool saveFault = false)
      : program_(program), terminal_(terminal) {
    WriteTitlesFile(program.state, program.dataDir);
    SaveMonthAndSummary(program.state, program.dataDir, program.state.WorkingMonth);
    lastOnDisk_ = OnDisk();
    if (saveFault) fault_.emplace(512);
    program.afterSave = [this] { ++saves; };
    terminal.onKeyWait = [this] { Check(); };
  }
  ~DiskWatch() {
    terminal_.onKeyWait = nullptr;
    program_.afterSave = nullptr;
  }
  DiskWatch(const DiskWatch&) = delete;
  DiskWatch& operator=(const DiskWatch&) = delete;

  BookBytes OnDisk() const {
    const std::filesystem::path& dir = program_.dataDir;
    return {ReadBytes(dir / MonthFileName(program_.state.WorkingMonth)), ReadBytes(dir / kSummaryFileName),
            ReadBytes(dir / kTitlesFileName)};
  }
  BookBytes InMemory() const {
    const LedgerState& s = program_.state;
    return {MonthFileBytes(s), SummaryFileBytes(s), TitlesFileBytes(s)};
  }

  int waits = 0;       // key waits checked
  int mismatches = 0;  // key waits at which disk and memory differed
  int trapWaits = 0;   // key waits of the error trap
  int saves = 0;       // saves of the month and the summary that succeeded
  std::string firstMismatch;

 private:
  void Check() {
    const std::string row25 = program_.screen.RowText(25);
    if (row25.substr(44, 24) == "Hit any key to continue.") {
      ++trapWaits;
      // The failed save left the old files whole.
      if (OnDisk() != lastOnDisk_) {
        ++mismatches;
        if (firstMismatch.empty()) firstMismatch = "the failed save changed the files";
      }
      if (fault_) fault_->Lift();
      terminal_.queue.push_front(" ");
      return;
    }
    ++waits;
    const BookBytes disk = OnDisk();
    const BookBytes memory = InMemory();
    if (disk != memory) {
      ++mismatches;
      if (firstMismatch.empty()) {
        firstMismatch = "at key wait " + std::to_string(waits) + ":" + (disk.month != memory.month ? " month" : "") +
                        (disk.summary != memory.summary ? " summary" : "") +
                        (disk.titles != memory.titles ? " titles" : "");
      }
    }
    lastOnDisk_ = disk;
  }

  Program& program_;
  ScriptedTerminal& terminal_;
  std::optional<FileSizeLimit> fault_;
  BookBytes lastOnDisk_;
};

// The books as JAN.TMD and the summary on disk hold them (a year from JAN).
inline LedgerState JanuaryOnDisk(const std::filesystem::path& dir) {
  LedgerState disk;
  disk.StartMonth = 1;
  BuildMonthNames(disk);
  ReadMonthFileNamed(disk, dir, "JAN");
  ReadSummaryFile(disk, dir);
  return disk;
}

}  // namespace tallimon::testing
