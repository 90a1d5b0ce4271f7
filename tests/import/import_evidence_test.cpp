// Statements read by their own evidence: the separator that keeps the
// records one width, columns told by their cells, the running balance,
// the rows' order, rows not booked, the encodings and QIF; and the
// program's own advice, tried before it is given.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/command_line.h"
#include "command/books_access.h"
#include "import/import_statement.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

std::string Failure(const std::string& text, const ImportRules& rules = ImportRules()) {
  try {
    ReadCsvStatement(text, "s.csv", rules);
  } catch (const CommandFailure& e) {
    return e.what();
  }
  return "";
}

bool Describes(const Statement& s, const std::string& words) {
  for (const std::string& line : s.description)
    if (line.find(words) != std::string::npos) return true;
  return false;
}

TEST(ImportEvidence, AnyDialectByTheWidthItsRecordsKeep) {
  // All quoted, no header, a balance: no quoting message for right quoting.
  const Statement a = ReadCsvStatement(
      "\"01/02/2026\",\"-240.00\",\"DAIRY FRESH CO\",\"+9,120.55\"\n"
      "\"03/02/2026\",\"-18.20\",\"VALLEY MILLS\",\"+9,102.35\"\n"
      "\"04/02/2026\",\"-2.35\",\"SHELL OIL\",\"+9,100.00\"\n",
      "a.csv", ImportRules());
  ASSERT_EQ(a.rows.size(), 3u);
  EXPECT_EQ(a.rows[1].cents, -1820);
  EXPECT_EQ(a.rows[1].payee, "VALLEY MILLS");
  EXPECT_TRUE(Describes(a, "balance (4)"));
  // Header words no list holds, ';' and all quoted.
  const Statement b =
      ReadCsvStatement("\"Date\";\"Text\";\"EUR\"\n\"01.02.2026\";\"DAIRY FRESH CO\";\"-240,00\"\n", "b.csv", ImportRules());
  ASSERT_EQ(b.rows.size(), 1u);
  EXPECT_EQ(b.rows[0].cents, -24000);
  EXPECT_EQ(b.rows[0].date.month, 2);
  EXPECT_EQ(b.rows[0].payee, "DAIRY FRESH CO");
  // A column whose header says date but whose cells are a currency.
  const Statement c = ReadCsvStatement(
      "Valuta,Omschrijving,Bedrag,Boekingsdatum\nEUR,DAIRY FRESH CO,\"-45,20\",2026-05-04\n"
      "EUR,VALLEY MILLS,\"-18,00\",2026-05-06\n",
      "c.csv", ImportRules());
  ASSERT_EQ(c.rows.size(), 2u);
  EXPECT_EQ(c.rows[0].date.day, 4);
  EXPECT_TRUE(Describes(c, "whose cells are no dates"));
  // A header the words recognise under ',' over rows that keep one width
  // only under ';': the records' width chooses the separator.
  const Statement d = ReadCsvStatement(
      "Date,Amount,Description\n2026-02-01;-240.00;DAIRY FRESH CO, PORTLAND\n2026-02-03;-18.20;VALLEY MILLS, WACO\n"
      "2026-02-04;-2.35;SHELL OIL, BEND\n",
      "d.csv", ImportRules());
  ASSERT_EQ(d.rows.size(), 3u);
  EXPECT_EQ(d.rows[1].cents, -1820);
  EXPECT_EQ(d.rows[1].payee, "VALLEY MILLS, WACO");
  EXPECT_TRUE(Describes(d, "separator ';'"));
}

