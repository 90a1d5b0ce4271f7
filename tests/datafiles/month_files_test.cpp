// Monthly files: the exact layout, deleted entries left out, reading back,
// and damaged files refused without half-loading the month.
#include "datafiles/month_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TempDir;
using testing::WriteBytes;

// The layout with nothing entered: two zero counts (P/E, then S/I entries), 465 amounts for 15
// accounts of 31 days, and 31 empty quoted comments, so 2 + 465 + 31 = 498 lines. Other tests cut
// pieces from it by byte position, so the two counts must stay the first six bytes.
std::string EmptyMonthBytes() {
  std::string bytes = "0\r\n0\r\n";
  for (int i = 0; i < 465; ++i) bytes += "0\r\n";
  for (int i = 0; i < 31; ++i) bytes += "\"\"\r\n";
  return bytes;
}

// Pads the three texts to their field widths, because a record read from a file has them at full
// width and the tests compare whole records with ==.
EntryRecord Entry(int day, const std::string& paidTo, const std::string& comment, const std::string& check,
                  int account, double amount) {
  return EntryRecord{static_cast<std::int16_t>(day), PadTo(paidTo, kPaidToWidth), PadTo(comment, kCommentWidth),
                     PadTo(check, kCheckWidth), static_cast<std::int16_t>(account), amount};
}

// Three P/E entries of which the second is deleted, two detailed S/I
// entries, some quick amounts and comments.
LedgerState SampleMonth() {
  LedgerState state;
  state.PEEntries(1) = Entry(5, "ABCD", "Paper", "101", 12, 45.5);
  // A deleted entry keeps its slot and is marked by its day alone. Count still includes it, hence
  // 3 with Deleted at 1, while a file written from this state holds two P/E entries.
  state.PEEntries(2) = Entry(kDeletedDay, "Gone", "", "", 3, 10);
  state.PEEntries(3) = Entry(31, "Landlord, Inc.", "  March rent", "Cash", 60, 1200);
  state.PEEntries.Count = 3;
  state.PEEntries.Deleted = 1;
  state.DetailedSIEntries(1) = Entry(1, "Catering job", "Wedding", "", 15, 850.25);
  state.DetailedSIEntries(2) = Entry(2, "Refund", "", "", 1, -12.05);
  state.DetailedSIEntries.Count = 2;
  // The indexes are day first, then account. The first and last cells, (1, 1) and (31, 15), are
  // filled so that a shifted or transposed grid shows up.
  state.QuickAmounts(1, 1) = 310.4;
  state.QuickAmounts(31, 15) = 0.05;
  state.QuickAmounts(17, 2) = -3;
  state.DailyComments(1) = "Rainy     ";
  state.DailyComments(31) = "Inventory";
  return state;
}

TEST(MonthFileWrite, AnEmptyMonthIs498Lines) {
  TempDir dir;
  LedgerState state;
  WriteMonthFile(state, dir.Path(), "JAN");
  EXPECT_EQ(ReadBytes(dir.Path() / "JAN.TMD"), EmptyMonthBytes());
}

TEST(MonthFileWrite, LeavesDeletedEntriesOutAndPadsTheTexts) {
  TempDir dir;
  LedgerState state = SampleMonth();
  state.PEEntries(1).PaidTo = "ABCD";  // as held, unpadded: still written to its width
  WriteMonthFile(state, dir.Path(), "MAR");
  const auto lines = SplitCrLf(ReadBytes(dir.Path() / "MAR.TMD"));
  // Two live P/E entries and two S/I entries on top of the 498 lines of an empty month. The
  // assertion stops the test here, so the fixed indexes below stay inside the vector.
  ASSERT_EQ(lines.size(), 2u + 2u + 498u);
  EXPECT_EQ(lines[0], "2");
  EXPECT_EQ(lines[1], "5,\"ABCD                          \",\"Paper                         \",\"101   \",12,45.5");
  EXPECT_EQ(lines[2], "31,\"Landlord, Inc.                \",\"  March rent                  \",\"Cash  \",60,1200");
  EXPECT_EQ(lines[3], "2");
  EXPECT_EQ(lines[4], "1,\"Catering job                  \",\"Wedding                       \",\"      \",15,850.25");
  EXPECT_EQ(lines[5], "2,\"Refund                        \",\"" + std::string(30, ' ') + "\",\"      \",1,-12.05");
  // The amounts start after two counts and four entries, at index 6, and run through all days of
  // one account before the next: 6 + 31 * (account - 1) + (day - 1). Account 2, day 17 is
  // therefore 6 + 31 + 16 = 53.
  EXPECT_EQ(lines[6], "310.4");                 // account 1, day 1
  EXPECT_EQ(lines[6 + 31 + 16], "-3");          // account 2, day 17
  EXPECT_EQ(lines[6 + 464], ".05");             // account 15, day 31
  EXPECT_EQ(lines[6 + 465], "\"Rainy     \"");  // comments as held
  EXPECT_EQ(lines[6 + 465 + 30], "\"Inventory\"");
  // The state keeps its deleted slot until the month is read again.
  EXPECT_EQ(state.PEEntries.Count, 3);
  EXPECT_EQ(state.PEEntries(2).Day, kDeletedDay);
}

