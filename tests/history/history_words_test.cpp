// The history told in an owner's words: each kind of line as the screens
// show the books, money as the reports print it, a line of no known form
// kept whole, and the commands printing them on the demo books.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

#include "books/money.h"
#include "cli/command_line.h"
#include "history_commands/history_words.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

AccountTitles DemoTitles() {
  AccountTitles titles;
  titles.pe.assign(60, "");
  titles.si.assign(15, "");
  titles.pe[14] = "Bank Charges";
  titles.pe[25] = "Ingredients";
  titles.pe[26] = "Packaging";
  titles.si[3] = "Wholesale";
  titles.si[13] = "Catering";
  return titles;
}

TEST(HistoryWords, EachKindOfLineReadsAsTheScreensShowIt) {
  struct Case {
    std::string line, words;
  };
  const Case cases[] = {
      {R"(MAR P/E entry 12 added: 26 "MONTHLY SERVICE FEE" "" "" 15 2)",
       "P/E entry added: 26 MAR, MONTHLY SERVICE FEE, account 15 Bank Charges, 2.00"},
      {R"(APR P/E entry 30 deleted: 6 "VALLEY MILLS" "POS 4431" "1110" 26 1850.5)",
       "P/E entry deleted: 6 APR, VALLEY MILLS (POS 4431), check 1110, account 26 Ingredients, 1,850.50"},
      {R"(APR S/I entry 9 removed: 30 "" "" "" 4 -1240)", "S/I entry removed: 30 APR, account 4 Wholesale, -1,240.00"},
      // The files' exponent letter, and an account with no title known.
      {R"(APR P/E entry 1 put back: 1 "Café" "" "" 44 1.2345D+04)",
       "P/E entry put back: 1 APR, Café, account 44, 12,345.00"},
      {"SUMMARY line 900, DEC S/I 14: 9239.539999999999 -> 9285.8", "DEC S/I 14 (Catering): 9,239.54 → 9,285.80"},
      {"SUMMARY line 207, month 4 P/E 26: 0 -> -0.00001", "month 4 P/E 26 (Ingredients): 0.00 → 0.00"},
      {R"(SUMMARY first line: "MY COMPANY          ",1,"2026" -> "Corner Bakery       ",7,"2027")",
       "Company and year: MY COMPANY, year from JAN 2026 → Corner Bakery, year from JUL 2027"},
      {"APR quick day 5 S/I 14: 0 -> 120.5", "Quick S/I, 5 APR, account 14 Catering: 0.00 → 120.50"},
      {R"(APR comment day 5: "                              " -> "Closed -> early               ")",
       "Daily comment, 5 APR: (blank) → Closed -> early"},
      {R"(ACCTNAME line 15, P/E 15: "Bank Charges  " -> "Bank Fees     ")",
       "Title of P/E account 15: Bank Charges → Bank Fees"},
      {R"(ACCTNAME line 74: "Misc. Income  " -> "Catering      ")", "Title of S/I account 14: Misc. Income → Catering"},
      {"APR P/E entries 1 to 30 sorted: 3 1 2", "P/E entries 1 to 30 of APR sorted"},
      {"APR S/I entries 2 to 4 back in the order they had", "S/I entries 2 to 4 of APR back in the order they had"},
      // Kept whole: a line not of the program's own form, a total that is
      // no number, and what the files alone can say.
      {R"(APR P/E entry 3 added: raw 7,"x",oops)", R"(APR P/E entry 3 added: raw 7,"x",oops)"},
      {"SUMMARY line 207, APR P/E 26: 12x -> 13", "APR P/E 26 (Ingredients): 12x → 13.00"},
      {"SUMMARY line 901: 1 -> 2", "SUMMARY line 901: 1 -> 2"},
      {"APR.TMD changed outside the program", "APR.TMD changed outside the program"},
  };
  const AccountTitles titles = DemoTitles();
  for (const Case& c : cases) EXPECT_EQ(InWords(c.line, titles), c.words) << c.line;
}