TEST(ImportEvidence, TheRunningBalanceProvesColumnsOrderAndSigns) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<long long> cents;
    bool newestFirst;
  };
  const Case cases[] = {
      {"balance first, newest first",
       "2026-05-09;100,00;-5,00;SHOP C\n2026-05-08;105,00;-10,00;SHOP B\n2026-05-07;115,00;20,00;SHOP A\n"
       "2026-05-06;95,00;-1,00;SHOP Z\n",
       {-500, -1000, 2000, -100}, true},
      // Unsigned debit and credit without a header: the one that lowers
      // the balance is the debit.
      {"debit and credit by the balance",
       "2026-05-06,SHOP A,,20.00,120.00\n2026-05-07,SHOP B,5.00,,115.00\n2026-05-08,SHOP C,7.50,,107.50\n",
       {2000, -500, -750}, false},
      // A card's balance is owed: rising with the positive amounts, they
      // are charges.
      {"card charges positive",
       "Card No.,Date,Description,Amount,Balance\n1234,2026-05-06,SHOP A,45.20,345.20\n"
       "1234,2026-05-07,SHOP B,10.00,355.20\n1234,2026-05-08,REFUND,-5.20,350.00\n",
       {-4520, -1000, 520}, false},
  };
  for (const Case& c : cases) {
    const Statement s = ReadCsvStatement(c.text, "b.csv", ImportRules());
    ASSERT_EQ(s.rows.size(), c.cents.size()) << c.name;
    for (std::size_t i = 0; i < c.cents.size(); ++i) EXPECT_EQ(s.rows[i].cents, c.cents[i]) << c.name << " row " << i;
    EXPECT_TRUE(s.refusals.empty() && s.signsAsked.empty()) << c.name;
    EXPECT_EQ(Describes(s, "newest first"), c.newestFirst) << c.name;
  }
  // A balance that falls as the amounts rise, and no card named: which
  // way they go is asked, not guessed.
  const Statement s = ReadCsvStatement(
      "Date,Description,Amount,Balance\n2026-05-06,A,45.20,954.80\n2026-05-07,B,10.00,944.80\n"
      "2026-05-08,C,-5.00,949.80\n",
      "f.csv", ImportRules());
  EXPECT_NE(s.signsAsked.find("The balance falls where the amounts rise"), std::string::npos);
  // A type the lists do not know ("CHECK") over unsigned amounts: the
  // balance tells which way its rows go.
  const Statement type = ReadCsvStatement(
      "Date,Description,Type,Amount,Balance\n06/13/2026,A,DEBIT,45.20,954.80\n06/15/2026,B,CREDIT,80.00,1034.80\n"
      "06/20/2026,CHECK 1077,CHECK,300.00,734.80\n06/22/2026,C,DEP,10.00,744.80\n",
      "t.csv", ImportRules());
  ASSERT_EQ(type.rows.size(), 4u);
  EXPECT_EQ(type.rows[2].cents, -30000);
  EXPECT_EQ(type.rows[3].cents, 1000);
  EXPECT_TRUE(Describes(type, "'CHECK' is money out, as the balance falls"));
  // Without a balance, words the lists do not know are told by their
  // rows' signs; over unsigned amounts they are left open, read as money
  // out, for the books' payees or the user.
  const Statement signs = ReadCsvStatement(
      "Date,Description,Debit/Credit,Amount\n2026-10-03,A,D,-118.40\n2026-10-05,B,CHQ,-240.00\n"
      "2026-10-09,C,LODGE,680.00\n",
      "s.csv", ImportRules());
  ASSERT_EQ(signs.rows.size(), 3u);
  EXPECT_EQ(signs.rows[2].cents, 68000);
  EXPECT_TRUE(Describes(signs, "'LODGE' is money in, as the amounts of its rows are positive"));
  EXPECT_TRUE(signs.directionsAsked.empty());
  const Statement open = ReadCsvStatement(
      "Date,Description,Type,Amount\n2026-10-03,A,DEBIT,118.40\n2026-10-05,B,CHQ,240.00\n"
      "2026-10-09,C,CHQ,18.20\n",
      "o.csv", ImportRules());
  ASSERT_EQ(open.directionsAsked.size(), 1u);
  EXPECT_EQ(open.directionsAsked[0].word, "CHQ");
  EXPECT_EQ(open.directionsAsked[0].rows, (std::vector<std::size_t>{1, 2}));
  EXPECT_EQ(open.rows[1].cents, -24000);
  // A balance that runs but for one step: a row is likely missing there.
  const Statement gap = ReadCsvStatement(
      "Date,Description,Amount,Balance\n2026-05-06,A,-1.00,99.00\n2026-05-07,B,-2.00,97.00\n"
      "2026-05-08,C,-3.00,94.00\n2026-05-10,E,-5.00,85.00\n2026-05-11,F,-6.00,79.00\n2026-05-12,G,-7.00,72.00\n",
      "g.csv", ImportRules());
  EXPECT_TRUE(Describes(gap, "from line 4 to line 5 it does not move by a row's amount")) << gap.description[2];
  // A card's column in an account's export: most amounts negative under a
  // rising balance is no card's statement; asked, not turned.
  const Statement account = ReadCsvStatement(
      "Date,Card Number,Description,Amount,Balance\n2026-05-06,XX12,A,-4.00,96.00\n2026-05-07,XX12,B,-6.00,90.00\n"
      "2026-05-08,XX12,C,-10.00,80.00\n2026-05-09,XX12,D,50.00,130.00\n",
      "k.csv", ImportRules());
  EXPECT_EQ(account.rows[0].cents, -400);
  EXPECT_NE(account.signsAsked.find("most amounts are negative"), std::string::npos);
  // A card named, no balance, no type: asked too.
  const Statement card = ReadCsvStatement(
      "Date,Description,Card Member,Amount\n05/06/2026,A,J SMITH,45.20\n05/16/2026,B,J SMITH,10.00\n", "c.csv",
      ImportRules());
  EXPECT_NE(card.signsAsked.find("does not tell whether it writes charges as positive"), std::string::npos);
}

