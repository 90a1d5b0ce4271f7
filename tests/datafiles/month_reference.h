// A month file read field by field with the reader's general calls alone,
// in the file's order: what the month reader, whose plain lane reads lines
// in the writer's own form in one pass, must match value for value and
// refusal for refusal. Shared by the tests and the fuzz target.
#pragma once

#include <cstring>
#include <string>

#include "datafiles/record_lines.h"
#include "books/errors.h"
#include "books/ledger_state.h"

namespace tallimon::reference {

struct MonthOutcome {
  bool damaged = false;
  std::string message;  // the refusal, as the user reads it
  LedgerState month;
};

inline void ReadEntriesFieldByField(RecordReader& in, EntryTable& table, int accounts) {
  const int count = in.ReadWholeSingle();
  if (count < 0 || count > kEntrySlots) in.Damaged("an entry count of " + std::to_string(count));
  in.EndRecord();
  for (int s = 1; s <= count; ++s) {
    EntryRecord& e = table(s);
    e.Day = in.ReadInteger();
    if (e.Day < 1 || e.Day > kDays) in.Damaged("an entry dated day " + std::to_string(e.Day));
    e.PaidTo = in.ReadText();
    e.PaidTo.resize(kPaidToWidth, ' ');
    e.Comment = in.ReadText();
    e.Comment.resize(kCommentWidth, ' ');
    e.Check = in.ReadText();
    e.Check.resize(kCheckWidth, ' ');
    e.Account = in.ReadInteger();
    if (e.Account < 1 || e.Account > accounts) in.Damaged("an entry for account " + std::to_string(e.Account));
    e.Amount = in.ReadDouble();
    in.EndRecord();
  }
  table.Count = count;
}

inline MonthOutcome ReadMonthFieldByField(const std::string& bytes, const std::string& fileName) {
  MonthOutcome out;
  try {
    RecordReader in(bytes, fileName);
    ReadEntriesFieldByField(in, out.month.PEEntries, kPEAccounts);
    ReadEntriesFieldByField(in, out.month.DetailedSIEntries, kSIAccounts);
    for (int a = 1; a <= kSIAccounts; ++a)
      for (int d = 1; d <= kDays; ++d) {
        out.month.QuickAmounts(d, a) = in.ReadDouble();
        in.EndRecord();
      }
    for (int d = 1; d <= kDays; ++d) {
      out.month.DailyComments(d) = in.ReadText();
      in.EndRecord();
    }
    in.ExpectEnd();
  } catch (const DamagedFile& damage) {
    out.damaged = true;
    out.message = damage.what();
  }
  return out;
}

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether the month part of read is the reference's month, to the bit.
inline bool SameMonth(const LedgerState& read, const LedgerState& reference) {
  for (auto kind : {EntryKind::PE, EntryKind::DetailedSI}) {
    const EntryTable& a = read.Entries(kind);
    const EntryTable& b = reference.Entries(kind);
    if (a.Count != b.Count || a.Deleted != b.Deleted) return false;
    for (int s = 1; s <= kEntrySlots; ++s)
      if (!(a(s) == b(s)) || !SameBits(a(s).Amount, b(s).Amount)) return false;
  }
  for (int d = 1; d <= kDays; ++d) {
    if (read.DailyComments(d) != reference.DailyComments(d)) return false;
    for (int a = 1; a <= kSIAccounts; ++a)
      if (!SameBits(read.QuickAmounts(d, a), reference.QuickAmounts(d, a))) return false;
  }
  return true;
}

}  // namespace tallimon::reference
