// Amounts too large for the books: refused as damage with their line, while
// the largest amount taken keeps every derived figure finite and printable.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/amounts.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "datafiles/record_lines.h"
#include "books/month_end_totals.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TestProgram;
using testing::WriteBytes;

std::string JoinCrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

TEST(AmountBound, AmountsFromTenThousandMillionUpAreDamage) {
  struct Case {
    const char* text;
    double value;  // what is read, when taken
    bool taken;
  };
  const Case cases[] = {
      {"9999999999.99", 9999999999.99, true}, {"-9999999999.99", -9999999999.99, true},
      {"9.99D+09", 9.99e9, true},             {"999999.99", 999999.99, true},
      {"10000000000", 0, false},              {"-1E+10", 0, false},
      {"1D+10", 0, false},                    {"1.7D+308", 0, false},
      {"-1.7D+308", 0, false},                {"1D+300", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RecordReader in(std::string("0\r\n") + c.text + "\r\n", "JAN.TMD");
    in.ReadDouble();
    if (c.taken) {
      EXPECT_EQ(in.ReadDouble(), c.value);
      continue;
    }
    try {
      in.ReadDouble();
      ADD_FAILURE() << "taken";
    } catch (const DamagedFile& damaged) {
      EXPECT_EQ(damaged.Line(), 2);
      EXPECT_NE(std::string(damaged.what()).find(std::string("(line 2: an amount too large for the books, ") + c.text + ")"),
                std::string::npos)
          << damaged.what();
    }
  }
  // Counts, days and accounts keep ranges of their own.
  RecordReader counts("200\r\n31\r\n", "JAN.TMD");
  EXPECT_EQ(counts.ReadWholeSingle(), 200);
  EXPECT_EQ(counts.ReadInteger(), 31);
}

// 1.7D+308 in each place a file holds an amount: the file is named with the
// line, and the books in memory are left as they were.
TEST(AmountBound, AHugeAmountInAnyFileIsRefusedWithItsLine) {
  struct Case {
    const char* name;
    const char* file;
    int line;          // 1-based line that gets the huge number
    const char* field;  // how that line reads
  };
  // The demo's JAN.TMD: line 1 the P/E count (28), line 2 its first entry.
  const Case cases[] = {
      {"a P/E month total", "SUMMARY.TMD", 2, "1.7D+308"},
      {"an S/I month total", "SUMMARY.TMD", 901, "-1.7D+308"},
      {"an entry's amount", "JAN.TMD", 2, "1,\"Maple Street Properties       \",\"Shop rent                     \",\"1041  \",27,1.7D+308"},
      {"a quick amount", "JAN.TMD", 0, "1.7D+308"},  // 0: the first quick amount
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    t.CopyDemoBooks();
    std::vector<std::string> lines = SplitCrLf(ReadBytes(t.dir.Path() / c.file));
    int line = c.line;
    if (line == 0) {
      // After both counts and their entries come the 465 quick amounts.
      const int pe = std::stoi(lines[0]);
      const int si = std::stoi(lines[static_cast<std::size_t>(pe + 1)]);
      line = pe + si + 3;
    }
    lines[static_cast<std::size_t>(line - 1)] = c.field;
    WriteBytes(t.dir.Path() / c.file, JoinCrLf(lines));

    LedgerState& state = t.state;
    state.CompanyName = "unchanged";
    state.WorkingMonth = "JAN";
    try {
      if (std::string(c.file) == "SUMMARY.TMD")
        ReadSummaryFile(state, t.dir.Path());
      else
        ReadMonthFile(state, t.dir.Path());
      ADD_FAILURE() << "read";
    } catch (const DamagedFile& damaged) {
      EXPECT_EQ(damaged.File(), c.file);
      EXPECT_EQ(damaged.Line(), line);
      EXPECT_NE(std::string(damaged.what()).find("too large for the books"), std::string::npos) << damaged.what();
    }
    EXPECT_EQ(state.CompanyName, "unchanged");
    EXPECT_EQ(state.PEEntries.Count, 0);
  }
}

// Every stored total just under the bound, of either sign: the P/L figures
// and year-to-date columns the reports print stay finite and near their
// true sums, and each fits a row with room to spare.
TEST(AmountBound, TheLargestTotalsTakenGiveFinitePrintableFigures) {
  const double largest = 9999999999.99;
  for (double sign : {1.0, -1.0}) {
    LedgerState state;
    state.StartMonth = 1;
    BuildMonthNames(state);
    for (int m = 1; m <= 12; ++m) {
      for (int a = 1; a <= kPEAccounts; ++a) state.PETotals(a, 2 * m) = -sign * largest;
      for (int a = 1; a <= kSIAccounts; ++a) state.SITotals(a, 2 * m) = sign * largest;
    }
    TestProgram t;
    WriteSummaryFile(state, t.dir.Path());
    LedgerState back;
    ReadSummaryFile(back, t.dir.Path());
    MonthEndTotals(back);

    double widest = 0;
    for (int row = 1; row <= 3; ++row)
      for (int col = 1; col <= 24; ++col) widest = std::max(widest, std::fabs(back.PLByMonth(row, col)));
    for (int col = 1; col <= 24; ++col) widest = std::max(widest, std::fabs(back.PETotals(1, col)));
    ASSERT_TRUE(std::isfinite(widest));
    // The year's P/L: 12 months of 15 S/I and 48 P/E accounts.
    EXPECT_NEAR(std::fabs(back.PLByMonth(3, 24)), 12 * 63 * largest, 0.01);
    const std::string figure = FormatWithMask("########,.##", {back.PLByMonth(3, 24)});
    EXPECT_LE(figure.size(), 22u) << figure;
  }
}

}  // namespace
}  // namespace tallimon