TEST(ImportEvidence, DatesByTheRowsOrderAndByMonthNames) {
  // 05/01, 10/01, 03/02 run in order only with the day first.
  const Statement s = ReadCsvStatement(
      "Date,Description,Amount\n05/01/2026,A,-1.00\n10/01/2026,B,-2.00\n03/02/2026,C,-3.00\n", "o.csv", ImportRules());
  EXPECT_TRUE(s.refusals.empty());
  EXPECT_EQ(s.rows[2].date.month, 2);
  EXPECT_TRUE(Describes(s, "the order of the rows"));
  const Statement m = ReadCsvStatement(
      "Buchungstag;Empf\xc3\xa4nger;Betrag\n03. Mai 2026;A;-1,00\n4. M\xc3\xa4rz 2026;B;-2,00\n"
      "5 d\xc3\xa9" "c. 2026;C;-3,00\n7 juil. 2026;D;-4,00\n",
      "m.csv", ImportRules());
  ASSERT_EQ(m.rows.size(), 4u);
  EXPECT_EQ(m.rows[0].date.month, 5);
  EXPECT_EQ(m.rows[1].date.month, 3);
  EXPECT_EQ(m.rows[2].date.month, 12);
  EXPECT_EQ(m.rows[3].date.month, 7);
}

TEST(ImportEvidence, RowsNotBookedTotalsAndASecondHeader) {
  // A total of the rows above, then a heading of pending rows.
  const Statement s = ReadCsvStatement(
      "Date,Description,Amount\n2026-05-04,A,-45.20\n2026-05-08,B,1500.00\n,Total,1454.80\n"
      "Pending transactions,,\n2026-05-09,C,-20.00\n",
      "p.csv", ImportRules());
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_TRUE(Describes(s, "left out (a total of the rows above)"));
  EXPECT_TRUE(Describes(s, "line 6 left out (not booked"));
  // A status of pending, reserved or declined rows needs no rule.
  const Statement t = ReadCsvStatement(
      "Date,Description,Amount,State\n2026-05-04,A,-45.20,COMPLETED\n2026-05-05,B,-2.00,PENDING\n"
      "2026-05-06,C,-3.00,DECLINED\n",
      "t.csv", ImportRules());
  ASSERT_EQ(t.rows.size(), 1u);
  // The header again: a second statement, not its rows twice.
  const std::string twice = Failure(
      "Transaction Date,Description,Amount\n05/04/2026,A,-45.20\n05/18/2026,B,-1.00\n"
      "Transaction Date,Description,Amount\n05/04/2026,A,-45.20\n");
  EXPECT_NE(twice.find("s.csv, line 4: the header of line 1 again: a second statement"), std::string::npos) << twice;
  // A row with an amount and no date that is no total names the rules.
  const std::string heading = Failure("Date,Description,Amount\n2026-05-04,A,-45.20\n2026-05-05,B,-1.00\n"
                                      ",Summary,9.99\n2026-05-06,C,-1.00\n");
  EXPECT_NE(heading.find("'skip rows from Summary'"), std::string::npos) << heading;
}

