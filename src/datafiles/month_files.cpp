// A monthly file, <MON>.TMD, n + k + 498 lines:
//   n                              P/E entries that follow (a single)
//   Day,"PaidTo","Comment","Check",Account,Amount    n lines
//   k                              detailed S/I entries that follow
//   Day,"PaidTo","Comment","Check",Account,Amount    k lines
//   465 quick amounts, one per line: account 1..15 outer, day 1..31 inner
//   31 daily comments, one quoted text per line
// Deleted entries (Day 99) are left out on writing. A file whose counts,
// days or accounts no writer could have produced is damaged; the month is
// read aside and taken into the books only when the whole file read cleanly.
// Each line holds its own fields and no more, and the file ends after the
// last comment's line: anything else is damage, told on the line it is on.
#include "datafiles/month_files.h"

#include <memory>
#include <string>
#include <utility>

#include "datafiles/file_io.h"
#include "datafiles/record_lines.h"

namespace tallimon {

namespace {

struct MonthPart {
  EntryTable pe;
  EntryTable si;
  Table2<double, 1, kDays, 1, kSIAccounts> quick;
  Table1<std::string, 1, kDays> comments;
};

void WriteEntries(RecordWriter& out, const EntryTable& table) {
  int live = 0;
  for (int s = 1; s <= table.Count; ++s)
    if (table(s).Day != kDeletedDay) ++live;
  // The count is that of the lines that follow, so the file stays in step
  // even if the deleted counter were ever off.
  out.Single(static_cast<float>(live)).EndLine();
  for (int s = 1; s <= table.Count; ++s) {
    const EntryRecord& e = table(s);
    if (e.Day == kDeletedDay) continue;
    out.Integer(e.Day)
        .Text(PadTo(e.PaidTo, kPaidToWidth))
        .Text(PadTo(e.Comment, kCommentWidth))
        .Text(PadTo(e.Check, kCheckWidth))
        .Integer(e.Account)
        .Double(e.Amount)
        .EndLine();
  }
}

// Fills slots 1..count of the table from the file; the slots past them are
// not looked at (TakeEntries blanks the books' own). The table may hold an
// earlier month: its texts' room is used again.
void ReadEntries(RecordReader& in, EntryTable& table, int accounts) {
  const int count = in.ReadWholeSingle();
  if (count < 0 || count > kEntrySlots) in.Damaged("an entry count of " + std::to_string(count));
  in.EndRecord();
  for (int s = 1; s <= count; ++s) {
    EntryRecord& e = table(s);
    e.Day = in.ReadInteger();
    if (e.Day < 1 || e.Day > kDays) in.Damaged("an entry dated day " + std::to_string(e.Day));
    // Cut or blank-padded to the field's width, in place.
    in.ReadText(e.PaidTo);
    e.PaidTo.resize(kPaidToWidth, ' ');
    in.ReadText(e.Comment);
    e.Comment.resize(kCommentWidth, ' ');
    in.ReadText(e.Check);
    e.Check.resize(kCheckWidth, ' ');
    e.Account = in.ReadInteger();
    if (e.Account < 1 || e.Account > accounts) in.Damaged("an entry for account " + std::to_string(e.Account));
    e.Amount = in.ReadDouble();
    in.EndRecord();
  }
  table.Count = count;
  table.Deleted = 0;
}

// Puts the entries read into the books' table, every slot past them blank.
// The books' old texts go to the reading part in exchange (swapped member
// by member, so no slot is moved through a third one), to be written over
// by the next read.
void TakeEntries(EntryTable& books, EntryTable& read) {
  for (int s = 1; s <= read.Count; ++s) {
    EntryRecord& to = books(s);
    EntryRecord& from = read(s);
    std::swap(to.Day, from.Day);
    to.PaidTo.swap(from.PaidTo);
    to.Comment.swap(from.Comment);
    to.Check.swap(from.Check);
    std::swap(to.Account, from.Account);
    std::swap(to.Amount, from.Amount);
  }
  for (int s = read.Count + 1; s <= kEntrySlots; ++s) {
    EntryRecord& e = books(s);
    e.Day = 0;
    e.PaidTo.clear();
    e.Comment.clear();
    e.Check.clear();
    e.Account = 0;
    e.Amount = 0;
  }
  books.Count = read.Count;
  books.Deleted = read.Deleted;
}

// The part a month is read into before it is taken into the books. One is
// kept from read to read: after a read it holds the month the books held
// before, and the next read writes over it, so that once a month has been
// read, reading another one allocates nothing (a month's texts are 800
// allocations, and their churn was a fifth of a month's reading time).
MonthPart& ReadingPart() {
  thread_local const std::unique_ptr<MonthPart> part = std::make_unique<MonthPart>();
  return *part;
}

}  // namespace

std::string MonthFileBytes(const LedgerState& state) {
  RecordWriter out;
  WriteEntries(out, state.PEEntries);
  WriteEntries(out, state.DetailedSIEntries);
  for (int a = 1; a <= kSIAccounts; ++a)
    for (int d = 1; d <= kDays; ++d) out.Double(state.QuickAmounts(d, a)).EndLine();
  for (int d = 1; d <= kDays; ++d) out.Text(state.DailyComments(d)).EndLine();
  return out.Bytes();
}

std::string MonthFileName(std::string_view month) { return std::string(month) + ".TMD"; }

void WriteMonthFile(const LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  SaveFileAtomically(dir / MonthFileName(month), MonthFileBytes(state));
}

void ReadMonthFileNamed(LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  const std::filesystem::path file = dir / MonthFileName(month);
  RecordReader in(ReadWholeFile(file), file.filename().string());
  MonthPart& part = ReadingPart();
  ReadEntries(in, part.pe, kPEAccounts);
  ReadEntries(in, part.si, kSIAccounts);
  for (int a = 1; a <= kSIAccounts; ++a)
    for (int d = 1; d <= kDays; ++d) {
      part.quick(d, a) = in.ReadDouble();
      in.EndRecord();
    }
  for (int d = 1; d <= kDays; ++d) {
    in.ReadText(part.comments(d));
    in.EndRecord();
  }
  in.ExpectEnd();

  // The month part of the books as ClearMonthData and the new month leave
  // it; what the books held goes to the reading part, to be written over.
  TakeEntries(state.PEEntries, part.pe);
  TakeEntries(state.DetailedSIEntries, part.si);
  std::swap(state.DailyComments, part.comments);
  state.QuickAmounts = part.quick;
  state.QuickMonthTotals.Fill(0.0);
  state.DetailedMonthTotals.Fill(0.0);
}

void ReadMonthFile(LedgerState& state, const std::filesystem::path& dir) {
  ReadMonthFileNamed(state, dir, state.WorkingMonth);
}

}  // namespace tallimon
