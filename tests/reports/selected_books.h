// Small books for the search and screen-report tests: a fiscal year from
// JAN with titles, twelve month files written into the test's own folder,
// and a helper that writes one month's entries to its file.
#pragma once

#include <string>
#include <vector>

#include "datafiles/month_files.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {

inline EntryRecord Entry(int day, const std::string& paidTo, const std::string& comment, const std::string& check,
                         int account, double amount) {
  EntryRecord e;
  e.Day = static_cast<std::int16_t>(day);
  e.PaidTo = PadTo(paidTo, kPaidToWidth);
  e.Comment = PadTo(comment, kCommentWidth);
  e.Check = PadTo(check, kCheckWidth);
  e.Account = static_cast<std::int16_t>(account);
  e.Amount = amount;
  return e;
}

inline void Fill(EntryTable& table, const std::vector<EntryRecord>& entries) {
  table = EntryTable{};
  for (const auto& e : entries) {
    table(++table.Count) = e;
    if (e.Day == kDeletedDay) ++table.Deleted;
  }
}

// The books' company part in the state and every month file empty. No
// summary file is written, so a test can tell whether a search ran.
inline void WriteSearchBooks(TestProgram& t) {
  LedgerState& s = t.state;
  s.CompanyName = "Northwind Stationers";  // exactly 20 characters
  s.CurrentYear = "2026";
  s.StartMonth = 1;
  BuildMonthNames(s);
  for (int a = 1; a <= kPEAccounts; ++a) s.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
  for (int a = 1; a <= kSIAccounts; ++a) s.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  s.PETitles(5) = "Office Expense";
  LedgerState empty;
  for (int m = 1; m <= 12; ++m) WriteMonthFile(empty, t.dir.Path(), s.MonthNames(m));
}

// Writes a month's file holding the given entries (nothing else).
inline void WriteMonth(TestProgram& t, const std::string& month, const std::vector<EntryRecord>& pe,
                       const std::vector<EntryRecord>& si = {}) {
  LedgerState scratch;
  Fill(scratch.PEEntries, pe);
  Fill(scratch.DetailedSIEntries, si);
  WriteMonthFile(scratch, t.dir.Path(), month);
}

// Makes the month the working month with these entries in memory only.
inline void SetWorkingMonth(TestProgram& t, const std::string& month, const std::vector<EntryRecord>& pe,
                            const std::vector<EntryRecord>& si = {}) {
  t.state.WorkingMonth = month;
  t.state.MonthColumn = 2 * MonthIndex(t.state, month);
  Fill(t.state.PEEntries, pe);
  Fill(t.state.DetailedSIEntries, si);
}

inline std::string Cut(const std::string& row, int col, int width) {
  return row.substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
}

}  // namespace tallimon::testing
