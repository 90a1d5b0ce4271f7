// The OFX side of the import without libofx: the lines tallimon-ofx hands
// back checked field by field, what the file itself writes of each
// transaction (DTPOSTED, TRNAMT, FITID), the time limit's setting, and the
// choice of one account of several with its transfers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "command/books_access.h"
#include "import/import_ofx.h"

namespace tallimon {
namespace {

// The message of the CommandFailure that f throws, or "" when none.
template <typename F>
std::string Failure(F&& f) {
  // Any other type of exception goes past the handler and fails the test by itself, so a result of
  // "" means that f ran to its end or threw a CommandFailure with an empty text.
  try {
    f();
  } catch (const CommandFailure& error) {
    // The text is copied into the returned string here, because the pointer from what() is tied to
    // error, which is gone once the handler ends.
    return error.what();
  }
  return "";
}

const std::string kAccount = "A\t1\tCHECKING\t000123456789\n";

// WriteOfxRows and ParseOfxRows have to agree on one line format, so the test sends a statement
// through both. The backslashes and the letters beyond ASCII are there because an escape applied
// on one side only would change them.
TEST(OfxLines, RoundTripKeepsAccountsAndTexts) {
  Statement written;
  written.accounts = {{"1", "CHECKING", "000123456789"}, {"2", "SAVINGS", "98-76"}};
  StatementRow row;
  row.line = 1;
  // This is the id of the second account, the first member of its entry above, and neither its
  // index nor its number.
  row.account = "2";
  row.date = {2026, 2, 28};
  row.cents = -123456;
  row.id = "FIT\\1";
  row.payee = "Caf\u00e9 \\ Shop";
  row.memo = "\u0141\u00f3d\u017a";
  row.check = "1001";
  written.rows.push_back(row);
  const Statement read = ParseOfxRows(WriteOfxRows(written, ""), "s.ofx");
  ASSERT_EQ(read.accounts.size(), 2u);
  EXPECT_EQ(read.accounts[1].number, "98-76");
  ASSERT_EQ(read.rows.size(), 1u);
  const StatementRow& r = read.rows[0];
  EXPECT_EQ(r.account, "2");
  // The date is packed into one number so that a single comparison covers all three parts: 2026 *
  // 10000 + 2 * 100 + 28 = 20260228.
  EXPECT_EQ(r.date.year * 10000 + r.date.month * 100 + r.date.day, 20260228);
  EXPECT_EQ(r.cents, -123456);
  EXPECT_EQ(r.id, "FIT\\1");
  EXPECT_EQ(r.payee, "Caf\u00e9 \\ Shop");
  EXPECT_EQ(r.memo, "\u0141\u00f3d\u017a");
  EXPECT_EQ(r.check, "1001");
  // Nothing above sets where on the written statement, so the word comes from ParseOfxRows. It is
  // the word that stands before a row's number in the messages of the next test.
  EXPECT_EQ(read.where, "transaction");
}

// Every line the reader might send wrongly is refused, naming the
// statement and, for a row, its transaction.
TEST(OfxLines, EveryFieldChecked) {
  struct Case {
    std::string lines;
    const char* named;  // in the message
  };
  // A row is nine fields split by tabs and closed by a newline: R, row number, account id, date,
  // cents, id, payee, memo, check. The last two are empty here, but their tabs still have to be
  // there.
  const std::string good = "R\t1\t1\t2026-05-07\t-4510\tF1\tShop\t\t\n";
  // Most cases change one thing in the good row. The first amount fits a long long, but its
  // negation would not; the second is one past the largest long long; the third is 10^13, one cent
  // more than the largest amount OfxAmountCents takes below. Texts fail for a control character,
  // an escaped tab, bytes that are not UTF-8 or one character over the limit. Row numbers have to
  // start at 1 and go on without repeats, which is why a first row numbered 2 and the good row
  // sent twice are both refused.
  const Case cases[] = {
      {"R\t1\t1\t2026-05-07\t-9223372036854775808\tF1\tShop\t\t\n", "transaction 1: its reader sent an amount"},
      {"R\t1\t1\t2026-05-07\t9223372036854775808\tF1\tShop\t\t\n", "transaction 1: its reader sent an amount"},
      {"R\t1\t1\t2026-05-07\t10000000000000\tF1\tShop\t\t\n", "transaction 1: its reader sent an amount"},
      {"R\t1\t1\t2026-05-07\t12.5\tF1\tShop\t\t\n", "transaction 1: its reader sent an amount"},
      {"R\t1\t1\t2026-02-29\t-1\tF1\tShop\t\t\n", "transaction 1: its reader sent no calendar day"},
      {"R\t1\t1\t2026-13-01\t-1\tF1\tShop\t\t\n", "transaction 1: its reader sent no calendar day"},
      {"R\t1\t1\t2026-04-31\t-1\tF1\tShop\t\t\n", "transaction 1: its reader sent no calendar day"},
      {"R\t1\t1\t0000-01-01\t-1\tF1\tShop\t\t\n", "transaction 1: its reader sent no calendar day"},
      {"R\t1\t1\t2026-5-7\t-1\tF1\tShop\t\t\n", "transaction 1: its reader sent no calendar day"},
      {"R\t1\t1\t2026-05-07\t-1\tF1\tShop\x1b[2J\t\t\n", "transaction 1: its reader sent a text"},
      {"R\t1\t1\t2026-05-07\t-1\tF1\tShop\\tTab\t\t\n", "transaction 1: its reader sent a text"},
      {"R\t1\t1\t2026-05-07\t-1\tF1\tCaf\xe9\t\t\n", "transaction 1: its reader sent a text"},
      {"R\t1\t1\t2026-05-07\t-1\tF1\t\xc0\xaf\t\t\n", "transaction 1: its reader sent a text"},
      {"R\t1\t1\t2026-05-07\t-1\tF1\t" + std::string(kOfxTextLimit + 1, 'x') + "\t\t\n",
       "transaction 1: its reader sent a text"},
      {"R\t1\t2\t2026-05-07\t-1\tF1\tShop\t\t\n", "transaction 1: its reader sent an account"},
      {"R\t2\t1\t2026-05-07\t-1\tF1\tShop\t\t\n", "line 2 of its reader's output"},
      {good + good, "line 3 of its reader's output"},
      {"R\t1\t1\t2026-05-07\t-1\tF1\tShop\t\n", "line 2 of its reader's output"},
      {"R\t1\t1\t2026-05-07\t-1\tF1\tShop\t\t", "line 2 of its reader's output"},
      {good + kAccount, "line 3 of its reader's output"},
      {"X\n", "line 2 of its reader's output"},
  };
  for (const Case& c : cases) {
    // With kAccount in front each case fails for its own line, not for an account that was not
    // declared.
    const std::string message = Failure([&] { ParseOfxRows(kAccount + c.lines, "s.ofx"); });
    EXPECT_NE(message.find("s.ofx"), std::string::npos) << c.lines;
    EXPECT_NE(message.find(c.named), std::string::npos) << c.lines << " -> " << message;
  }
  // The counterpart to the table: the unchanged row is taken, so the refusals above come from what
  // each case altered.
  EXPECT_EQ(Failure([&] { ParseOfxRows(kAccount + good, "s.ofx"); }), "");
  // An F line is a failure reported by the reader itself. Its text becomes the message as it
  // stands, with no second file name or line number put before it.
  EXPECT_EQ(Failure([&] { ParseOfxRows(kAccount + "F\ts.ofx, transaction 3: no amount\n", "s.ofx"); }),
            "s.ofx, transaction 3: no amount");
  // An account given twice, or a line of accounts after the rows.
  EXPECT_NE(Failure([&] { ParseOfxRows(kAccount + kAccount, "s.ofx"); }), "");
}

TEST(OfxWrittenFields, DatesAsTheBankWroteThem) {
  struct Case {
    const char* text;
    bool ok;
    int ymd;
  };
  // The day is the first eight digits as written, with no shift to another time zone. 20:00 on May
  // 7 at -5 is already May 8 in UTC, and the December 31 case would even land in the next year,
  // yet both keep the written day. Blanks around the value are dropped, while a letter after the
  // date, seven digits or dashes are refused.
  const Case cases[] = {
      {"20260507200000.000[-5:EST]", true, 20260507}, {"20260430193000.000[-5:EST]", true, 20260430},
      {"20261231200000.000[-5:EST]", true, 20261231}, {"20260101000000[+14:LINT]", true, 20260101},
      {"20260507", true, 20260507},                   {" 20260507120000 ", true, 20260507},
      {"20260507[0:GMT]", true, 20260507},           {"20280229", true, 20280229},
      {"20260229", false, 0},                         {"20261301", false, 0},
      {"2026050", false, 0},                          {"20260507T1200", false, 0},
      {"", false, 0},                                 {"2026-05-07", false, 0},
  };
  for (const Case& c : cases) {
    StatementDate date;
    EXPECT_EQ(OfxPostedDate(c.text, date), c.ok) << c.text;
    // After a refusal date is not looked at; the 0 in those cases is a filler.
    if (c.ok) {
      EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, c.ymd) << c.text;
    }
  }
}

TEST(OfxWrittenFields, AmountsToTheCent) {
  struct Case {
    const char* text;
    bool ok;
    long long cents;
  };
  // Comma and point both serve as the decimal sign, so "1,234.56" with both is refused. A third
  // decimal passes if it is zero: "12.340" gives 1234, but "12.345" has no exact cent value. The
  // largest amount taken is 99999999999.99, or 9999999999999 cents; one cent more is refused.
  const Case cases[] = {
      {"-12.34", true, -1234},   {"+5", true, 500},           {"1,50", true, 150},
      {"12.340", true, 1234},    {".5", true, 50},            {"5.", true, 500},
      {" -0.01 ", true, -1},     {"99999999999.99", true, 9999999999999},
      {"12.345", false, 0},      {"1,234.56", false, 0},      {"", false, 0},
      {"-", false, 0},           {"1e3", false, 0},           {"100000000000.00", false, 0},
      {"--1", false, 0},         {"$5", false, 0},            {"-92233720368547758.08", false, 0},
  };
  for (const Case& c : cases) {
    long long cents = 0;
    EXPECT_EQ(OfxAmountCents(c.text, cents), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(cents, c.cents) << c.text;
    }
  }
}

TEST(OfxWrittenFields, TransactionsOfBothForms) {
  // SGML without closing tags, lower-case tags, a comment that looks like
  // a transaction, and a field written twice.
  const std::string sgml =
      "OFXHEADER:100\r\n\r\n<OFX><BANKTRANLIST>\r\n"
      "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260507200000.000[-5:EST]\r\n<TRNAMT>-45.10<FITID>1<NAME>A&amp;B\r\n"
      "</STMTTRN><!-- <STMTTRN><DTPOSTED>19990101 -->\r\n"
      "<stmttrn><dtposted>20260430<trnamt>7<fitid> 2 <PAYEE><NAME>X</PAYEE>\r\n"
      "<STMTTRN><DTPOSTED>20260501<DTPOSTED>20260502<TRNAMT>1</STMTTRN></BANKTRANLIST>"
      "<LEDGERBAL><DTASOF>20260601</LEDGERBAL></OFX>";
  // Three transactions come out: the one inside the comment is skipped, and the lower-case one,
  // which has no closing tag, ends where the next <STMTTRN> begins. The date in LEDGERBAL lies
  // outside them and belongs to none.
  const std::vector<OfxWritten> s = ScanOfxTransactions(sgml);
  // ASSERT rather than EXPECT, because the lines below index into s and would read past its end if
  // fewer were found.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].posted, "20260507200000.000[-5:EST]");
  EXPECT_EQ(s[0].amount, "-45.10");
  EXPECT_EQ(s[0].fitid, "1");
  EXPECT_EQ(s[1].posted, "20260430");
  EXPECT_EQ(s[1].fitid, "2");
  EXPECT_FALSE(s[1].twice);
  // The third transaction gives DTPOSTED two different values. The scan flags this in twice, so a
  // caller can tell that the date is in doubt.
  EXPECT_TRUE(s[2].twice);

  const std::string xml =
      "<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?><OFX><BANKTRANLIST><DTSTART>20260101</DTSTART>\n"
      "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20260228</DTPOSTED><TRNAMT>99.00</TRNAMT>"
      "<FITID>B2</FITID><NAME><![CDATA[<DTPOSTED>1]]></NAME></STMTTRN>\n"
      "<STMTTRN>\n  <DTPOSTED>\n    20260301\n  </DTPOSTED>\n  <TRNAMT>\t-1.00\r\n</TRNAMT><FITID>\n B3 \n</FITID>\n"
      "</STMTTRN></BANKTRANLIST></OFX>";
  const std::vector<OfxWritten> x = ScanOfxTransactions(xml);
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(x[0].posted, "20260228");
  EXPECT_EQ(x[0].amount, "99.00");
  EXPECT_EQ(x[0].fitid, "B2");
  // The CDATA section in NAME holds the text "<DTPOSTED>1". Were it read as a tag, the date would
  // count as written twice and this flag would be set.
  EXPECT_FALSE(x[0].twice);
  // Line breaks, tabs and blanks around a value are layout in the XML form and are trimmed, also
  // inside closed tags.
  EXPECT_EQ(x[1].posted, "20260301");
  EXPECT_EQ(x[1].amount, "-1.00");
  EXPECT_EQ(x[1].fitid, "B3");
}

TEST(OfxTimeLimit, FromTheEnvironment) {
  ::unsetenv("TALLIMON_OFX_TIME_LIMIT");
  // With the variable unset the default holds. The environment belongs to the whole process, so
  // the test clears the variable before it starts and again at its end.
  EXPECT_EQ(OfxTimeLimit(), kOfxDefaultSeconds);
  ::setenv("TALLIMON_OFX_TIME_LIMIT", "300", 1);
  EXPECT_EQ(OfxTimeLimit(), 300);
  // A wrong setting is an error that names the variable; it does not fall back to the default. The
  // list has zero, a negative, a word, a fraction, one second more than a day, and a number too
  // large for 64 bits.
  for (const char* wrong : {"0", "-5", "ten", "1.5", "86401", "99999999999999999999"}) {
    ::setenv("TALLIMON_OFX_TIME_LIMIT", wrong, 1);
    EXPECT_NE(Failure([] { OfxTimeLimit(); }).find("TALLIMON_OFX_TIME_LIMIT"), std::string::npos) << wrong;
  }
  ::unsetenv("TALLIMON_OFX_TIME_LIMIT");
}

StatementRow Row(int line, const std::string& account, int month, int day, long long cents) {
  StatementRow row;
  row.line = line;
  row.account = account;
  row.date = {2026, month, day};
  row.cents = cents;
  row.id = std::to_string(line);
  return row;
}

// Rows 1 and 4 are the one transfer: opposite amounts on the same day in different accounts. Row 2
// would fit row 4 as well, but row 4 is already taken by row 1. Rows 3 and 5 cancel out too, yet
// lie seven days apart.
Statement TwoAccounts() {
  Statement s;
  s.where = "transaction";
  s.description = {"OFX, read by libofx"};
  s.accounts = {{"1", "CHECKING", "000123456789"}, {"2", "SAVINGS", "000987654321"}};
  s.rows = {Row(1, "1", 5, 5, -50000),  // to savings
            Row(2, "1", 5, 6, -50000),  // the same amount again: a payment, no second transfer
            Row(3, "1", 5, 20, -20000), Row(4, "2", 5, 5, 50000),
            Row(5, "2", 5, 27, 20000),  // a week after: no transfer
            Row(6, "2", 12, 31, 125)};
  return s;
}

TEST(OfxAccounts, SeveralNeedAChoice) {
  Statement s = TwoAccounts();
  const std::string message = Failure([&] { ChooseOfxAccount(s, std::nullopt, "two.ofx"); });
  EXPECT_NE(message.find("two.ofx holds 2 accounts: CHECKING ending 6789 (3 transactions), "
                         "SAVINGS ending 4321 (3 transactions)"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("--account 6789"), std::string::npos) << message;
  // The empty string is a choice that was given, unlike std::nullopt, and is refused as matching
  // no account.
  for (const char* wrong : {"1111", "card", ""}) {
    // ChooseOfxAccount changes the statement it is given, so each choice starts from a fresh one.
    Statement t = TwoAccounts();
    EXPECT_NE(Failure([&] { ChooseOfxAccount(t, std::string(wrong), "two.ofx"); }).find("names none"),
              std::string::npos)
        << wrong;
  }
  Statement same = TwoAccounts();
  // Both numbers now end in 6789, so those four digits no longer pick out one account.
  same.accounts[1].number = "555556789";
  EXPECT_NE(Failure([&] { ChooseOfxAccount(same, std::string("6789"), "two.ofx"); }).find("more than one"),
            std::string::npos);
  // Of two accounts only one has transactions: no choice to make.
  Statement quiet = TwoAccounts();
  std::erase_if(quiet.rows, [](const StatementRow& r) { return r.account == "1"; });
  ChooseOfxAccount(quiet, std::nullopt, "two.ofx");
  EXPECT_EQ(quiet.rows.size(), 3u);
  EXPECT_EQ(quiet.description[1], "Account: SAVINGS ending 4321 (3 transactions)");
  EXPECT_EQ(quiet.description[2], "Other accounts of the file, left out: CHECKING ending 6789 (0 transactions)");
  // A statement with no accounts refuses a choice but, as the next check shows, passes when none
  // is made.
  Statement csv;
  EXPECT_NE(Failure([&] { ChooseOfxAccount(csv, std::string("6789"), "s.csv"); }).find("names none"),
            std::string::npos);
  Statement plain;
  EXPECT_EQ(Failure([&] { ChooseOfxAccount(plain, std::nullopt, "s.csv"); }), "");
}

TEST(OfxAccounts, TheChosenOneWithItsTransfersLeftOut) {
  struct Case {
    const char* choice;
    std::vector<int> lines;
    std::vector<std::string> leftOut;
  };
  // An account can be chosen by its whole number, by its last digits, four or five here, or by its
  // type in any case.
  const Case cases[] = {
      {"6789", {1, 2, 3}, {"transfer to SAVINGS ...4321", "", ""}},
      {"000123456789", {1, 2, 3}, {"transfer to SAVINGS ...4321", "", ""}},
      {"savings", {4, 5, 6}, {"transfer from CHECKING ...6789", "", ""}},
      {"54321", {4, 5, 6}, {"transfer from CHECKING ...6789", "", ""}},
  };
  for (const Case& c : cases) {
    Statement s = TwoAccounts();
    ChooseOfxAccount(s, std::string(c.choice), "two.ofx");
    ASSERT_EQ(s.rows.size(), c.lines.size()) << c.choice;
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      EXPECT_EQ(s.rows[i].line, c.lines[i]) << c.choice;
      // A transfer stays among the rows and is marked with its reason in leaveOut. Finding it
      // takes the rows of both accounts, although the other account's rows are gone after the
      // call.
      EXPECT_EQ(s.rows[i].leaveOut, c.leftOut[i]) << c.choice << " row " << i;
    }
    ASSERT_EQ(s.description.size(), 3u);
    EXPECT_EQ(s.description[1].rfind("Account: ", 0), 0u);
    EXPECT_EQ(s.description[2].rfind("Other accounts of the file, left out: ", 0), 0u);
  }
  // One account: kept as it is, and named.
  Statement one = TwoAccounts();
  one.accounts.pop_back();
  std::erase_if(one.rows, [](const StatementRow& r) { return r.account == "2"; });
  ChooseOfxAccount(one, std::nullopt, "one.ofx");
  EXPECT_EQ(one.rows.size(), 3u);
  EXPECT_EQ(one.description.back(), "Account: CHECKING ending 6789 (3 transactions)");
  // Row 1 has no opposite row once the savings account is gone, so it counts as an ordinary
  // payment.
  for (const StatementRow& r : one.rows) EXPECT_EQ(r.leaveOut, "");
}

}  // namespace
}  // namespace tallimon