TEST(MonthFileRead, WriteThenReadGivesTheLiveEntriesInOrder) {
  TempDir dir;
  const LedgerState written = SampleMonth();
  WriteMonthFile(written, dir.Path(), "MAR");
  LedgerState read;
  read.WorkingMonth = "MAR";
  // Leftovers that the file doesn't contain: reading must clear the total and the third slot, not
  // just overwrite the two slots it fills.
  read.QuickMonthTotals(1) = 99;
  read.PEEntries(3) = Entry(9, "stale", "", "", 1, 1);
  ReadMonthFile(read, dir.Path());

  EXPECT_EQ(read.PEEntries.Count, 2);
  EXPECT_EQ(read.PEEntries.Deleted, 0);
  EXPECT_EQ(read.PEEntries(1), written.PEEntries(1));
  // The third slot moves up to the second, since the deleted entry between them was never written.
  EXPECT_EQ(read.PEEntries(2), written.PEEntries(3));
  EXPECT_EQ(read.PEEntries(3), EntryRecord{});
  EXPECT_EQ(read.DetailedSIEntries.Count, 2);
  EXPECT_EQ(read.DetailedSIEntries(1), written.DetailedSIEntries(1));
  EXPECT_EQ(read.DetailedSIEntries(2), written.DetailedSIEntries(2));
  for (int d = 1; d <= kDays; ++d) {
    for (int a = 1; a <= kSIAccounts; ++a) ASSERT_EQ(read.QuickAmounts(d, a), written.QuickAmounts(d, a));
    EXPECT_EQ(read.DailyComments(d), written.DailyComments(d));
  }
  EXPECT_EQ(read.QuickMonthTotals(1), 0);
}

TEST(MonthFileRead, EntryTextsAreCutOrPaddedToTheirWidths) {
  TempDir dir;
  std::string bytes = "1\r\n7,\"" + std::string(40, 'p') + "\",short,\"123456789\",4,-1.5\r\n0\r\n";
  // Skips the two zero counts of the empty month, 3 bytes each with their line ends, as this file
  // already has counts of its own.
  bytes += EmptyMonthBytes().substr(6);
  WriteBytes(dir.Path() / "APR.TMD", bytes);
  LedgerState state;
  // Here the month comes from the argument; ReadMonthFile takes it from WorkingMonth instead.
  ReadMonthFileNamed(state, dir.Path(), "APR");
  ASSERT_EQ(state.PEEntries.Count, 1);
  EXPECT_EQ(state.PEEntries(1), Entry(7, std::string(30, 'p'), "short", "123456", 4, -1.5));
}

// Ends the last line with CR LF too, so splitting a file and joining it again gives the same
// bytes.
std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Changes the first match only. The text must contain it: otherwise find gives npos and replace
// throws std::out_of_range.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  return text.replace(text.find(from), from.size(), to);
}

