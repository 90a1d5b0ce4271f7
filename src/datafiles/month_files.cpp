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
#include "datafiles/month_files.h"

#include <memory>
#include <string>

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

void ReadEntries(RecordReader& in, EntryTable& table, int accounts) {
  const int count = in.ReadWholeSingle();
  if (count < 0 || count > kEntrySlots) in.Damaged("an entry count of " + std::to_string(count));
  for (int s = 1; s <= count; ++s) {
    EntryRecord& e = table(s);
    e.Day = in.ReadInteger();
    if (e.Day < 1 || e.Day > kDays) in.Damaged("an entry dated day " + std::to_string(e.Day));
    e.PaidTo = PadTo(in.ReadText(), kPaidToWidth);
    e.Comment = PadTo(in.ReadText(), kCommentWidth);
    e.Check = PadTo(in.ReadText(), kCheckWidth);
    e.Account = in.ReadInteger();
    if (e.Account < 1 || e.Account > accounts) in.Damaged("an entry for account " + std::to_string(e.Account));
    e.Amount = in.ReadDouble();
  }
  table.Count = count;
  table.Deleted = 0;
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
  auto part = std::make_unique<MonthPart>();
  ReadEntries(in, part->pe, kPEAccounts);
  ReadEntries(in, part->si, kSIAccounts);
  for (int a = 1; a <= kSIAccounts; ++a)
    for (int d = 1; d <= kDays; ++d) part->quick(d, a) = in.ReadDouble();
  for (int d = 1; d <= kDays; ++d) part->comments(d) = in.ReadText();

  ClearMonthData(state);
  state.PEEntries = std::move(part->pe);
  state.DetailedSIEntries = std::move(part->si);
  state.QuickAmounts = part->quick;
  state.DailyComments = std::move(part->comments);
}

void ReadMonthFile(LedgerState& state, const std::filesystem::path& dir) {
  ReadMonthFileNamed(state, dir, state.WorkingMonth);
}

}  // namespace tallimon
