// Small books for the working-month tests: titles, a fiscal year from JUL
// and twelve empty month files, written into the test's own folder; and a
// hook that lets a failing save succeed once the error trap asks for a key.
#pragma once

#include <filesystem>
#include <string>

#include "datafiles/company_files.h"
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

// Puts a directory where the file will be written so that the save fails;
// when the error trap then waits for its key, the directory is removed, a
// key is queued and the retried save can succeed. Returns how many times
// the trap asked.
class FailFirstSave {
 public:
  FailFirstSave(TestProgram& t, const std::string& file) : t_(t), path_(t.dir.Path() / file) {
    std::filesystem::create_directory(path_);
    t.terminal.onKeyWait = [this] {
      if (Cut(t_.screen.RowText(25), 45, 24) != "Hit any key to continue.") return;
      ++trapWaits;
      screenAtTrap = t_.screen.PageCells(t_.screen.VisiblePage());
      if (onTrap) onTrap();
      std::filesystem::remove_all(path_);
      t_.terminal.queue.push_front(" ");
    };
  }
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
  std::filesystem::path path_;
};

}  // namespace tallimon::testing
