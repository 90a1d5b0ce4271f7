// The books shipped in data/: the starter books are exactly a fresh year,
// and the demo books' summary totals agree with their monthly files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TempDir;

// Checks the data files in the starter and demo folders against text built in code and against
// each other. The starter tests compare whole files with a fresh year's expected bytes and look at
// the titles one by one. The DemoBooks fixture loads titles, summary and month names first,
// because both demo tests use those names to open the twelve month files. One of them adds up the
// months in whole cents and compares the sums with the summary; the other writes everything to a
// temporary folder and compares bytes.
const std::filesystem::path kData = std::filesystem::path(TALLIMON_SOURCE_DIR) / "data";
const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string EmptyMonthBytes() {
  std::string bytes = "0\r\n0\r\n";
  // One amount for each of 15 S/I accounts on 31 days makes 465 lines. With the two entry counts
  // above and the 31 comments below, an empty month has 498.
  for (int i = 0; i < 465; ++i) bytes += "0\r\n";
  for (int i = 0; i < 31; ++i) bytes += "\"\"\r\n";
  return bytes;
}

// Whole cents of an amount that must carry at most two decimals.
long long Cents(double amount) {
  // Rounding has to come before the cast, which cuts off: 0.29 * 100 is held as 28.999999999999996
  // and would turn into 28.
  const double cents = std::round(amount * 100);
  // The tolerance lets binary rounding noise through but not a third decimal: 12.345 gives about
  // 1234.5, half a cent from a whole one.
  EXPECT_LT(std::fabs(amount * 100 - cents), 1e-6) << amount << " has more than two decimals";
  return static_cast<long long>(cents);
}

TEST(StarterBooks, AreAFreshYearForMyCompany) {
  std::string summary = "\"MY COMPANY          \",1,\"2026\"\r\n";
  // Twelve months of 60 P/E and 15 S/I accounts make 12 * 75 = 900 totals.
  for (int i = 0; i < 900; ++i) summary += "0\r\n";
  EXPECT_EQ(ReadBytes(kData / "starter/SUMMARY.TMD"), summary);
  for (const char* month : kMonths)
    EXPECT_EQ(ReadBytes(kData / "starter" / (std::string(month) + ".TMD")), EmptyMonthBytes()) << month;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kData / "starter"), {}), 14);
}

TEST(StarterBooks, HoldSeventyFiveDistinctTitlesAsTheEditorWritesThem) {
  const auto lines = SplitCrLf(ReadBytes(kData / "starter/ACCTNAME.TMD"));
  ASSERT_EQ(lines.size(), 75u);
  std::set<std::string> seen;
  for (const std::string& line : lines) {
    // Fourteen characters of title plus two quotes. A wrong length ends the test here, before the
    // line is indexed.
    ASSERT_EQ(line.size(), 16u) << line;
    EXPECT_EQ(line.front(), '"');
    EXPECT_EQ(line.back(), '"');
    EXPECT_NE(line[1], ' ') << line;
    EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
  }
  LedgerState state;
  ReadTitlesFile(state, kData / "starter");
  EXPECT_EQ(state.PETitles(1), "Advertising   ");
  EXPECT_EQ(state.PETitles(49), "Owner's Draw  ");
  EXPECT_EQ(state.SITitles(1), "Sales         ");
}

class DemoBooks : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadTitlesFile(company, kData / "demo");
    ReadSummaryFile(company, kData / "demo");
    // Has to follow the summary, since the names are turned to begin at the starting month read
    // from it.
    BuildMonthNames(company);
  }
  LedgerState company;
};

TEST_F(DemoBooks, SummaryTotalsAgreeWithTheMonthFiles) {
  EXPECT_EQ(company.StartMonth, 1);
  EXPECT_EQ(company.CurrentYear, "2026");
  EXPECT_EQ(company.CompanyName.size(), 20u);
  int monthsWithEntries = 0;
  for (int m = 1; m <= 12; ++m) {
    LedgerState month;
    ReadMonthFileNamed(month, kData / "demo", company.MonthNames(m));
    // Accounts count from 1 and index these arrays directly, hence the extra element.
    long long pe[kPEAccounts + 1] = {};
    long long si[kSIAccounts + 1] = {};
    for (int s = 1; s <= month.PEEntries.Count; ++s) pe[month.PEEntries(s).Account] += Cents(month.PEEntries(s).Amount);
    for (int s = 1; s <= month.DetailedSIEntries.Count; ++s)
      si[month.DetailedSIEntries(s).Account] += Cents(month.DetailedSIEntries(s).Amount);
    bool quick = false;
    bool comments = false;
    for (int d = 1; d <= kDays; ++d) {
      for (int a = 1; a <= kSIAccounts; ++a) {
        // Quick amounts go into the same S/I sums as the detailed entries, so the summary must
        // cover both.
        si[a] += Cents(month.QuickAmounts(d, a));
        quick = quick || month.QuickAmounts(d, a) != 0;
      }
      comments = comments || !month.DailyComments(d).empty();
    }
    // Month m is in column 2 * m, so March is column 6. A single division of whole cents gives the
    // double nearest to the decimal amount, which is why exact equality holds.
    for (int a = 1; a <= kPEAccounts; ++a)
      EXPECT_EQ(company.PETotals(a, 2 * m), static_cast<double>(pe[a]) / 100) << "P/E month " << m << " account " << a;
    for (int a = 1; a <= kSIAccounts; ++a)
      EXPECT_EQ(company.SITotals(a, 2 * m), static_cast<double>(si[a]) / 100) << "S/I month " << m << " account " << a;
    // A demo month is either filled in all four ways (P/E, detailed S/I, quick amounts, comments)
    // or empty in all four.
    const bool busy = month.PEEntries.Count > 0;
    EXPECT_EQ(busy, month.DetailedSIEntries.Count > 0) << m;
    EXPECT_EQ(busy, quick) << m;
    EXPECT_EQ(busy, comments) << m;
    if (busy) ++monthsWithEntries;
  }
  EXPECT_GE(monthsWithEntries, 3);
}

// The demo files are byte for byte what the program writes for their
// contents, so opening and saving the demo changes nothing.
TEST_F(DemoBooks, AreWrittenExactlyAsTheProgramWritesThem) {
  TempDir out;
  WriteTitlesFile(company, out.Path());
  WriteSummaryFile(company, out.Path());
  for (int m = 1; m <= 12; ++m) {
    LedgerState month;
    ReadMonthFileNamed(month, kData / "demo", company.MonthNames(m));
    WriteMonthFile(month, out.Path(), company.MonthNames(m));
  }
  for (const auto& entry : std::filesystem::directory_iterator(kData / "demo"))
    EXPECT_EQ(ReadBytes(out.Path() / entry.path().filename()), ReadBytes(entry.path())) << entry.path().filename();
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kData / "demo"), {}), 14);
}

}  // namespace
}  // namespace tallimon
