// The one in-memory set of books every screen works on: the company part
// (titles, name, year, monthly totals) and the working month's part
// (entries, quick amounts, comments). Tables keep the books' 1-based
// indices; access is range-checked in debug builds.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include "books/book_sizes.h"

namespace tallimon {

template <typename T, int Lo, int Hi>
class Table1 {
 public:
  T& operator()(int i) {
    assert(i >= Lo && i <= Hi);
    return cells_[static_cast<std::size_t>(i - Lo)];
  }
  const T& operator()(int i) const {
    assert(i >= Lo && i <= Hi);
    return cells_[static_cast<std::size_t>(i - Lo)];
  }
  void Fill(const T& value) { cells_.fill(value); }
  bool operator==(const Table1&) const = default;
  static constexpr int kLo = Lo;
  static constexpr int kHi = Hi;

 private:
  std::array<T, Hi - Lo + 1> cells_{};
};

template <typename T, int RLo, int RHi, int CLo, int CHi>
class Table2 {
 public:
  T& operator()(int r, int c) {
    assert(r >= RLo && r <= RHi && c >= CLo && c <= CHi);
    return cells_[static_cast<std::size_t>((r - RLo) * kCols + (c - CLo))];
  }
  const T& operator()(int r, int c) const {
    assert(r >= RLo && r <= RHi && c >= CLo && c <= CHi);
    return cells_[static_cast<std::size_t>((r - RLo) * kCols + (c - CLo))];
  }
  void Fill(const T& value) { cells_.fill(value); }
  bool operator==(const Table2&) const = default;

 private:
  static constexpr int kCols = CHi - CLo + 1;
  std::array<T, (RHi - RLo + 1) * kCols> cells_{};
};


// One P/E or detailed S/I entry. Day 99 marks a deleted entry, Day 0 a slot
// never filled. Texts hold exactly their widths once set by a form or a file.
struct EntryRecord {
  std::int16_t Day = 0;
  std::string PaidTo;
  std::string Comment;
  std::string Check;
  std::int16_t Account = 0;
  double Amount = 0;
  bool operator==(const EntryRecord&) const = default;
};

// 200 slots; slots 1..Count are in use, Deleted of them carry Day 99.
// (The books call these PECount/PEDeleted and DetailedCount/DetailedDeleted.)
struct EntryTable {
  Table1<EntryRecord, 1, kEntrySlots> Slots;
  int Count = 0;
  int Deleted = 0;
  EntryRecord& operator()(int slot) { return Slots(slot); }
  const EntryRecord& operator()(int slot) const { return Slots(slot); }
  bool operator==(const EntryTable&) const = default;
};

enum class EntryKind { PE, DetailedSI };

struct LedgerState {
  // Company part.
  Table1<std::string, 1, 12> MonthNames;
  Table1<std::string, 1, kPEAccounts> PETitles;
  Table1<std::string, 1, kSIAccounts> SITitles;
  // Column 2m: month m of the fiscal year (stored); column 2m-1: months
  // 1..m-1 ("Prior"), derived by MonthEndTotals.
  Table2<double, 1, kPEAccounts, 1, 24> PETotals;
  Table2<double, 1, kSIAccounts, 1, 24> SITotals;
  // Rows 1 S/I, 2 P/E (accounts 1..48), 3 P/L. PLByMonth column 2m-1 is
  // month m, 2m the year to date; PLByQuarter column q is quarter q.
  Table2<double, 0, 3, 0, 24> PLByMonth;
  Table2<double, 0, 3, 0, 4> PLByQuarter;
  std::string CompanyName;
  std::string CurrentYear;
  int StartMonth = 0;

  // Month part.
  EntryTable PEEntries;
  EntryTable DetailedSIEntries;
  Table1<std::string, 1, kDays> DailyComments;
  Table2<double, 1, kDays, 1, kSIAccounts> QuickAmounts;  // (day, account)
  Table1<double, 1, kSIAccounts> QuickMonthTotals;
  Table1<double, 1, kSIAccounts> DetailedMonthTotals;

  std::string WorkingMonth = "   ";
  std::string PreviousMonth = "   ";
  int MonthColumn = 0;

  bool HasWorkingMonth() const { return WorkingMonth != "   "; }
  bool operator==(const LedgerState&) const = default;
  EntryTable& Entries(EntryKind kind) { return kind == EntryKind::PE ? PEEntries : DetailedSIEntries; }
  const EntryTable& Entries(EntryKind kind) const {
    return kind == EntryKind::PE ? PEEntries : DetailedSIEntries;
  }
};


// Empties the month part: both entry tables, comments, quick amounts and
// the quick/detailed month totals.
void ClearMonthData(LedgerState& state);

// Fills MonthNames in fiscal order from StartMonth (1 = JAN first).
void BuildMonthNames(LedgerState& state);

// Index 1..12 of a month abbreviation in MonthNames, 0 when absent.
int MonthIndex(const LedgerState& state, const std::string& month);

// The text cut or blank-padded to exactly width characters.
std::string PadTo(std::string_view text, int width);

}  // namespace tallimon
