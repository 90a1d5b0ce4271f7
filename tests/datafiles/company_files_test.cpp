// ACCTNAME.TMD and SUMMARY.TMD: exact layouts, reading back, damaged files.
#include "datafiles/company_files.h"

#include <gtest/gtest.h>

#include <string>

#include "datafiles/file_io.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TempDir;
using testing::WriteBytes;

TEST(TitlesFile, WritesSeventyFiveQuotedLinesAndReadsThemBack) {
  TempDir dir;
  LedgerState state;
  for (int a = 1; a <= kPEAccounts; ++a) state.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
  for (int a = 1; a <= kSIAccounts; ++a) state.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  // A title set without padding and with a comma in it: the file must hold it at its own length,
  // and the comma must not split it on reading.
  state.PETitles(2) = "Rent, office";
  WriteTitlesFile(state, dir.Path());

  const std::string bytes = ReadBytes(dir.Path() / "ACCTNAME.TMD");
  const auto lines = SplitCrLf(bytes);
  ASSERT_EQ(lines.size(), 75u);
  // Nine characters padded to fourteen, two quotes and the line end make the 18 bytes.
  EXPECT_EQ(bytes.substr(0, 18), "\"Expense 1     \"\r\n");
  EXPECT_EQ(lines[1], "\"Rent, office\"");
  // The 60 P/E titles take indexes 0 to 59, so S/I account 1 is at 60 and account 15 at 74.
  EXPECT_EQ(lines[60], "\"Income 1      \"");
  EXPECT_EQ(lines[74], "\"Income 15     \"");

  LedgerState read;
  ReadTitlesFile(read, dir.Path());
  for (int a = 1; a <= kPEAccounts; ++a) EXPECT_EQ(read.PETitles(a), state.PETitles(a));
  for (int a = 1; a <= kSIAccounts; ++a) EXPECT_EQ(read.SITitles(a), state.SITitles(a));
}

TEST(TitlesFile, StartUpClearsAwayTempFilesOfAKilledSave) {
  TempDir dir;
  LedgerState state;
  WriteTitlesFile(state, dir.Path());
  // The temporary belongs to a month file, so reading the titles has to clear leftovers of other
  // files too, not just its own.
  WriteBytes(TempFileFor(dir.Path() / "JAN.TMD"), "half a fi");
  ReadTitlesFile(state, dir.Path());
  EXPECT_FALSE(std::filesystem::exists(TempFileFor(dir.Path() / "JAN.TMD")));
}

TEST(TitlesFile, ShortFileIsDamagedAndLeavesTheTitles) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 74; ++i) bytes += "\"T\"\r\n";
  WriteBytes(dir.Path() / "ACCTNAME.TMD", bytes);
  LedgerState state;
  state.PETitles(1) = "Kept";
  try {
    ReadTitlesFile(state, dir.Path());
    FAIL() << "a 74-line titles file read cleanly";
  } catch (const DamagedFile& damaged) {
    EXPECT_EQ(damaged.File(), "ACCTNAME.TMD");
    EXPECT_EQ(damaged.Line(), 75);
  }
  // A reader that stored titles as it went would have put T here before it reached the missing
  // line.
  EXPECT_EQ(state.PETitles(1), "Kept");
}

// Each month and account gets an amount of its own, so a value in the wrong place shows. Month m
// goes in column 2 * m; the odd columns are not set. Quarters and halves are exact in binary, so
// they compare equal after a trip through text.
LedgerState SampleCompany() {
  LedgerState state;
  state.CompanyName = PadTo("MY COMPANY", kCompanyWidth);
  state.StartMonth = 7;
  state.CurrentYear = "2026";
  for (int m = 1; m <= 12; ++m) {
    for (int a = 1; a <= kPEAccounts; ++a) state.PETotals(a, 2 * m) = m * 1000 + a + 0.25;
    for (int a = 1; a <= kSIAccounts; ++a) state.SITotals(a, 2 * m) = -(m * 100 + a) - 0.5;
  }
  // These two are the first and the last amount in the file: a zero, written as a bare 0, and one
  // with seven digits before the point.
  state.PETotals(1, 2) = 0;
  state.SITotals(15, 24) = 1234567.89;
  return state;
}

TEST(SummaryFile, HasNineHundredAndOneLinesInMonthThenAccountOrder) {
  TempDir dir;
  const LedgerState state = SampleCompany();
  WriteSummaryFile(state, dir.Path());
  const std::string bytes = ReadBytes(dir.Path() / "SUMMARY.TMD");
  const auto lines = SplitCrLf(bytes);
  // One header line, 12 * 60 P/E amounts and 12 * 15 S/I amounts: 1 + 720 + 180.
  ASSERT_EQ(lines.size(), 901u);
  EXPECT_EQ(bytes.substr(0, 36), "\"MY COMPANY          \",7,\"2026\"\r\n0\r\n");
  EXPECT_EQ(lines[2], "1002.25");                 // month 1, account 2
  // P/E month m, account a is at index 1 + 60 * (m - 1) + (a - 1), here 1 + 240 + 59 = 300. The
  // S/I amounts start at 1 + 720 = 721 and go by 15 a month.
  EXPECT_EQ(lines[1 + 60 * 4 + 59], "5060.25");  // month 5, account 60
  EXPECT_EQ(lines[721], "-101.5");               // S/I month 1, account 1
  EXPECT_EQ(lines[721 + 15 * 2 + 3], "-304.5");  // S/I month 3, account 4
  EXPECT_EQ(lines[900], "1234567.89");
  EXPECT_TRUE(bytes.ends_with("\r\n1234567.89\r\n"));
}

