// Where the printed reports break their pages, which accounts they leave
// out, and figures too wide for their fields.
#include <gtest/gtest.h>

#include <algorithm>

#include "reports/entries_report.h"
#include "reports/month_ytd_reports.h"
#include "reports/printed_books.h"

namespace tallimon::testing {
namespace {

int CountStarting(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<int>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

class PrintedPaging : public ::testing::Test {
 protected:
  void SetUp() override { BuildHarbourBooks(t.state); }
  TestProgram t;
};

TEST_F(PrintedPaging, PEPageFullAtAccountSixtyLeavesAnEmptySheet) {
  // Accounts 1-20 untitled but with figures: one page reaches 50 counted
  // lines exactly at account 60 (7 + 28 + 3 + 12).
  for (int a = 1; a <= 20; ++a) t.state.PETitles(a) = PadTo("", kTitleWidth);
  PrintPEMonthYtdReport(t.program);
  const auto& lines = t.printer.lines;
  ASSERT_EQ(lines.size(), 57u);
  EXPECT_EQ(lines[7].substr(0, 24), " 21.      Expense 21    ");
  EXPECT_EQ(lines[55], "\f");
  EXPECT_EQ(lines[56], "\f");
  EXPECT_EQ(CountStarting(lines, "Date : "), 1);
  // 21..48: Current 12.5 * 966, Prior 100.25 * 966; the blank-titled
  // accounts' figures are not in it.
  EXPECT_EQ(lines[36], "          Subtotal  1-48     12,075.00     96,841.50    108,916.50");
  EXPECT_EQ(lines[54], "          Total  1-60        20,250.00  1,390,957.25  1,411,207.25");
  EXPECT_FALSE(t.screen.EscTrapOn());
}

TEST_F(PrintedPaging, PLPageFullAtAccountFortyEightLeavesAnEmptySheet) {
  // 7 heading + 14 S/I + 3, then 23 P/E accounts (26-48) and the subtotal's
  // 3 lines make 50 at account 48.
  for (int a = 1; a <= 25; ++a) t.state.PETitles(a) = PadTo("", kTitleWidth);
  PrintPLMonthYtdReport(t.program);
  const auto& lines = t.printer.lines;
  ASSERT_EQ(lines.size(), 55u);
  EXPECT_EQ(lines[52].substr(0, 21), "          Profit/Loss");
  EXPECT_EQ(lines[53], "\f");
  EXPECT_EQ(lines[54], "\f");
  EXPECT_EQ(CountStarting(lines, "Date : "), 1);
  EXPECT_EQ(CountStarting(lines, " 49."), 0);
}

EntryTable EntriesOf(int count) {
  EntryTable table;
  for (int i = 1; i <= count; ++i)
    table(i) = EntryRecord{1, PadTo("Payee", kPaidToWidth), PadTo("", kCommentWidth), PadTo("", kCheckWidth), 1, 10};
  table.Count = count;
  return table;
}

TEST_F(PrintedPaging, EntriesPageOfTwentyTwoItems) {
  struct Case {
    int count;
    std::size_t lines;
    int headings;
    std::size_t equalsAt;  // index of the "=" line
    std::string countLine;
  };
  const Case cases[] = {
      // heading, "=", count, form feed
      {0, 10, 1, 7, "     No. of Items    0                               Total          0.00"},
      // page full at the last slot: the totals open the next sheet
      {22, 55, 1, 52, "     No. of Items   22                               Total        220.00"},
      // item 23 under a second heading
      {23, 64, 2, 61, "     No. of Items   23                               Total        230.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    t.printer.lines.clear();
    PrintAllEntries(t.program, EntriesOf(c.count), "P/E");
    const auto& lines = t.printer.lines;
    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(CountStarting(lines, "Date : "), c.headings);
    EXPECT_EQ(lines[c.equalsAt], std::string(72, '='));
    EXPECT_EQ(lines[c.equalsAt + 1], c.countLine);
    EXPECT_EQ(lines.back(), "\f");
  }
  // The 23-item run: page 1 ends after item 22, page 2 opens with its
  // heading and item 23.
  EXPECT_EQ(t.printer.lines[51], "\f");
  EXPECT_EQ(t.printer.lines[55].substr(69), "Page  2 ");
  EXPECT_EQ(t.printer.lines[59].substr(0, 5), " 23  ");
}

TEST_F(PrintedPaging, FiguresTooWideForTheirFieldsCarryPercent) {
  struct Case {
    double current;
    std::string field;  // how Current prints after the title
  };
  const Case cases[] = {
      {1234567.89, "  1,234,567.89"},    // seven digits fill the field exactly
      {12345678.0, "  %12,345,678.00"},  // eight do not
      {-999999.99, "   -999,999.99"},
      {-1234567.0, "  %-1,234,567.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    t.printer.lines.clear();
    t.state.SITotals(1, 6) = c.current;
    t.state.SITotals(1, 5) = 0;
    PrintSIMonthYtdReport(t.program);
    EXPECT_EQ(t.printer.lines[7].substr(0, 24 + c.field.size()), "  1.      Income 1      " + c.field);
  }
  EntryTable table = EntriesOf(2);
  table(1).Amount = 999999.99;
  table(2).Amount = -123456.0;
  t.printer.lines.clear();
  PrintAllEntries(t.program, table, "P/E");
  EXPECT_EQ(t.printer.lines[7].substr(62), "999,999.99");
  EXPECT_EQ(t.printer.lines[9].substr(62), "%-123,456.00");
}

}  // namespace
}  // namespace tallimon::testing
