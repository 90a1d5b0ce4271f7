// tallimon check and check --repair on the demo books: the summary's month
// totals against the month files, to the cent, and the repair that
// rewrites only the totals that differ, in place of the summary file.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "datafiles/month_files.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

// The demo books with some of their stored totals changed.
class CheckBooks : public ::testing::Test {
 protected:
  void SetUp() override {
    t.CopyDemoBooks();
    summary = SplitCrLf(ReadBytes(SummaryPath()));
  }
  std::filesystem::path SummaryPath() const { return t.dir.Path() / "SUMMARY.TMD"; }
  // Line numbers of SUMMARY.TMD (1-based) for month m of the fiscal year.
  static int PELine(int m, int account) { return 2 + 60 * (m - 1) + account - 1; }
  static int SILine(int m, int account) { return 722 + 15 * (m - 1) + account - 1; }
  void SetSummaryLine(int line, const std::string& text) {
    std::vector<std::string> lines = summary;
    lines[static_cast<std::size_t>(line - 1)] = text;
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    WriteBytes(SummaryPath(), bytes);
    summary = lines;
  }
  int Check(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"-C", t.dir.Path().string(), "check"};
    args.insert(args.end(), extra.begin(), extra.end());
    FixedClock clock;
    out.str("");
    err.str("");
    return RunCommandLine(args, out, err, clock);
  }

  TestProgram t;
  std::vector<std::string> summary;
  std::ostringstream out, err;
};

TEST_F(CheckBooks, AgreeingBooksSayItAndChangeNothing) {
  const std::string before = ReadBytes(SummaryPath());
  EXPECT_EQ(Check(), 0);
  EXPECT_EQ(out.str(), "SUMMARY.TMD agrees with the twelve month files.\n");
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(Check({"--repair"}), 0);
  EXPECT_EQ(ReadBytes(SummaryPath()), before);
}

TEST_F(CheckBooks, ListsEveryTotalThatDiffersToTheCent) {
  SetSummaryLine(PELine(4, 26), "3000");                          // APR Ingredients: 3628.72 in the file
  SetSummaryLine(SILine(1, 2), "1");                              // JAN Coffee Bar: 6184.16
  SetSummaryLine(SILine(1, 1), summary[SILine(1, 1) - 1] + "1");  // a tenth of a cent more: agrees
  const std::string before = ReadBytes(SummaryPath());
  EXPECT_EQ(Check(), 1);
  EXPECT_EQ(out.str(),
            "Month  Account  Title                  Summary         Entries      Difference\n"
            "JAN    S/I 2    Coffee Bar                1.00         6184.16         6183.16\n"
            "APR    P/E 26   Ingredients            3000.00         3628.72          628.72\n"
            "2 totals in SUMMARY.TMD differ from the month files; "
            "tallimon check --repair rewrites them from the month files.\n");
  EXPECT_EQ(ReadBytes(SummaryPath()), before);
}

TEST_F(CheckBooks, SalesIncomeCountsDetailedEntriesAndQuickAmounts) {
  // A quick amount and a detailed entry changed in MAR's file, not in the
  // summary: S/I account 1 is 10 more, account 4 the entry's 0.01 less.
  auto month = std::make_unique<LedgerState>();
  ReadMonthFileNamed(*month, t.dir.Path(), "MAR");
  month->QuickAmounts(17, 1) += 10;
  ASSERT_GT(month->DetailedSIEntries.Count, 0);
  EntryRecord& entry = month->DetailedSIEntries(1);
  entry.Amount -= 0.01;
  const int account = entry.Account;
  WriteMonthFile(*month, t.dir.Path(), "MAR");
  EXPECT_EQ(Check(), 1);
  const std::string text = out.str();
  EXPECT_NE(text.find("MAR    S/I 1 "), std::string::npos) << text;
  EXPECT_NE(text.find("10.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("MAR    S/I " + std::to_string(account) + " "), std::string::npos) << text;
  EXPECT_NE(text.find("-0.01\n"), std::string::npos) << text;
  EXPECT_NE(text.find("2 totals"), std::string::npos) << text;
}

TEST_F(CheckBooks, RepairRewritesOnlyTheTotalsThatDiffer) {
  SetSummaryLine(PELine(4, 26), "3000");
  SetSummaryLine(SILine(1, 2), "1");
  const std::string agreeing = summary[SILine(1, 1) - 1] + "1";
  SetSummaryLine(SILine(1, 1), agreeing);
  EXPECT_EQ(Check({"--repair"}), 0);
  EXPECT_NE(out.str().find("APR    P/E 26   Ingredients            3000.00         3628.72"), std::string::npos);
  EXPECT_TRUE(out.str().ends_with("SUMMARY.TMD rewritten: 2 totals now as the month files give them.\n")) << out.str();
  const std::vector<std::string> repaired = SplitCrLf(ReadBytes(SummaryPath()));
  ASSERT_EQ(repaired.size(), summary.size());
  for (std::size_t i = 0; i < summary.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (line == PELine(4, 26))
      EXPECT_EQ(repaired[i], "3628.72");
    else if (line == SILine(1, 2))
      EXPECT_EQ(repaired[i], "6184.16");
    else
      EXPECT_EQ(repaired[i], summary[i]) << "line " << line;
  }
  EXPECT_EQ(Check(), 0) << out.str();
  // No temporary file or commit record is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(t.dir.Path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
}

}  // namespace
}  // namespace tallimon::testing

namespace tallimon::testing {
namespace {

// Each file is read once, the history after the books: damage in a month
// file is told before a history that is no file at all, and a history
// beside sound books is checked against the very bytes check read.
TEST_F(CheckBooks, TheBooksAreToldBeforeTheHistoryStandingBesideThem) {
  std::filesystem::create_symlink("/etc/passwd", t.dir.Path() / "HISTORY.TXT");
  const std::filesystem::path march = t.dir.Path() / "MAR.TMD";
  const std::string sound = ReadBytes(march);
  WriteBytes(march, "7\r\n" + sound.substr(sound.find('\n') + 1));
  EXPECT_EQ(Check(), 2);
  EXPECT_NE(err.str().find("MAR.TMD is damaged"), std::string::npos) << err.str();
  WriteBytes(march, sound);
  EXPECT_EQ(Check(), 2);
  EXPECT_NE(err.str().find("HISTORY.TXT"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace tallimon::testing