// Lines the reader takes whose texts hold the words' own marks (a colon,
// an arrow, a quote, a cell's name) read by their form, not by the first
// mark found; lines of no form, or across a line end, are kept whole.
TEST(HistoryWords, OddShapesReadByTheirForm) {
  struct Case {
    std::string line, words;
  };
  const Case cases[] = {
      {R"(MAR P/E entry 1 added: 3 "A: B -> C" "P/E 5: x" "" 15 2)",
       "P/E entry added: 3 MAR, A: B -> C (P/E 5: x), account 15 Bank Charges, 2.00"},
      {R"(MAR S/I entry 200 deleted: 31 "" "note" "" 14 0)", "S/I entry deleted: 31 MAR, (note), account 14 Catering, 0.00"},
      {R"(APR comment day 31: "say "hi"" -> "" -> "")", "Daily comment, 31 APR: say \"hi\" → \" -> \""},
      {"SUMMARY line 3, JAN P/E 2 S/I 14: 1 -> 2", "JAN P/E 2 S/I 14 (Catering): 1.00 → 2.00"},
      // The cell's name runs to the last " KIND A: ", which leaves no arrow.
      {"SUMMARY line 3, JAN P/E 2: 1 -> 2 S/I 14: 3", "SUMMARY line 3, JAN P/E 2: 1 -> 2 S/I 14: 3"},
      {R"(SUMMARY first line: "A",  13 ,"  " -> "B", 07	,"2027  ")",
       "Company and year: A, year from month 13 → B, year from JUL 2027"},
      {R"(SUMMARY first line: "A",x,"2026" -> "B",1,"2026")", "Company and year: \"A\",x,\"2026\" → B, year from JAN 2026"},
      {R"(ACCTNAME line 075: "" -> "x")", "Title of S/I account 15: (blank) → x"},
      {"APR quick day 5 S/I 14: -0 -> 007.1", "Quick S/I, 5 APR, account 14 Catering: 0.00 → 7.10"},
      {"APR quick day 5 S/I 1: -0.5 -> 123456789012.34", "Quick S/I, 5 APR, account 1: -0.50 → 123,456,789,012.34"},
      {"APR quick day 5 S/I 1: 1234567890123 -> 1.005", "Quick S/I, 5 APR, account 1: 1,234,567,890,123.00 → 1.01"},
      {"APR quick day 5 S/I 1: +1 -> 1. ", "Quick S/I, 5 APR, account 1: 1.00 → 1. "},
      {"APR P/E entries 1 to 3 sorted: 2 3 1", "P/E entries 1 to 3 of APR sorted"},
      {"APR P/E entries 1 to 3 sortedly", "APR P/E entries 1 to 3 sortedly"},
      {"APR P/E entry 3 was: 1 \"\" \"\" \"\" 1 2", "APR P/E entry 3 was: 1 \"\" \"\" \"\" 1 2"},
      {"APR P/E entry 3 added: 1 \"\" \"\" \"\" 1 2 3", "APR P/E entry 3 added: 1 \"\" \"\" \"\" 1 2 3"},
      {"APR quick day 5 S/I 14: 0 -> 1\r", "APR quick day 5 S/I 14: 0 -> 1\r"},
      {"Apr quick day 5 S/I 14: 0 -> 1", "Apr quick day 5 S/I 14: 0 -> 1"},
      {"", ""},
  };
  const AccountTitles titles = DemoTitles();
  for (const Case& c : cases) EXPECT_EQ(InWords(c.line, titles), c.words) << c.line;
}

TEST(HistoryWords, AnEditNamesTheFieldsItChanged) {
  const AccountTitles titles = DemoTitles();
  const std::vector<std::string> lines = {
      R"(APR P/E entry 3 was: 6 "VALLEY MILLS" "" "" 26 96.4)",
      R"(APR P/E entry 3 now: 7 "VALLEY MILLS" "flour" "" 27 100)",
      // A "was" whose "now" is of another entry is no pair.
      R"(APR P/E entry 4 was: 6 "A" "" "" 26 1)",
      R"(APR P/E entry 5 now: 6 "A" "" "" 26 2)",
      // Amounts the same once shown are no change.
      R"(APR P/E entry 6 was: 6 "A" "" "" 26 96.4)",
      R"(APR P/E entry 6 now: 6 "A" "" "" 26 96.40)",
  };
  const std::vector<std::string> words = ChangeInWords(lines, titles);
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0],
            "P/E entry changed: 6 APR, VALLEY MILLS, account 26 Ingredients, 96.40; day 6 → 7, comment (blank) → flour, "
            "account 26 Ingredients → account 27 Packaging, amount 96.40 → 100.00");
  EXPECT_EQ(words[1], lines[2]);
  EXPECT_EQ(words[2], lines[3]);
  EXPECT_EQ(words[3], "P/E entry changed: 6 APR, A, account 26 Ingredients, 96.40; unchanged");
}