// Each damaged file is refused naming the file and line, the month in
// memory stays as it was and the file is not changed.
TEST(MonthFileRead, DamagedFilesAreRefusedWithoutHalfLoading) {
  TempDir dir;
  WriteMonthFile(SampleMonth(), dir.Path(), "MAR");
  const std::string good = ReadBytes(dir.Path() / "MAR.TMD");
  const std::vector<std::string> lines = SplitCrLf(good);
  auto with = [&](std::size_t index, const std::string& line) {
    std::vector<std::string> changed = lines;
    changed[index] = line;
    return JoinCrLf(changed);
  };
  struct Case {
    const char* name;
    std::string bytes;
    int line;
  };
  const std::vector<Case> cases = {
      {"count of 5000", with(0, "5000"), 1},
      {"negative count", with(0, "-1"), 1},
      {"fractional count", with(3, "1.5"), 4},
      {"P/E account 61", with(1, Replaced(lines[1], ",12,", ",61,")), 2},
      {"P/E account 0", with(1, Replaced(lines[1], ",12,", ",0,")), 2},
      {"S/I account 16", with(4, Replaced(lines[4], ",15,", ",16,")), 5},
      {"day 0", with(1, "0" + lines[1].substr(1)), 2},
      {"day 32", with(2, "32" + lines[2].substr(2)), 3},
      {"day 99", with(2, "99" + lines[2].substr(2)), 3},
      {"last line missing", good.substr(0, good.size() - 13), 502},
      {"cut inside an entry", good.substr(0, 12), 2},
      {"empty file", "", 1},
      {"comment without closing quote", with(480, "\"Rainy"), 481},
      {"NUL in a comment", with(490, std::string("\"a\0b\"", 5)), 491},
      {"400-digit amount", with(100, std::string(400, '1')), 101},
      {"100,000-character line", with(501, "\"" + std::string(100000, 'c') + "\""), 502},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.Path() / "MAR.TMD", c.bytes);
    LedgerState state = SampleMonth();
    try {
      ReadMonthFileNamed(state, dir.Path(), "MAR");
      ADD_FAILURE() << c.name << ": read cleanly";
    } catch (const DamagedFile& damaged) {
      EXPECT_EQ(damaged.File(), "MAR.TMD") << c.name;
      EXPECT_EQ(damaged.Line(), c.line) << c.name << ": " << damaged.what();
    }
    // The state holds three P/E slots and the file's count is 2, so a count taken over before the
    // fault was found would show here.
    EXPECT_EQ(state.PEEntries.Count, 3) << c.name;
    EXPECT_EQ(state.PEEntries(2).Day, kDeletedDay) << c.name;
    EXPECT_EQ(state.DailyComments(1), "Rainy     ") << c.name;
    EXPECT_EQ(ReadBytes(dir.Path() / "MAR.TMD"), c.bytes) << c.name;
  }
}

TEST(MonthFileRead, LoneCrOrLfLineEndsReadCleanly) {
  TempDir dir;
  WriteMonthFile(SampleMonth(), dir.Path(), "MAR");
  const std::string good = ReadBytes(dir.Path() / "MAR.TMD");
  LedgerState expected;
  ReadMonthFileNamed(expected, dir.Path(), "MAR");
  for (const char* end : {"\r", "\n"}) {
    std::string bytes;
    // SplitCrLf strips the line ends, so each line gets the lone CR or LF in place of the pair.
    for (const std::string& line : SplitCrLf(good)) bytes += line + end;
    WriteBytes(dir.Path() / "MAR.TMD", bytes);
    LedgerState state;
    ReadMonthFileNamed(state, dir.Path(), "MAR");
    EXPECT_EQ(state.PEEntries.Count, 2);
    EXPECT_EQ(state.PEEntries(2), expected.PEEntries(2));
    EXPECT_EQ(state.DetailedSIEntries(2), expected.DetailedSIEntries(2));
    EXPECT_EQ(state.QuickAmounts(31, 15), 0.05);
    EXPECT_EQ(state.DailyComments(31), "Inventory");
  }
}

TEST(MonthFileRead, AMissingFileIsFailure53) {
  TempDir dir;
  LedgerState state;
  state.WorkingMonth = "JUL";
  try {
    ReadMonthFile(state, dir.Path());
    FAIL() << "a missing month read cleanly";
  } catch (const FileError& error) {
    // FileError carries the code that the errno mapping gives for ENOENT, 53.
    EXPECT_EQ(error.Code(), failure::kFileNotFound);
  }
}

}  // namespace
}  // namespace tallimon
