// The twelve monthly files JAN.TMD .. DEC.TMD: P/E entries, detailed S/I
// entries, 465 quick amounts and 31 daily comments.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "books/ledger_state.h"
#include "books/money.h"

namespace tallimon {

// The month part of the state as the bytes of its file, deleted slots left
// out; and the file's name for a month abbreviation ("JAN" -> "JAN.TMD").
std::string MonthFileBytes(const LedgerState& state);
std::string MonthFileName(std::string_view month);
// Writes the month part of the state to <month>.TMD, leaving deleted slots
// out. The state is not changed.
void WriteMonthFile(const LedgerState& state, const std::filesystem::path& dir, std::string_view month);
// Clears the month part and loads WorkingMonth's file into it.
void ReadMonthFile(LedgerState& state, const std::filesystem::path& dir);
// Clears the month part of the given state and loads <month>.TMD into it;
// the search reads other months this way without touching the books.
void ReadMonthFileNamed(LedgerState& state, const std::filesystem::path& dir, std::string_view month);
// The same, giving back the file's bytes as they were read.
std::string ReadMonthFileKeepingBytes(LedgerState& state, const std::filesystem::path& dir, std::string_view month);
// The same reader over bytes already in memory, as <month>.TMD would hold
// them (an undo reads the files it would write before writing any); damage
// is told as in that file.
std::string ReadMonthFromBytes(LedgerState& state, std::string bytes, std::string_view month);

// A month's totals by account as the entry screens post them: for P/E the
// sum of its entries, for S/I the sum of its detailed entries and then of
// its quick amounts, each sum snapped at every step.
struct MonthFileSums {
  std::array<double, kPEAccounts + 1> pe{};
  std::array<double, kSIAccounts + 1> si{};
  void AddPE(int account, double amount) { Add(pe[static_cast<std::size_t>(account)], amount); }
  void AddDetailedSI(int account, double amount) { Add(si[static_cast<std::size_t>(account)], amount); }
  // The account's quick amounts, day 1 first, summed apart and then added.
  template <class DayAmount>
  void AddQuick(int account, DayAmount&& day) {
    double quick = 0;
    for (int d = 1; d <= kDays; ++d) Add(quick, day(d));
    Add(si[static_cast<std::size_t>(account)], quick);
  }

 private:
  static void Add(double& sum, double amount) { sum = SnapToZero(sum + amount); }
};
// Reads <month>.TMD for its totals alone: read and refused as
// ReadMonthFileNamed reads it, but no state is filled. bytes is the room it
// is read into, used again from one month to the next; it holds the
// file's bytes afterwards.
MonthFileSums ReadMonthFileSums(const std::filesystem::path& dir, std::string_view month, std::string& bytes);

}  // namespace tallimon
