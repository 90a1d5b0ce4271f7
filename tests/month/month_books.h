// Small books for the working-month tests: titles, a fiscal year from JUL
// and twelve empty month files, written into the test's own folder; and a
// hook that lets a failing save succeed once the error trap asks for a key.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {

inline std::string Cut(const std::string& row, int col, int width) {
  return row.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

// Titles "Expense n" / "Income n" in the state, StartMonth 7, month names
// built, and every month file written empty. No summary file is written, so
// a test can see whether one appears.
inline void WriteEmptyMonths(TestProgram& t, int startMonth = 7) {
  LedgerState& s = t.state;
  for (int a = 1; a <= kPEAccounts; ++a) s.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
  for (int a = 1; a <= kSIAccounts; ++a) s.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  s.CompanyName = PadTo("Bramble Books", kCompanyWidth);
  s.CurrentYear = "2026";
  s.StartMonth = startMonth;
  BuildMonthNames(s);
  LedgerState empty;
  for (int m = 1; m <= 12; ++m) WriteMonthFile(empty, t.dir.Path(), s.MonthNames(m));
}

// Makes the next saves of the file fail: a folder stands at each of the
// temporary names its next saves would take, so that creating one fails
// (a fault of the books folder, reported and retried: a retry takes a fresh
// name). When the error trap then waits for its key, the folders are
// removed, a key is queued and the retried save can succeed. Counts how
// many times the trap asked.
class FailFirstSave {
 public:
  FailFirstSave(TestProgram& t, const std::string& file) : t_(t) {
    // Each save counts its temporary names on from the one taken here, with
    // the random part held fixed while this lasts.
    const std::string fixed = "0123456789abcdef";
    FixTempNameRandomPart(fixed);
    const std::string probe = TempFileFor(t.dir.Path() / file).filename().string();
    const std::string counted = probe.substr(0, probe.size() - fixed.size() - 5);  // ".NAME.<pid>-<n>"
    const std::string stem = counted.substr(0, counted.rfind('-') + 1);         // ".NAME.<pid>-"
    const int next = std::stoi(counted.substr(stem.size())) + 1;
    for (int n = next; n < next + 64; ++n) {
      folders_.push_back(t.dir.Path() / (stem + std::to_string(n) + "-" + fixed + ".tmp"));
      std::filesystem::create_directory(folders_.back());
    }
    t.terminal.onKeyWait = [this] {
      if (Cut(t_.screen.RowText(25), 45, 24) != "Hit any key to continue.") return;
      ++trapWaits;
      screenAtTrap = t_.screen.PageCells(t_.screen.VisiblePage());
      if (onTrap) onTrap();
      for (const auto& folder : folders_) std::filesystem::remove(folder);
      t_.terminal.queue.push_front(" ");
    };
  }
  ~FailFirstSave() { FixTempNameRandomPart(""); }
  FailFirstSave(const FailFirstSave&) = delete;
  FailFirstSave& operator=(const FailFirstSave&) = delete;
  int trapWaits = 0;
  Page screenAtTrap{};
  std::function<void()> onTrap;

  std::string RowAtTrap(int row) const {
    std::string text;
    for (const Cell& cell : screenAtTrap[static_cast<std::size_t>(row - 1)]) text.push_back(static_cast<char>(cell.ch));
    return text;
  }

 private:
  TestProgram& t_;
  std::vector<std::filesystem::path> folders_;
};

}  // namespace tallimon::testing