TEST(SummaryFile, ReadsTheMonthColumnsBackAndLeavesTheOddOnes) {
  TempDir dir;
  const LedgerState written = SampleCompany();
  WriteSummaryFile(written, dir.Path());
  LedgerState read;
  // Odd columns are not in the file; marks put there beforehand show that reading neither clears
  // nor fills them.
  read.PETotals(3, 5) = 42;
  read.SITotals(2, 1) = 7;
  ReadSummaryFile(read, dir.Path());
  EXPECT_EQ(read.CompanyName, written.CompanyName);
  EXPECT_EQ(read.StartMonth, 7);
  EXPECT_EQ(read.CurrentYear, "2026");
  for (int c = 2; c <= 24; c += 2) {
    for (int a = 1; a <= kPEAccounts; ++a) ASSERT_EQ(read.PETotals(a, c), written.PETotals(a, c));
    for (int a = 1; a <= kSIAccounts; ++a) ASSERT_EQ(read.SITotals(a, c), written.SITotals(a, c));
  }
  EXPECT_EQ(read.PETotals(3, 5), 42);
  EXPECT_EQ(read.SITotals(2, 1), 7);
}

TEST(SummaryFile, DamagedFilesAreRefusedWithoutTouchingTheState) {
  TempDir dir;
  WriteSummaryFile(SampleCompany(), dir.Path());
  const std::string good = ReadBytes(dir.Path() / "SUMMARY.TMD");
  // Starts at the header's line end, not after it, so a case can put a header of its own straight
  // in front.
  const std::string rest = good.substr(good.find("\r\n"));
  struct Case {
    std::string bytes;
    int line;
  };
  // A start month with a fraction or with eight digits is refused; seven digits still read, as the
  // next test shows. The third case drops 12 bytes, the ten characters of 1234567.89 and its line
  // end, which leaves 900 lines.
  const Case cases[] = {
      {"\"X\",2.5,\"2026\"" + rest, 1},
      {"\"X\",12345678,\"2026\"" + rest, 1},
      {good.substr(0, good.size() - 12), 901},  // the last line is missing
      {"", 1},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.Path() / "SUMMARY.TMD", c.bytes);
    LedgerState state;
    state.CompanyName = "Kept";
    state.PETotals(1, 2) = 9;
    try {
      ReadSummaryFile(state, dir.Path());
      // Notes the failure and goes on, so the remaining cases still run, where FAIL would leave
      // the test.
      ADD_FAILURE() << "read cleanly: " << c.bytes.substr(0, 30);
    } catch (const DamagedFile& damaged) {
      EXPECT_EQ(damaged.File(), "SUMMARY.TMD");
      EXPECT_EQ(damaged.Line(), c.line) << c.bytes.substr(0, 30);
    }
    EXPECT_EQ(state.CompanyName, "Kept");
    EXPECT_EQ(state.PETotals(1, 2), 9);
    EXPECT_EQ(ReadBytes(dir.Path() / "SUMMARY.TMD"), c.bytes);
  }
}

TEST(SummaryFile, AnyWholeStartingMonthReadsAndTurnsTheMonthNames) {
  TempDir dir;
  WriteSummaryFile(SampleCompany(), dir.Path());
  const std::string good = ReadBytes(dir.Path() / "SUMMARY.TMD");
  const std::string rest = good.substr(good.find("\r\n"));
  struct Case {
    std::string start;
    int startMonth;
    const char* first;
    const char* last;
  };
  // Above 12 the month wraps by twelves: 20 - 12 = 8 is AUG, and 9999999 leaves 3, MAR. Zero and
  // negative numbers do not wrap but count as JAN; wrapped, -3 would have given SEP.
  const Case cases[] = {
      {"0", 0, "JAN", "DEC"},   {"-3", -3, "JAN", "DEC"}, {"1", 1, "JAN", "DEC"},
      {"12", 12, "DEC", "NOV"}, {"13", 13, "JAN", "DEC"}, {"20", 20, "AUG", "JUL"}, {"9999999", 9999999, "MAR", "FEB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    WriteBytes(dir.Path() / "SUMMARY.TMD", "\"X\"," + c.start + ",\"2026\"" + rest);
    LedgerState state;
    ReadSummaryFile(state, dir.Path());
    // The number is kept as it was read; the wrapping shows only in the names built from it.
    EXPECT_EQ(state.StartMonth, c.startMonth);
    BuildMonthNames(state);
    EXPECT_EQ(state.MonthNames(1), c.first);
    EXPECT_EQ(state.MonthNames(12), c.last);
  }
}

TEST(CompanyFiles, MissingFilesAreFailure53) {
  TempDir dir;
  LedgerState state;
  for (auto read : {&ReadTitlesFile, &ReadSummaryFile}) {
    try {
      read(state, dir.Path());
      ADD_FAILURE() << "a missing file read cleanly";
    } catch (const FileError& error) {
      EXPECT_EQ(error.Code(), failure::kFileNotFound);
    }
  }
}

}  // namespace
}  // namespace tallimon