// Money is read off an amount's digits where that is sure, else from
// the double it reads as: either way the cents the books take from that
// double (Cents rounds its shortest digits), shown as the reports show
// them. Amounts of every length, and those a rounding hangs on: a half
// cent, and the digits a double's neighbours print as.
TEST(HistoryWords, MoneyIsTheCentsOfTheDoubleTheAmountReadsAs) {
  std::mt19937_64 random(20270105);
  auto digits = [&](std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  std::vector<std::string> amounts = {"0", "-0", "0.00", "-0.004", "-0.005", "0.0049999999999999", "0.005",
                                      "1.005", "2.675", "1.0049999999999999", "123456789012.345", "-591.3400000000001",
                                      "361.5899999999997", "9239.539999999999", "999999999999999.99", "0000000.015"};
  char text[64];
  for (int i = 0; i < 40000; ++i) {
    // Drawn digits, a run of 9s or 0s after a 4 or 5 at the third place.
    std::string amount = (random() % 4 == 0 ? "-" : "") + digits(1 + random() % 15);
    if (random() % 5 != 0) {
      amount += "." + digits(random() % 4);
      if (random() % 2 == 0) amount += std::string(1, random() % 2 ? '4' : '5') + std::string(random() % 16, random() % 2 ? '9' : '0');
      amount += digits(random() % 3);
    }
    amounts.push_back(amount);
    // A double near a half cent, as its neighbours print.
    const double half = (static_cast<double>(random() % 100000000) + 0.5) / 100.0;
    for (const char* format : {"%.15g", "%.16g", "%.17g"}) {
      for (const double value : {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300)}) {
        std::snprintf(text, sizeof text, format, value);
        if (std::string(text).find('e') == std::string::npos) amounts.push_back(text);
      }
    }
  }
  const AccountTitles titles;
  for (const std::string& amount : amounts) {
    const std::string expected = GroupedCentsText(Cents(SnapToZero(std::strtod(amount.c_str(), nullptr))));
    ASSERT_EQ(InWords("APR quick day 5 S/I 14: 0 -> " + amount, titles), "Quick S/I, 5 APR, account 14: 0.00 \xE2\x86\x92 " + expected)
        << amount;
  }
}

class HistoryWordsOnBooks : public ::testing::Test {
 public:
  void SetUp() override { t.CopyDemoBooks(); }
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", t.dir.Path().string()});
    FixedClock clock;
    out.str("");
    return RunCommandLine(args, out, err, clock);
  }
  TestProgram t;
  std::ostringstream out, err;
};

// history and undo over an import of the demo books: sentences with the
// books' titles and money, the files' checks only after them in the
// whole change, and not paged when the output is no terminal.
TEST_F(HistoryWordsOnBooks, HistoryAndUndoSpeakInTheBooksTerms) {
  WriteBytes(t.dir.Path() / "may.csv", "Date,Description,Amount\n05/02/2026,CITY POWER & LIGHT,-212.18\n");
  WriteBytes(t.dir.Path() / "import.rules", "dates MDY\npayee city power => P/E 35\n");
  ASSERT_EQ(Run({"import", (t.dir.Path() / "may.csv").string(), "--apply"}), 0) << out.str() << err.str();
  const std::string entry = "P/E entry added: 2 MAY, CITY POWER & LIGHT, account 35 Utilities, 212.18\n";
  ASSERT_EQ(Run({"history"}), 0);
  EXPECT_NE(out.str().find("    " + entry), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find("file "), std::string::npos) << out.str();
  ASSERT_EQ(Run({"history", "1"}), 0);
  const std::string whole = out.str();
  const std::size_t total = whole.find("MAY P/E 35 (Utilities): ");
  const std::size_t checks = whole.find("    file MAY.TMD ");
  ASSERT_NE(total, std::string::npos) << whole;
  ASSERT_NE(checks, std::string::npos) << whole;
  EXPECT_LT(total, checks);
  EXPECT_EQ(whole.find(" -> ", 0), whole.find(" -> ", checks - 1)) << "only the checks keep the files' arrow";
  ASSERT_EQ(Run({"undo"}), 0);
  EXPECT_NE(out.str().find("P/E entry removed: 2 MAY, CITY POWER & LIGHT, account 35 Utilities, 212.18\n"),
            std::string::npos)
      << out.str();
  // Titles that cannot be read leave the accounts their numbers.
  WriteBytes(t.dir.Path() / "ACCTNAME.TMD", "\"only one\"\r\n");
  ASSERT_EQ(Run({"history"}), 0) << err.str();
  EXPECT_NE(out.str().find("P/E entry added: 2 MAY, CITY POWER & LIGHT, account 35, 212.18\n"), std::string::npos)
      << out.str();
}

}  // namespace
}  // namespace tallimon::testing
