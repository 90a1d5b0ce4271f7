// The exports' dates, names and fields on small books whose fiscal year
// starts in July 2027, so that FEB is February 2028, a leap month: a day
// the calendar lacks goes on the month's last day with the typed day kept,
// titles become safe and distinct account names, and zero quick amounts
// are left out. The tools that read the exports are run on larger books in
// test_journal_peers.py and test_csv_export.py.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

EntryRecord Entry(int day, const std::string& paidTo, const std::string& comment, const std::string& check, int account,
                  double amount) {
  return EntryRecord{static_cast<std::int16_t>(day), PadTo(paidTo, kPaidToWidth),        PadTo(comment, kCommentWidth),
                     PadTo(check, kCheckWidth),      static_cast<std::int16_t>(account), amount};
}

class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    LedgerState books;
    books.CompanyName = PadTo("Leap Year Cafe", kCompanyWidth);
    books.CurrentYear = "2027";
    books.StartMonth = 7;
    BuildMonthNames(books);
    for (int a = 1; a <= kPEAccounts; ++a) books.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
    for (int a = 1; a <= kSIAccounts; ++a) books.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
    books.PETitles(5) = PadTo("", kTitleWidth);
    books.PETitles(6) = PadTo("Misc", kTitleWidth);
    books.PETitles(7) = PadTo("Misc", kTitleWidth);
    books.SITitles(2) = PadTo("Sales: shop", kTitleWidth);
    books.SITitles(3) = PadTo("Walk  in", kTitleWidth);
    books.PETitles(51) = PadTo("Cash", kTitleWidth);
    WriteTitlesFile(books, t.dir.Path());
    WriteSummaryFile(books, t.dir.Path());
    for (int m = 1; m <= 12; ++m) {
      LedgerState month;
      const std::string name = books.MonthNames(m);
      if (name == "JUL") {
        month.QuickAmounts(31, 3) = 5.5;
        month.DailyComments(31) = "Rain, wind";
      }
      if (name == "FEB") {
        month.PEEntries(1) = Entry(30, "Late filer", "on time", "1001", 5, 12.345);
        month.PEEntries(2) = Entry(3, "Corner Shop", "", "cash", 7, -2);
        month.PEEntries(3) = Entry(4, "Bank | Loans", "", "cash", 50, 650);
        month.PEEntries.Count = 3;
      }
      if (name == "APR") {
        month.DetailedSIEntries(1) = Entry(31, "Walk-in", "", "", 2, 40);
        month.DetailedSIEntries.Count = 1;
      }
      WriteMonthFile(month, t.dir.Path(), name);
    }
  }
  std::string Export(const std::string& kind) {
    FixedClock clock;
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine({"-C", t.dir.Path().string(), "export", kind}, out, err, clock), 0) << err.str();
    return out.str();
  }

  TestProgram t;
};

TEST_F(Exports, CsvRowsInTheFiscalYearsOrder) {
  EXPECT_EQ(Export("csv"),
            "month,date,kind,payee,comment,check,account number,account title,amount\r\n"
            "JUL,2027-07-31,Quick S/I,,\"Rain, wind\",,3,Walk  in,5.50\r\n"
            "FEB,2028-02-03,P/E,Corner Shop,,cash,7,Misc,-2.00\r\n"
            "FEB,2028-02-04,P/E,Bank | Loans,,cash,50,Expense 50,650.00\r\n"
            "FEB,2028-02-29,P/E,Late filer,on time (entered as FEB 30),1001,5,,12.35\r\n"
            "APR,2028-04-30,Detailed S/I,Walk-in,(entered as APR 31),,2,Sales: shop,40.00\r\n");
}

TEST_F(Exports, JournalNamesAccountsAndDatesTransactions) {
  const std::string journal = Export("journal");
  // Accounts 49-60 are outside the profit and loss: equity, liabilities
  // or assets, each declared with its type; none takes the name of cash.
  for (const char* declared :
       {"\ncommodity $\n    format $1000.00\n", "; P/E account 5\naccount Expenses:5\n    ; type: X\n",
        "; P/E account 6\naccount Expenses:Misc\n    ; type: X\n",
        "; P/E account 7\naccount Expenses:Misc (7)\n    ; type: X\n",
        "; P/E account 48\naccount Expenses:Expense 48\n    ; type: X\n",
        "; P/E account 49\naccount Equity:Expense 49\n    ; type: E\n",
        "; P/E account 50\naccount Liabilities:Expense 50\n    ; type: L\n",
        "; P/E account 51\naccount Assets:Cash (51)\n    ; type: A\n",
        "; P/E account 60\naccount Equity:Expense 60\n    ; type: E\n",
        "; S/I account 2\naccount Income:Sales- shop\n    ; type: R\n",
        "; S/I account 3\naccount Income:Walk in\n    ; type: R\n",
        "account Assets:Cash\n    ; type: C\naccount Assets:Bank\n    ; type: C\n"})
    EXPECT_NE(journal.find(declared), std::string::npos) << declared;
  const char* const transactions[] = {
      "\n2027-07-31 Quick S/I\n"
      "    ; Rain, wind\n"
      "    Assets:Cash                                        $5.50\n"
      "    Income:Walk in                                    $-5.50\n",
      "\n2028-02-03 Corner Shop\n"
      "    Expenses:Misc (7)                                 $-2.00\n"
      "    Assets:Cash                                        $2.00\n",
      // hledger would split the payee at "|".
      "\n2028-02-04 Bank \u00a6 Loans\n"
      "    Liabilities:Expense 50                           $650.00\n"
      "    Assets:Cash                                     $-650.00\n",
      "\n2028-02-29 (1001) Late filer\n"
      "    ; on time\n"
      "    ; entered as FEB 30\n"
      "    Expenses:5                                        $12.35\n"
      "    Assets:Bank                                      $-12.35\n",
      "\n2028-04-30 Walk-in\n"
      "    ; entered as APR 31\n"
      "    Assets:Cash                                       $40.00\n"
      "    Income:Sales- shop                               $-40.00\n",
  };
  // After the declarations, exactly these, in this order.
  std::string expected;
  for (const char* transaction : transactions) expected += transaction;
  const std::size_t first = journal.find("\n2027-");
  ASSERT_NE(first, std::string::npos) << journal;
  EXPECT_EQ(journal.substr(first), expected);
}

