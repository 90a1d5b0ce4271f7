// The working month's two entry tables and the one rule that carries every
// change of an entry into the account totals.
#pragma once

#include "books/ledger_state.h"

namespace tallimon {

// Adds the signed amount d to the month total of the account: P/E moves
// PETotals(account, MonthColumn); detailed S/I moves SITotals(account,
// MonthColumn) and DetailedMonthTotals(account) by the same amount. Every
// new total goes through SnapToZero.
void PostEntryAmount(LedgerState& state, EntryKind kind, int account, double d);

// Stores the record in the next free slot and posts its amount. The caller
// has checked that a slot is free (Count below 200).
void AppendEntry(LedgerState& state, EntryKind kind, const EntryRecord& record);

// Marks live slot n deleted (Day 99, the deleted counter up by one) and
// takes the amount off the account. The slot keeps its texts and number.
void MarkEntryDeleted(LedgerState& state, EntryKind kind, int n, int account, double amount);

// Stores a new record in live slot n: the old amount comes off the old
// account, the new amount goes onto the new one (which may differ).
void ReplaceEntry(LedgerState& state, EntryKind kind, int n, const EntryRecord& record);

// True for a slot within the count that is not deleted.
bool IsLiveSlot(const EntryTable& table, int n);

// The sum of the amounts of the live slots 1..count, snapped at each step.
double SumLiveAmounts(const EntryTable& table, int count);

}  // namespace tallimon