TEST(ImportEvidence, AdviceIsTriedBeforeItIsGiven) {
  // 'status Completed' would leave a row that reads no amount: the rule is
  // not suggested.
  const std::string status = Failure(
      "Date,Description,Amount,Status\n2026-05-04,A,-45.20,Completed\n2026-05-05,B,12;5,Completed\n"
      "2026-05-06,C,-1.00,Refunded\n");
  EXPECT_NE(status.find("holds Completed and Refunded rows"), std::string::npos) << status;
  EXPECT_NE(status.find("no rule reads the statement"), std::string::npos) << status;
  EXPECT_EQ(status.find("say which to take"), std::string::npos) << status;
  // Where the rule reads, it is named.
  const std::string good = Failure(
      "Date,Description,Amount,Status\n2026-05-04,A,-45.20,Completed\n2026-05-06,C,-1.00,Refunded\n");
  EXPECT_NE(good.find("'status Completed'"), std::string::npos) << good;
  // Columns named by number without 'header no': the first row is a
  // transaction, not the header.
  ImportRules rules;
  ApplyImportRule(rules, "column date 1", 1);
  ApplyImportRule(rules, "column amount 2", 2);
  ApplyImportRule(rules, "column payee 3", 3);
  const Statement n = ReadCsvStatement("2026-05-04,-45.20,A\n2026-05-08,1500.00,B\n", "n.csv", rules);
  EXPECT_EQ(n.rows.size(), 2u);
  // 'amounts negate' against a direction column that gives the signs.
  ImportRules negate;
  ApplyImportRule(negate, "amounts negate", 1);
  const std::string against = Failure("Date,Description,Amount,Af Bij\n2026-05-04,A,45.20,Af\n2026-05-05,B,9.00,Bij\n",
                                      negate);
  EXPECT_NE(against.find("'amounts negate' would turn the signs"), std::string::npos) << against;
}

TEST(ImportEvidence, EncodingsWorkbooksAndQif) {
  const std::string csv = "Date,Description,Amount\n2026-05-04,Caf\xc3\xa9 \xc5\x81\xc3\xb3\x64\xc5\xba,-45.20\n";
  // UTF-16 both ways, with its byte-order mark.
  std::string le = "\xFF\xFE", be = "\xFE\xFF";
  const std::u16string wide = u"Date,Description,Amount\n2026-05-04,Caf\u00e9 \u0141\u00f3d\u017a,-45.20\n";
  for (char16_t c : wide) {
    le += static_cast<char>(c & 0xFF), le += static_cast<char>(c >> 8);
    be += static_cast<char>(c >> 8), be += static_cast<char>(c & 0xFF);
  }
  for (const std::string& bytes : {le, be}) {
    const Statement s = ReadCsvStatement(bytes, "w.csv", ImportRules());
    ASSERT_EQ(s.rows.size(), 1u);
    EXPECT_EQ(s.rows[0].payee, "Caf\xc3\xa9 \xc5\x81\xc3\xb3\x64\xc5\xba");
  }
  // Windows-1250 named by the rule: 0xA3 is Ł there, not £.
  ImportRules rules;
  ApplyImportRule(rules, "encoding windows-1250", 1);
  const Statement p = ReadCsvStatement("Date,Description,Amount\n2026-05-04,\xA3\xF3\x64\x9F,-1.00\n", "p.csv", rules);
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0].payee, "\xc5\x81\xc3\xb3\x64\xc5\xba");
  EXPECT_NE(Failure(std::string("PK\x03\x04\x14\x00", 6) + "xl/workbook.xml").find("save it as CSV"),
            std::string::npos);
  // QIF, whatever its name, its dates with the apostrophe of the years.
  const Statement q = ReadCsvStatement("!Type:Bank\nD5/ 4'26\nT-1,045.20\nPDAIRY FRESH CO\nN1201\n^\n"
                                       "D5/18'26\nU300.00\nT300.00\nMPAYROLL\n^\n",
                                       "statement.csv", ImportRules());
  ASSERT_EQ(q.rows.size(), 2u);
  EXPECT_EQ(q.rows[0].cents, -104520);
  EXPECT_EQ(q.rows[0].check, "1201");
  EXPECT_EQ(q.rows[1].payee, "PAYROLL");
  EXPECT_EQ(q.rows[1].date.day, 18);
  EXPECT_NE(Failure("!Type:Invst\nD5/4'26\nT-1.00\n^\n").find("not of an account's transactions"), std::string::npos);
}