TEST_F(Exports, AYearThatIsNoCalendarYearIsRefused) {
  LedgerState books;
  ReadTitlesFile(books, t.dir.Path());
  ReadSummaryFile(books, t.dir.Path());
  // A year no reader takes is the summary's damage, for every command; a
  // blank one reads, but the exports cannot date the entries by it.
  struct Case {
    const char* year;
    const char* err;
  };
  const Case cases[] = {
      {"next", "tallimon: SUMMARY.TMD is damaged (line 1: a year that is no calendar year, \"next\")."},
      {"    ", "tallimon: SUMMARY.TMD gives no year, and the entries cannot be dated without one"},
  };
  for (const Case& c : cases) {
    books.CurrentYear = c.year;
    WriteSummaryFile(books, t.dir.Path());
    for (const char* kind : {"journal", "csv"}) {
      FixedClock clock;
      std::ostringstream out, err;
      EXPECT_EQ(RunCommandLine({"-C", t.dir.Path().string(), "export", kind}, out, err, clock), 2);
      EXPECT_EQ(out.str(), "");
      EXPECT_TRUE(err.str().starts_with(c.err)) << err.str();
    }
  }
}

// The year page's legend keys a loss only when a month shows one (FEB
// here), and a kept year with no entry at all (the starter books the
// new-year set-up kept) is left off the page until it has one.
TEST_F(Exports, TheYearPageLeavesOffWhatIsNotThere) {
  const std::string key = "<text class=\"key\"";
  auto keyed = [&](const std::string& page, const std::string& word) {
    return page.find(key) != std::string::npos && page.find("\">" + word + "</text>") != std::string::npos;
  };
  {
    // The summary's totals from the months, as the page reads them.
    FixedClock clock;
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine({"-C", t.dir.Path().string(), "check", "--repair"}, out, err, clock), 0) << err.str();
  }
  std::string page = Export("html");
  EXPECT_TRUE(keyed(page, "Loss"));
  TestProgram demo;
  demo.CopyDemoBooks();
  {
    FixedClock clock;
    std::ostringstream out, err;
    ASSERT_EQ(RunCommandLine({"-C", demo.dir.Path().string(), "export", "html"}, out, err, clock), 0) << err.str();
    EXPECT_TRUE(keyed(out.str(), "Profit"));
    EXPECT_FALSE(keyed(out.str(), "Loss")) << "the demo books make a profit every month";
  }

  const std::filesystem::path kept = t.dir.Path() / "2026";
  std::filesystem::create_directory(kept);
  LedgerState last;  // no totals, no entries
  ReadTitlesFile(last, t.dir.Path());
  last.CompanyName = PadTo("Leap Year Cafe", kCompanyWidth);
  last.CurrentYear = "2026";
  last.StartMonth = 7;
  BuildMonthNames(last);
  WriteTitlesFile(last, kept);
  WriteSummaryFile(last, kept);
  for (int m = 1; m <= 12; ++m) WriteMonthFile(LedgerState{}, kept, last.MonthNames(m));
  page = Export("html");
  EXPECT_EQ(page.find("2026/"), std::string::npos) << "no word of the kept folder";
  EXPECT_EQ(page.find("h-against"), std::string::npos);
  EXPECT_FALSE(keyed(page, "Last year"));

  LedgerState month;
  month.PEEntries(1) = Entry(2, "Last year's rent", "", "", 26, 100);
  month.PEEntries.Count = 1;
  WriteMonthFile(month, kept, "AUG");
  page = Export("html");
  EXPECT_NE(page.find("beside last year, 2026 (kept in 2026/)"), std::string::npos);
  EXPECT_NE(page.find("h-against"), std::string::npos);
  EXPECT_TRUE(keyed(page, "Last year"));
}

}  // namespace
}  // namespace tallimon::testing
