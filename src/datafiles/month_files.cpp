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
// The file is read as one stream of fields, however its lines break, and
// ends after the last comment: anything after it is damage, told on the
// line it is on.
#include "datafiles/month_files.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "datafiles/file_io.h"
#include "datafiles/record_lines.h"

namespace tallimon {

namespace {

// An entry as read, its texts still views into the file's bytes: a month
// is read aside whole, and only a file that read cleanly is copied into
// the books, into the room their texts already have.
struct ReadEntry {
  std::int16_t Day;
  std::string_view PaidTo;
  std::string_view Comment;
  std::string_view Check;
  std::int16_t Account;
  double Amount;
};

struct ReadTable {
  int Count;
  ReadEntry Slots[kEntrySlots];
};

// Left unset: every field the taking looks at is read first.
struct MonthPart {
  ReadTable pe;
  ReadTable si;
  Table2<double, 1, kDays, 1, kSIAccounts> quick;
  std::string_view comments[kDays];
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
        .PaddedText(e.PaidTo, kPaidToWidth)
        .PaddedText(e.Comment, kCommentWidth)
        .PaddedText(e.Check, kCheckWidth)
        .Integer(e.Account)
        .Double(e.Amount)
        .EndLine();
  }
}

// Fills slots 1..count of the table from the file. A line exactly as the
// writer puts it is read in one pass; any other goes field by field, which
// reads the same values from the lines both take and tells any damage.
void ReadEntries(RecordReader& in, ReadTable& table, int accounts) {
  const int count = in.ReadWholeSingle();
  if (count < 0 || count > kEntrySlots) in.Damaged("an entry count of " + std::to_string(count));
  in.EndRecord();
  for (int s = 0; s < count; ++s) {
    ReadEntry& e = table.Slots[s];
    std::size_t at = in.PlainLineStart();
    int day = 0;
    int account = 0;
    if (at != RecordReader::kNoPlainLine && in.PlainInteger(at, 1, kDays, ',', day) &&
        (in.PlainWrittenTexts<kPaidToWidth, kCommentWidth, kCheckWidth>(at, e.PaidTo, e.Comment, e.Check) ||
         (in.PlainQuotedText(at, ',', e.PaidTo, kPaidToWidth) &&
          in.PlainQuotedText(at, ',', e.Comment, kCommentWidth) &&
          in.PlainQuotedText(at, ',', e.Check, kCheckWidth))) &&
        in.PlainInteger(at, 1, accounts, ',', account) && in.PlainAmount(at, '\n', e.Amount)) {
      e.Day = static_cast<std::int16_t>(day);
      e.Account = static_cast<std::int16_t>(account);
      in.EndPlainLine(at);
      continue;
    }
    e.Day = in.ReadInteger();
    if (e.Day < 1 || e.Day > kDays) in.Damaged("an entry dated day " + std::to_string(e.Day));
    e.PaidTo = in.ReadTextView();
    e.Comment = in.ReadTextView();
    e.Check = in.ReadTextView();
    e.Account = in.ReadInteger();
    if (e.Account < 1 || e.Account > accounts) in.Damaged("an entry for account " + std::to_string(e.Account));
    e.Amount = in.ReadDouble();
    in.EndRecord();
  }
  table.Count = count;
}

// The text into to, whose room is used again: the same bytes in place
// when the length is unchanged, as it is from one month to the next.
void Assign(std::string& to, std::string_view text) {
  if (to.size() == text.size())
    std::memcpy(to.data(), text.data(), text.size());
  else
    to.assign(text.data(), text.size());
}

// The same cut or blank-padded to the field's width; a field written at
// its width, as every writer of ours does, is copied in place in one
// fixed-size move.
template <std::size_t Width>
void AssignPadded(std::string& to, std::string_view text) {
  if (text.size() == Width && to.size() == Width) {
    std::memcpy(to.data(), text.data(), Width);
  } else if (text.size() >= Width) {
    to.assign(text.data(), Width);
  } else {
    to.assign(text.data(), text.size());
    to.resize(Width, ' ');
  }
}

// Puts the entries read into the books' table, every slot past them blank.
void TakeEntries(EntryTable& books, const ReadTable& read) {
  for (int s = 1; s <= read.Count; ++s) {
    EntryRecord& to = books(s);
    const ReadEntry& from = read.Slots[s - 1];
    to.Day = from.Day;
    AssignPadded<kPaidToWidth>(to.PaidTo, from.PaidTo);
    AssignPadded<kCommentWidth>(to.Comment, from.Comment);
    AssignPadded<kCheckWidth>(to.Check, from.Check);
    to.Account = from.Account;
    to.Amount = from.Amount;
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
  books.Deleted = 0;
}

}  // namespace

std::string MonthFileBytes(const LedgerState& state) {
  RecordWriter out;
  WriteEntries(out, state.PEEntries);
  WriteEntries(out, state.DetailedSIEntries);
  for (int a = 1; a <= kSIAccounts; ++a)
    for (int d = 1; d <= kDays; ++d) out.Double(state.QuickAmounts(d, a)).EndLine();
  for (int d = 1; d <= kDays; ++d) out.Text(state.DailyComments(d)).EndLine();
  return out.TakeBytes();
}

std::string MonthFileName(std::string_view month) { return std::string(month) + ".TMD"; }

void WriteMonthFile(const LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  SaveFileAtomically(dir / MonthFileName(month), MonthFileBytes(state));
}

void ReadMonthFileNamed(LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  ReadMonthFileKeepingBytes(state, dir, month);
}

namespace {

// The whole file read aside into part; throws DamagedFile at the first
// damage, before anything is taken from it.
void ReadMonthPart(RecordReader& in, MonthPart& part) {
  ReadEntries(in, part.pe, kPEAccounts);
  ReadEntries(in, part.si, kSIAccounts);
  for (int a = 1; a <= kSIAccounts; ++a)
    for (int d = 1; d <= kDays; ++d) {
      std::size_t at = in.PlainLineStart();
      if (at != RecordReader::kNoPlainLine && in.PlainAmount(at, '\n', part.quick(d, a))) {
        in.EndPlainLine(at);
        continue;
      }
      part.quick(d, a) = in.ReadDouble();
      in.EndRecord();
    }
  for (int d = 0; d < kDays; ++d) {
    std::size_t at = in.PlainLineStart();
    if (at != RecordReader::kNoPlainLine && in.PlainQuotedText(at, '\n', part.comments[d])) {
      in.EndPlainLine(at);
      continue;
    }
    part.comments[d] = in.ReadTextView();
    in.EndRecord();
  }
  in.ExpectEnd();
}

}  // namespace

std::string ReadMonthFileKeepingBytes(LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  return ReadMonthFromBytes(state, ReadWholeFile(dir / MonthFileName(month)), month);
}

std::string ReadMonthFromBytes(LedgerState& state, std::string bytes, std::string_view month) {
  RecordReader in(std::move(bytes), MonthFileName(month));
  MonthPart part;
  ReadMonthPart(in, part);

  // The month part of the books as ClearMonthData and the new month leave
  // it. The texts read are views into in's bytes: taken before it goes.
  TakeEntries(state.PEEntries, part.pe);
  TakeEntries(state.DetailedSIEntries, part.si);
  for (int d = 1; d <= kDays; ++d) Assign(state.DailyComments(d), part.comments[d - 1]);
  state.QuickAmounts = part.quick;
  state.QuickMonthTotals.Fill(0.0);
  state.DetailedMonthTotals.Fill(0.0);
  return in.TakeBytes();
}

MonthFileSums ReadMonthFileSums(const std::filesystem::path& dir, std::string_view month, std::string& bytes) {
  const std::filesystem::path file = dir / MonthFileName(month);
  ReadWholeFileInto(file, bytes);
  RecordReader in(std::move(bytes), file.filename().string());
  MonthPart part;
  ReadMonthPart(in, part);
  MonthFileSums sums;
  for (int s = 0; s < part.pe.Count; ++s) sums.AddPE(part.pe.Slots[s].Account, part.pe.Slots[s].Amount);
  for (int s = 0; s < part.si.Count; ++s) sums.AddDetailedSI(part.si.Slots[s].Account, part.si.Slots[s].Amount);
  for (int a = 1; a <= kSIAccounts; ++a) sums.AddQuick(a, [&](int d) { return part.quick(d, a); });
  bytes = in.TakeBytes();
  return sums;
}

void ReadMonthFile(LedgerState& state, const std::filesystem::path& dir) {
  ReadMonthFileNamed(state, dir, state.WorkingMonth);
}

}  // namespace tallimon