TEST(ImportEvidence, MessagesNameTheMissingRoleAndTheColumn) {
  // Two columns of amounts, neither the other's balance: the role is
  // named, the columns listed with their first cells, a rules file given.
  const std::string role = Failure("When;What;X;Y\n2026-05-04;SHOP;-1,00;7,00\n2026-05-05;CAFE;-2,00;3,00\n");
  for (const char* words : {"the amount (2 columns hold amounts", "\"X\" (3): \"-1,00\"", "column amount ?",
                            "column date 1"})
    EXPECT_NE(role.find(words), std::string::npos) << words << "\n" << role;
  // The payees in a column the header did not give them.
  const Statement memo = ReadCsvStatement(
      "Date,Name,Amount,Memo\n2026-06-04,CARD PAYMENT,-45.20,DAIRY FRESH CO\n"
      "2026-06-05,CARD PAYMENT,-5.20,VALLEY MILLS\n2026-06-06,CARD PAYMENT,-15.20,SHELL OIL\n",
      "m.csv", ImportRules());
  ASSERT_EQ(memo.refusals.size(), 1u);
  EXPECT_NE(memo.refusals[0].find("'column payee Memo'"), std::string::npos) << memo.refusals[0];
}

// The import command on a copy of the demo books.
struct Outcome {
  int status;
  std::string out;
};

Outcome Import(const std::string& statement, std::vector<std::string> extra = {}) {
  TempDir temp;
  const std::filesystem::path books = temp.Path() / "books";
  std::filesystem::copy(std::filesystem::path(TALLIMON_SOURCE_DIR) / "data" / "demo", books);
  WriteBytes(temp.Path() / "s.csv", statement);
  std::vector<std::string> args = {"-C", books.string(), "import", (temp.Path() / "s.csv").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  FixedClock clock;
  std::ostringstream out, err;
  const int status = RunCommandLine(args, out, err, clock);
  return {status, out.str() + err.str()};
}

TEST(ImportEvidence, NothingReadIsNoSuccessAndNoAdviceAgainstTheStatement) {
  // Rows, none read: status 1, and why.
  const Outcome none = Import("Date,Description,Amount,Status\n2026-06-04,A,-1.00,Pending\n", {"--apply"});
  EXPECT_EQ(none.status, 1) << none.out;
  EXPECT_NE(none.out.find("No row of the statement was read"), std::string::npos) << none.out;
  // A Type of DEBIT, CREDIT and CHECK over unsigned amounts: the word is
  // asked for, and turning every sign is not offered.
  const Outcome type = Import(
      "Date,Description,Type,Amount\n06/13/2026,DAIRY FRESH CO,DEBIT,45.20\n06/14/2026,VALLEY MILLS,DEBIT,120.00\n"
      "06/15/2026,CORNER GROCER,CREDIT,80.00\n06/16/2026,HARBOR BANK INTEREST,CREDIT,1.20\n"
      "06/20/2026,CHECK 1077,CHECK,300.00\n");
  EXPECT_EQ(type.status, 1) << type.out;
  EXPECT_NE(type.out.find("'direction out CHECK'"), std::string::npos) << type.out;
  EXPECT_EQ(type.out.find("'amounts negate'"), std::string::npos) << type.out;
}

}  // namespace
}  // namespace tallimon::testing
