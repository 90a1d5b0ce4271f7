// Entry tables: appending, deleting and replacing entries, and posting
// their amounts into the working month's column of the totals.
#include "books/entry_tables.h"

#include "books/money.h"

namespace tallimon {

namespace {

int HighestAccount(EntryKind kind) { return kind == EntryKind::PE ? kPEAccounts : kSIAccounts; }

}  // namespace

void PostEntryAmount(LedgerState& state, EntryKind kind, int account, double d) {
  // An account outside the kind's range has no total to move; such a record
  // can only come from a damaged file, and ignoring it keeps the tables safe.
  if (account < 1 || account > HighestAccount(kind) || state.MonthColumn < 1) return;
  if (kind == EntryKind::PE) {
    double& total = state.PETotals(account, state.MonthColumn);
    total = SnapToZero(total + d);
  } else {
    double& total = state.SITotals(account, state.MonthColumn);
    total = SnapToZero(total + d);
    double& detailed = state.DetailedMonthTotals(account);
    detailed = SnapToZero(detailed + d);
  }
}

void AppendEntry(LedgerState& state, EntryKind kind, const EntryRecord& record) {
  EntryTable& table = state.Entries(kind);
  if (table.Count >= kEntrySlots) return;
  ++table.Count;
  table(table.Count) = record;
  PostEntryAmount(state, kind, record.Account, record.Amount);
}

bool IsLiveSlot(const EntryTable& table, int n) {
  return n >= 1 && n <= table.Count && table(n).Day != kDeletedDay;
}

void MarkEntryDeleted(LedgerState& state, EntryKind kind, int n, int account, double amount) {
  EntryTable& table = state.Entries(kind);
  if (!IsLiveSlot(table, n)) return;
  table(n).Day = kDeletedDay;
  ++table.Deleted;
  PostEntryAmount(state, kind, account, -amount);
}

void ReplaceEntry(LedgerState& state, EntryKind kind, int n, const EntryRecord& record) {
  EntryTable& table = state.Entries(kind);
  if (!IsLiveSlot(table, n)) return;
  PostEntryAmount(state, kind, table(n).Account, -table(n).Amount);
  table(n) = record;
  PostEntryAmount(state, kind, record.Account, record.Amount);
}

double SumLiveAmounts(const EntryTable& table, int count) {
  double sum = 0;
  for (int slot = 1; slot <= count && slot <= kEntrySlots; ++slot) {
    if (table(slot).Day != kDeletedDay) sum = SnapToZero(table(slot).Amount + sum);
  }
  return sum;
}

}  // namespace tallimon
