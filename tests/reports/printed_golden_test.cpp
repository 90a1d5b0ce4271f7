// The printed reports compared with their expected pages, each printed
// from the printed reports menu as a user would choose it.
#include <gtest/gtest.h>

#include "reports/printed_books.h"
#include "reports/reports_menus.h"

namespace tallimon::testing {
namespace {

// Googletest builds a new fixture for each test, so titles, entries and amounts changed in one
// test never reach another.
class PrintedGolden : public ::testing::Test {
 protected:
  void SetUp() override { BuildHarbourBooks(t.state); }

  // The keys choose a report; "R" then leaves the menu.
  void RunMenu(std::initializer_list<std::string> keys) {
    t.terminal.Keys(keys);
    t.terminal.Keys({"R"});
    PrintedReportsMenu(t.program);
    // Keys can be left over in two places, the script's queue and the screen's read-ahead, so both
    // are checked; a leftover would mean the menu took a different path.
    EXPECT_TRUE(t.terminal.Empty());
    EXPECT_EQ(t.screen.ReadKey(), "");
    EXPECT_FALSE(t.screen.EscTrapOn());
  }

  TestProgram t;
};

// Account 5 is negative and account 60 runs to seven digits, so sign and field width are tested
// too. The books give accounts 1-48 a Current sum of 14,700 - 62.50 - 30.75 = 14,606.75.
TEST_F(PrintedGolden, PEMonthYtdTwoPagesWithSubtotalsAndTotal) {
  RunMenu({"2"});
  ExpectGolden(t.printer, "printed_pe_month_ytd.txt");
}

// Account 7 has no title but does hold figures, 283.50 and 2,175.25, so printing it by mistake
// would show up against the expected page.
TEST_F(PrintedGolden, SIMonthYtdSkipsBlankTitledAccount) {
  RunMenu({"4"});
  ExpectGolden(t.printer, "printed_si_month_ytd.txt");
}

// Accounts 49 to 60 have titles and figures as well, among them the 1,234,567.25 of account 60,
// and must stay off this report.
TEST_F(PrintedGolden, PLMonthYtdIncomeThenExpensesOneToFortyEight) {
  RunMenu({"8"});
  ExpectGolden(t.printer, "printed_pl_month_ytd.txt");
}

TEST_F(PrintedGolden, AllEntriesKeepsDeletedSlotNumbered) {
  auto entry = [](int day, const char* paidTo, const char* comment, const char* check, int account, double amount) {
    return EntryRecord{static_cast<std::int16_t>(day),     PadTo(paidTo, kPaidToWidth),
                       PadTo(comment, kCommentWidth),      PadTo(check, kCheckWidth),
                       static_cast<std::int16_t>(account), amount};
  };
  EntryTable& pe = t.state.PEEntries;
  pe(1) = entry(3, "Harbour Fuel Co", "Diesel for the van", "1001", 12, 250.75);
  // Day 99 marks the deleted slot. It still counts towards Count, which is why that is 4 with
  // Deleted at 1, and the entries after it keep numbers 3 and 4.
  pe(2) = entry(99, "Cancelled", "never paid", "1000", 7, 5000);
  pe(3) = entry(17, "Quayside Stationers", "Paper and toner", "CASH", 4, -18.5);
  pe(4) = entry(28, "Port Authority", "Mooring fees for the quarter", "1002", 48, 123456.25);
  pe.Count = 4;
  pe.Deleted = 1;
  RunMenu({"3"});
  ExpectGolden(t.printer, "printed_all_entries.txt");
}

TEST_F(PrintedGolden, DetailedEntriesCarryTheirKindInTheTitle) {
  t.state.DetailedSIEntries(1) =
      EntryRecord{9, PadTo("Walk-in sale", kPaidToWidth), PadTo("", kCommentWidth), PadTo("", kCheckWidth), 2, 75};
  t.state.DetailedSIEntries.Count = 1;
  // A decoy in the other table: a report reading the wrong one would show this payee and a total
  // of 1.00.
  t.state.PEEntries(1) = EntryRecord{1, PadTo("Not this table", kPaidToWidth), "", "", 1, 1};
  t.state.PEEntries.Count = 1;
  RunMenu({"5"});
  // An entries report without items takes 10 lines and an item adds two, hence 12.
  ASSERT_EQ(t.printer.lines.size(), 12u);
  EXPECT_EQ(t.printer.lines[3], "Date : 12-22-2026         All Detailed S/I Entries Report for JUN    Page  1 ");
  EXPECT_EQ(t.printer.lines[7],
            "  1  JUN  9   " + PadTo("Walk-in sale", 30) + "   " + "      " + "     2        75.00");
  EXPECT_EQ(t.printer.lines[10], "     No. of Items    1                               Total         75.00");
}

TEST_F(PrintedGolden, QuickSIDayTableWithSecondAndFourthColumns) {
  LedgerState& s = t.state;
  s.SITitles(3) = PadTo("Repairs", kTitleWidth);
  s.SITitles(9) = PadTo("Mooring Rental", kTitleWidth);
  for (int d = 1; d <= kDays; ++d) {
    // Days divisible by 3 hold zero, so the column mixes zero and non-zero days; its sum is 331 *
    // 15.25 = 5,047.75.
    s.QuickAmounts(d, 3) = d % 3 != 0 ? d * 15.25 : 0;
    s.QuickAmounts(d, 9) = (d == 1 || d == 15 || d == 31) ? 1000.5 : (d == 2 ? -20.25 : 0);
    s.QuickAmounts(d, 1) = 77;  // accounts nobody picked
    s.QuickAmounts(d, 4) = 66;
    s.DailyComments(d) = PadTo("", kDailyCommentWidth);
  }
  s.DailyComments(1) = PadTo("Open day", kDailyCommentWidth);
  s.DailyComments(2) = PadTo("Refund", kDailyCommentWidth);
  s.DailyComments(15) = "Regatta weekend";  // longer than the report's 10
  s.DailyComments(31) = PadTo("Month end", kDailyCommentWidth);
  // First field left blank, second 3, third blank, fourth 9 and print;
  // then Enter on the blank first field leaves the form.
  RunMenu({"6", keys::kDown, "3", keys::kEnter, keys::kDown, "9", keys::kEnter, keys::kEnter});
  ExpectGolden(t.printer, "printed_quick_si.txt");
}

}  // namespace
}  // namespace tallimon::testing
