// The import against the demo books, as a user runs it: rows found in the
// books one to one by payee, the sign check that finds a card's merchants
// with their towns, the statement's own words left out of the payee, a
// payee of two accounts chosen by its amounts or asked, and what the
// preview tells the user to write.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <map>
#include <sstream>

#include "cli/check_command.h"
#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/month_files.h"
#include "import/import_books.h"
#include "import/import_command.h"
#include "import/import_decide.h"
#include "import/import_payee.h"
#include "import/import_rules.h"
#include "import/import_text.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

struct Entry {
  std::string kind;  // "P/E" or "S/I"
  int day;
  std::string paidTo;
  int account;
  long long cents;
  bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e) {
  return out << e.kind << " " << e.day << " " << e.paidTo << " " << e.account << " " << e.cents;
}

// A copy of data/demo with statements beside it.
class DemoBooks {
 public:
  DemoBooks() {
    std::filesystem::create_directory(Books());
    for (const auto& file :
         std::filesystem::directory_iterator(std::filesystem::path(TALLIMON_SOURCE_DIR) / "data/demo"))
      std::filesystem::copy_file(file.path(), Books() / file.path().filename());
  }
  std::filesystem::path Books() const { return dir_.Path() / "books"; }

  struct Run {
    int status;
    std::string out;
  };
  Run Import(const std::string& name, const std::string& csv, bool apply, bool skipUnknown = true) {
    const std::filesystem::path statement = dir_.Path() / name;
    WriteBytes(statement, csv);
    ImportOptions options;
    options.books = Books();
    options.statement = statement;
    options.apply = apply;
    options.skipUnknown = skipUnknown;
    std::ostringstream out;
    const int status = ImportStatement(options, out);
    return {status, out.str()};
  }

  // The month's entries as they stand in its file.
  std::vector<Entry> Entries(const char* month) const {
    LedgerState state;
    ReadMonthFileNamed(state, Books(), month);
    std::vector<Entry> out;
    for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
      const EntryTable& table = state.Entries(kind);
      for (int slot = 1; slot <= table.Count; ++slot)
        out.push_back({kind == EntryKind::PE ? "P/E" : "S/I", table(slot).Day,
                       std::string(TrimBlanks(table(slot).PaidTo)), table(slot).Account, Cents(table(slot).Amount)});
    }
    return out;
  }

  // Every file of the books, to see that nothing changed.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    for (const auto& file : std::filesystem::directory_iterator(Books()))
      if (file.is_regular_file()) files[file.path().filename().string()] = ReadBytes(file.path());
    return files;
  }

  void ExpectCheckAgrees() const {
    std::ostringstream out;
    EXPECT_EQ(CheckBooks(Books(), false, out), 0) << out.str();
  }

 private:
  TempDir dir_;
};

TEST(ImportAgainstTheDemoBooks, ASecondImportAddsNothing) {
  // Payments of one amount on one day, of a payee the books know and of
  // one they do not: the first import writes the known one, and the
  // unknown row must not take that entry for its own on the next.
  const char* statements[] = {
      "Date,Description,Amount\n2026-09-25,SHELL OIL 5732,-129.27\n2026-09-25,VALLEY MILLS,-129.27\n",
      "Date,Description,Amount\n2026-09-25,VALLEY MILLS,-129.27\n2026-09-25,SHELL OIL 5732,-129.27\n",
      // Two unknown rows before the known one, and the merchant with its state.
      "Date,Description,Amount\n2026-09-26,SHELL OIL 5733,-129.27\n2026-09-25,SHELL OIL 5732,-129.27\n"
      "2026-09-26,VALLEY MILLS TX,-129.27\n",
  };
  // The same from an OFX statement, each row with its FITID.
  const std::string ofx = R"(OFXHEADER:100
DATA:OFXSGML
VERSION:102
SECURITY:NONE
ENCODING:USASCII
CHARSET:1252
COMPRESSION:NONE
OLDFILEUID:NONE
NEWFILEUID:NONE

<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261001<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>
<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS><CURDEF>USD
<BANKACCTFROM><BANKID>1<ACCTID>12345<ACCTTYPE>CHECKING</BANKACCTFROM>
<BANKTRANLIST><DTSTART>20260901<DTEND>20260930
<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260925<TRNAMT>-129.27<FITID>A1<NAME>SHELL OIL 5732</STMTTRN>
<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20260925<TRNAMT>-129.27<FITID>A2<NAME>VALLEY MILLS</STMTTRN>
</BANKTRANLIST><LEDGERBAL><BALAMT>100.00<DTASOF>20260930</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>
)";
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* csv : statements) files.emplace_back("sep.csv", csv);
  files.emplace_back("sep.ofx", ofx);
  for (const auto& [name, csv] : files) {
    DemoBooks books;
    const DemoBooks::Run first = books.Import(name, csv, true);
    ASSERT_EQ(first.status, 0) << first.out;
    const std::vector<Entry> written = books.Entries("SEP");
    ASSERT_EQ(written.size(), 1u) << first.out;
    EXPECT_EQ(written[0].paidTo, written[0].day == 25 ? "VALLEY MILLS" : "VALLEY MILLS TX");
    books.ExpectCheckAgrees();
    const auto before = books.Files();
    const DemoBooks::Run preview = books.Import(name, csv, false, false);
    EXPECT_NE(preview.out.find("already in the books"), std::string::npos);
    const DemoBooks::Run second = books.Import(name, csv, true);
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_NE(second.out.find("Nothing new: the books were not changed."), std::string::npos) << second.out;
    EXPECT_EQ(books.Files(), before) << csv << second.out;
  }
}

TEST(ImportAgainstTheDemoBooks, APreviewWithNothingNewSaysSo) {
  DemoBooks books;
  const char* csv = "Date,Description,Amount\n2026-09-25,VALLEY MILLS,-129.27\n";
  ASSERT_EQ(books.Import("sep.csv", csv, true).status, 0);
  const DemoBooks::Run preview = books.Import("sep.csv", csv, false);
  EXPECT_EQ(preview.status, 0);
  EXPECT_NE(preview.out.find("A preview: nothing new to write."), std::string::npos) << preview.out;
  EXPECT_EQ(preview.out.find("writes the 0"), std::string::npos);
}

TEST(ImportAgainstTheDemoBooks, CardChargesWithTheirTownsShowTheSigns) {
  // A card's export: charges positive, the refund negative, each merchant
  // with the town or state the bank adds to it.
  DemoBooks books;
  const auto before = books.Files();
  const DemoBooks::Run run = books.Import("card.csv",
                                          "Date,Description,Amount\n"
                                          "2026-10-03,DAIRY FRESH CO PORTLAND OR,118.40\n"
                                          "2026-10-05,VALLEY MILLS TX,240.00\n"
                                          "2026-10-09,BOXCRAFT SUPPLY WA,-9.75\n",
                                          true);
  EXPECT_EQ(run.status, exit_status::kBooksDisagree) << run.out;
  EXPECT_NE(run.out.find("The signs look inverted: 2 rows"), std::string::npos) << run.out;
  // No rule is offered that would enter the charges as income.
  EXPECT_NE(run.out.find("a P/E payee in the books"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("=> S/I ?"), std::string::npos) << run.out;
  EXPECT_EQ(books.Files(), before);
}

TEST(ImportAgainstTheDemoBooks, TheAccountsKindAndADirectionWordByTheBooksPayees) {
  // What the statement leaves open (a balance that moves with the amounts,
  // as a bank account's does and a card's that counts what is owed; a
  // direction word no list holds), the payees the books know settle, or
  // the user is asked with rules that each read the statement.
  struct Case {
    const char* name;
    const char* csv;
    bool written;
    const char* says;
  };
  const Case cases[] = {
      {"a card's balance rising with positive charges",
       "Date,Description,Amount,Balance\n2026-10-03,DAIRY FRESH CO,118.40,118.40\n"
       "2026-10-05,VALLEY MILLS,240.00,358.40\n2026-10-09,ROAST HOUSE COFFEE,18.20,376.60\n",
       true, "a card's balance, counting what is owed; the amounts negated"},
      {"a card's balance rising with negative charges",
       "Date,Description,Amount,Balance\n2026-10-03,DAIRY FRESH CO,-118.40,118.40\n"
       "2026-10-05,VALLEY MILLS,-240.00,358.40\n2026-10-09,ROAST HOUSE COFFEE,-18.20,376.60\n",
       true, "go the way the amounts are written"},
      {"a falling balance, payees unknown",
       "Date,Description,Amount,Balance\n2026-10-03,NEW SHOP ONE,-118.40,118.40\n"
       "2026-10-05,NEW SHOP TWO,-240.00,358.40\n2026-10-09,NEW SHOP THREE,-18.20,376.60\n",
       false, "'amounts negate' (charges positive) or 'amounts as written'"},
      {"a direction word the books tell as money out",
       "Date,Description,Type,Amount\n2026-10-03,DAIRY FRESH CO,DEBIT,118.40\n"
       "2026-10-05,VALLEY MILLS,CHEQUE,240.00\n2026-10-09,ROAST HOUSE COFFEE,CHEQUE,18.20\n",
       true, "'CHEQUE' is money out, as the books hold 2 of its payees as expenses"},
      {"a direction word the books tell as money in",
       "Date,Description,Type,Amount\n2026-10-03,DAIRY FRESH CO,DEBIT,118.40\n"
       "2026-10-05,ST. MARK'S CHURCH,LODGED,960.00\n2026-10-09,RIVERSIDE ROTARY,LODGED,680.00\n",
       true, "'LODGED' is money in, as the books hold 2 of its payees as income"},
      {"a direction word nothing tells",
       "Date,Description,Type,Amount\n2026-10-03,DAIRY FRESH CO,DEBIT,118.40\n"
       "2026-10-05,NEW SHOP ONE,CHEQUE,240.00\n",
       false, "say which with 'direction out CHEQUE' (the 1 row paid out) or 'direction in CHEQUE'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DemoBooks books;
    const auto before = books.Files();
    const std::vector<Entry> entriesBefore = books.Entries("OCT");
    const DemoBooks::Run run = books.Import("s.csv", c.csv, true);
    EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    if (!c.written) {
      EXPECT_EQ(run.status, exit_status::kBooksDisagree) << run.out;
      EXPECT_EQ(books.Files(), before);
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.out;
    // Every entry the import wrote goes the way its payee went before:
    // charges out, the church's and the club's money in.
    int written = 0;
    for (const Entry& e : books.Entries("OCT")) {
      if (std::find(entriesBefore.begin(), entriesBefore.end(), e) != entriesBefore.end()) continue;
      ++written;
      const bool income = e.cents == 96000 || e.cents == 68000;
      EXPECT_EQ(e.kind, income ? "S/I" : "P/E") << e;
    }
    EXPECT_GE(written, 2);
    books.ExpectCheckAgrees();
    EXPECT_EQ(books.Import("s.csv", c.csv, true).out.find("Written"), std::string::npos) << "a second import wrote";
  }
}

TEST(ImportAgainstTheDemoBooks, TheBanksOwnWordsAreNoPayee) {
  DemoBooks books;
  const DemoBooks::Run run = books.Import("oct.csv",
                                          "Date,Description,Amount\n"
                                          "2026-10-03,COMPRA CON TARJETA CONTACTLESS EN DAIRY FRESH CO,-118.40\n"
                                          "2026-10-05,COMPRA CON TARJETA CONTACTLESS EN VALLEY MILLS,-240.00\n"
                                          "2026-10-08,COMPRA CON TARJETA CONTACTLESS EN ROAST HOUSE COFFEE,-56.10\n"
                                          "2026-10-09,COMPRA CON TARJETA CONTACTLESS EN BOXCRAFT SUPPLY,-19.75\n"
                                          "2026-10-12,COMPRA CON TARJETA CONTACTLESS EN DAIRY FRESH CO,-97.30\n",
                                          true);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<Entry> expected = {{"P/E", 3, "DAIRY FRESH CO", 26, 11840},
                                       {"P/E", 5, "VALLEY MILLS", 26, 24000},
                                       {"P/E", 8, "ROAST HOUSE COFFEE", 26, 5610},
                                       {"P/E", 9, "BOXCRAFT SUPPLY", 41, 1975},
                                       {"P/E", 12, "DAIRY FRESH CO", 26, 9730}};
  EXPECT_EQ(books.Entries("OCT"), expected);
  books.ExpectCheckAgrees();
  // Found again under the merchant's name, even in a statement too short
  // to tell the bank's words.
  EXPECT_NE(books
                .Import("again.csv",
                        "Date,Description,Amount\n"
                        "2026-10-03,COMPRA CON TARJETA CONTACTLESS EN DAIRY FRESH CO,-118.40\n",
                        true)
                .out.find("Nothing new: the books were not changed."),
            std::string::npos);
  // A shop the books do not know, in the same bank's words, is not given
  // the account of the shops before it.
  const DemoBooks::Run next = books.Import("nov.csv",
                                           "Date,Description,Amount\n"
                                           "2026-11-02,COMPRA CON TARJETA CONTACTLESS EN FERRETERIA SOL,-45.00\n"
                                           "2026-11-03,COMPRA CON TARJETA CONTACTLESS EN VALLEY MILLS,-210.00\n"
                                           "2026-11-04,COMPRA CON TARJETA CONTACTLESS EN DAIRY FRESH CO,-99.00\n"
                                           "2026-11-05,COMPRA CON TARJETA CONTACTLESS EN ROAST HOUSE COFFEE,-60.00\n"
                                           "2026-11-06,COMPRA CON TARJETA CONTACTLESS EN BOXCRAFT SUPPLY,-12.00\n",
                                           false, false);
  EXPECT_EQ(next.status, exit_status::kBooksDisagree);
  EXPECT_NE(next.out.find("no account     NOV  2      FERRETERIA SOL"), std::string::npos) << next.out;
  EXPECT_NE(next.out.find("payee FERRETERIA SOL => P/E ?"), std::string::npos) << next.out;
}

TEST(ImportAgainstTheDemoBooks, APayeeOfTwoAccountsByItsAmountsOrAsked) {
  // The books hold Harbor Bank under the loan (642.50 each month) and its
  // interest (about 80.00), four entries each.
  DemoBooks books;
  const DemoBooks::Run run = books.Import("oct.csv",
                                          "Date,Description,Amount\n"
                                          "2026-10-01,HARBOR BANK,-642.50\n"
                                          "2026-10-02,HARBOR BANK,-79.10\n"
                                          "2026-10-15,HARBOR BANK,-300.00\n"
                                          "2026-10-20,GUSTO PAYROLL,-88.00\n",
                                          true, false);
  EXPECT_EQ(run.status, exit_status::kBooksDisagree) << run.out;
  EXPECT_NE(run.out.find("HARBOR BANK                     P/E 50 Loan Principal"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("HARBOR BANK                     P/E 16 Interest Paid"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("P/E 16 or 50: amounts do not tell"), std::string::npos) << run.out;
  // A rule for Harbor Bank would send every one of its rows to one
  // account: that row is for the user to enter.
  EXPECT_NE(run.out.find("Line 4 (HARBOR BANK, -300.00): P/E 16 Interest Paid or P/E 50 Loan Principal, which its "
                         "amount does not tell; enter it by hand and import with --skip-unknown."),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find("payee HARBOR BANK =>"), std::string::npos);
  // Gusto is no payee of the books, only like their payroll's: a rule.
  EXPECT_NE(run.out.find("Rules ready to edit into import.rules (tallimon accounts lists the accounts):\n"
                         "payee GUSTO PAYROLL => P/E ?\n"),
            std::string::npos)
      << run.out;

  ASSERT_EQ(books.Import("oct.csv", "Date,Description,Amount\n2026-10-01,HARBOR BANK,-642.50\n", true).status, 0);
  const std::vector<Entry> oct = books.Entries("OCT");
  ASSERT_EQ(oct.size(), 1u);
  EXPECT_EQ(oct[0].account, 50);
  books.ExpectCheckAgrees();
}

TEST(ImportAgainstTheDemoBooks, TheRulesOfferedSayWhatElseTheyTake) {
  DemoBooks books;
  const DemoBooks::Run run = books.Import("oct.csv",
                                          "Date,Description,Amount\n"
                                          "2026-10-03,VALLEY MILLS BAKERY SUPPLY,-118.40\n"
                                          "2026-10-04,BAKERY SUPPLY,-18.40\n"
                                          "2026-10-05,POS 4431 SHELL OIL 5732,-40.00\n"
                                          "2026-10-06,POS 4431 SHELL OIL 5733,-41.00\n",
                                          false, false);
  EXPECT_EQ(run.status, exit_status::kBooksDisagree);
  // One line a payee, in the words the rules compare.
  EXPECT_NE(run.out.find("Rules ready to edit into import.rules (tallimon accounts lists the accounts):\n"
                         "# this rule takes line 2 too (VALLEY MILLS BAKERY SUPPLY, now P/E 26 Ingredients): a rule "
                         "for it goes first\n"
                         "payee BAKERY SUPPLY => P/E ?\n"
                         "payee SHELL OIL => P/E ?\n\n"),
            std::string::npos)
      << run.out;
}

// The stages on their own.

std::array<CalendarMonth, 13> Year2026() {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::array<CalendarMonth, 13> calendar{};
  for (int m = 1; m <= 12; ++m) calendar[static_cast<std::size_t>(m)] = {2026, m, kDays[m - 1]};
  return calendar;
}

StatementRow Row(int line, int day, long long cents, std::string payee, std::string check = "") {
  StatementRow row;
  row.line = line;
  row.date = {2026, 3, day};
  row.cents = cents;
  row.payee = std::move(payee);
  row.check = std::move(check);
  return row;
}

BookEntry Booked(int slot, int day, long long cents, const char* payee, const char* check = "") {
  return {3, EntryKind::PE, slot, DayNumber(2026, 3, day), cents, check, PayeeKey(payee)};
}

TEST(ImportMatching, EachEntryToTheRowOfItsPayeeFirst) {
  // An OFX statement of many payments of one amount, day after day, in
  // the order the bank sends them (every payee's row before the next):
  // the books hold Valley Mills' own, and a hand-typed "Gas" of a day.
  Statement s;
  s.where = "transaction";
  std::vector<BookEntry> books;
  for (int day = 1; day <= 28; ++day) {
    s.rows.push_back(Row(3 * day, day, -12927, "SHELL OIL 5732"));
    s.rows.push_back(Row(3 * day + 1, day, -12927, "CITY POWER"));
    s.rows.push_back(Row(3 * day + 2, day, -12927, "VALLEY MILLS"));
    s.rows.back().id = "V" + std::to_string(day);
    books.push_back(Booked(day, day, 12927, "Valley Mills"));
  }
  books.push_back(Booked(29, 29, 12927, "Gas"));  // SHELL OIL's of 28 March, typed a day late
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  MatchBooks(s, books, plans);
  for (std::size_t r = 0; r < plans.size(); ++r) {
    const std::string& payee = s.rows[r].payee;
    if (payee == "VALLEY MILLS") {
      ASSERT_EQ(plans[r].state, RowState::InBooks) << r;
      EXPECT_EQ(plans[r].match->day, plans[r].day);
    } else if (payee == "SHELL OIL 5732" && s.rows[r].date.day == 28) {
      // No row of "Gas" is left for it: another payee's row may take it.
      EXPECT_EQ(plans[r].state, RowState::InBooks);
      EXPECT_EQ(plans[r].match, &books.back());
    } else {
      EXPECT_EQ(plans[r].state, RowState::New) << r << " " << payee;
    }
  }
}

TEST(ImportMatching, ChecksAreCheckNumbersOnly) {
  const std::pair<const char*, bool> cells[] = {{"1042", true},     {"#1043", true},      {" 0001044 ", true},
                                                {"12345678", true}, {"123456789", false}, {"TXN-8841", false},
                                                {"EFT", false},     {"", false},          {"10 42", false},
                                                {"0000", false}};
  for (const auto& [cell, check] : cells) EXPECT_EQ(IsCheckNumber(cell), check) << cell;
  // A column of references: the check's row keeps its number, the card
  // payment's reference is no check, so a date and an amount find its
  // entry.
  Statement s;
  s.rows = {Row(1, 5, -5000, "CHECK", "#1042"), Row(2, 6, -700, "SHOP", "REF88412")};
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  EXPECT_EQ(std::string(TrimBlanks(plans[0].Entry().record.Check)), "1042");
  EXPECT_EQ(std::string(TrimBlanks(plans[1].Entry().record.Check)), "");
  const std::vector<BookEntry> books = {Booked(1, 20, 5000, "Rent", "1042"), Booked(2, 6, 700, "Shop", "88412")};
  MatchBooks(s, books, plans);
  EXPECT_EQ(plans[0].match, &books[0]);
  EXPECT_EQ(plans[1].match, &books[1]);
}

TEST(ImportPayees, TheStatementsOwnWords) {
  struct Case {
    std::vector<std::string_view> texts;
    StatementWords words;
  };
  const Case cases[] = {
      // A phrase before every merchant, in whatever language, with the
      // card's number.
      {{"Kartenzahlung girocard 4711 DAIRY FRESH CO", "Kartenzahlung girocard 4711 VALLEY MILLS",
        "KARTENZAHLUNG GIROCARD 4711 Corner Grocer", "Kartenzahlung girocard 4711 ROAST HOUSE", "Gutschrift PAYROLL"},
       {"4711", "girocard", "kartenzahlung"}},
      // One payee in most rows keeps its name.
      {{"DAIRY FRESH CO 0405", "DAIRY FRESH CO 0412", "DAIRY FRESH CO 0419", "DAIRY FRESH CO 0426", "VALLEY MILLS",
        "CITY POWER", "ROAST HOUSE"},
       {}},
      // Beside only two payees a word may be theirs ("CITY POWER", "CITY WATER").
      {{"CITY POWER", "CITY WATER", "CITY POWER", "CITY WATER", "CITY POWER"}, {}},
      // Four rows prove nothing.
      {{"POS DAIRY FRESH", "POS VALLEY MILLS", "POS CORNER GROCER", "POS ROAST HOUSE"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(StatementBoilerplate(c.texts), c.words) << c.texts[0];
  const StatementWords words = {"girocard", "kartenzahlung", "4711"};
  EXPECT_EQ(WithoutStatementWords("Kartenzahlung girocard 4711 DAIRY FRESH CO", words), "DAIRY FRESH CO");
  // Nothing of three letters would be left: the text stays.
  EXPECT_EQ(WithoutStatementWords("Kartenzahlung girocard 4711 XY", words), "Kartenzahlung girocard 4711 XY");
  // The card's number before the merchant goes, the merchant stays.
  EXPECT_EQ(PlainPayee("KARTE 4711 DAIRY FRESH CO"), "DAIRY FRESH CO");
}

TEST(ImportLearning, APayeesAccountByItsAmounts) {
  Learned learned;
  for (long long cents : {64250, 64250, 64250}) learned.Add("HARBOR BANK", EntryKind::PE, 50, cents);
  for (long long cents : {8096, 8055, 8014}) learned.Add("HARBOR BANK", EntryKind::PE, 16, cents);
  learned.Add("HARBOR BANK", EntryKind::DetailedSI, 8, 415);
  learned.Add("DAIRY FRESH CO", EntryKind::PE, 26, 24000, 9);
  learned.Add("DAIRY FRESH CO", EntryKind::PE, 31, 2000, 1);
  learned.Add("CHEF DEPOT", EntryKind::PE, 31, 8000, 2);
  learned.Add("CHEF DEPOT", EntryKind::PE, 51, 9000, 2);
  struct Case {
    const char* payee;
    long long cents;
    int account;
    std::vector<int> between;
  };
  const Case cases[] = {
      {"HARBOR BANK", 64250, 50, {}},       // the very amount
      {"HARBOR BANK", 7910, 16, {}},        // among the interest's
      {"HARBOR BANK", 65000, 50, {}},       // clearly nearest the loan's
      {"HARBOR BANK", 30000, 0, {16, 50}},  // near neither
      {"HARBOR BANK BR 12", 8100, 16, {}},  // the bank as the statement writes it
      {"DAIRY FRESH CO", 500000, 26, {}},   // far from all: nine entries of ten
      {"DAIRY FRESH CO", 2000, 31, {}},
      {"CHEF DEPOT", 8500, 0, {31, 51}},  // between two like amounts
      {"STRANGER", 100, 0, {}},
  };
  for (const Case& c : cases) {
    const LearnedChoice choice = ChooseLearned(learned.For(PayeeKey(c.payee)), EntryKind::PE, c.cents);
    EXPECT_EQ(choice.account, c.account) << c.payee << " " << c.cents;
    EXPECT_EQ(choice.between, c.between) << c.payee << " " << c.cents;
  }
  // The payee's history is found the same way for accounts and for signs.
  EXPECT_EQ(learned.For("VALLEY MILLS TX").size(), 0u);
  EXPECT_EQ(learned.For("DAIRY FRESH CO PORTLAND OR").size(), 2u);
  EXPECT_EQ(learned.Meeting("FRESH CO").size(), 2u);
  EXPECT_EQ(learned.Meeting("CO").size(), 0u);  // too short to stand for a payee
}

TEST(ImportText, AccentsComparedWithoutCase) {
  EXPECT_EQ(FoldedText("\u00dcBERWEISUNG Miete"), "uberweisung miete");
  EXPECT_EQ(FoldedText("U\u0308berweisung"), "uberweisung");  // the accent written after its letter
  EXPECT_EQ(FieldBytes("CAFE\u0301 MU\u0308LLER", 11, true), "CAF\x90 M\x9aLLER");
  EXPECT_EQ(FoldedText("\u0218TEFAN \u0162"), "stefan t");
  EXPECT_EQ(PayeeKey(FieldBytes("M\u00fcller Stra\u00dfe", 40, true)),
            PayeeKey(FieldBytes("MU\u0308LLER STRASSE", 40, true)));

  // Greek and Cyrillic as their Latin letters, in either case.
  const auto key = [](const char* text) { return PayeeKey(FieldBytes(text, 60, true)); };
  EXPECT_EQ(key("Καφέ Αθήνα"), "KAFE ATHINA");
  EXPECT_EQ(key("ΚΑΦΈ ΑΘΉΝΑ"), "KAFE ATHINA");
  EXPECT_EQ(key("Магазин Жук"), "MAGAZIN ZHUK");
  EXPECT_EQ(key("МАГАЗИН ЖУК"), "MAGAZIN ZHUK");

  TempDir dir;
  const std::filesystem::path file = dir.Path() / "import.rules";
  WriteBytes(file, "skip rows matching \u00dcberweisung\npayee caf\u00e9 m\u00fcller => P/E 26\n");
  const ImportRules rules = ReadImportRules(file);
  const Statement s = ReadCsvStatement(
      "Date,Description,Amount\n2026-03-02,\u00dcBERWEISUNG MIETE,-1850.00\n"
      "2026-03-03,CAF\u00c9 MU\u0308LLER,-12.50\n",
      "s.csv", rules);
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].line, 3);
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  ChooseAccounts(s, rules, Learned(), plans);
  EXPECT_EQ(plans[0].Entry().record.Account, 26);
  EXPECT_EQ(plans[0].Entry().source, "rule, line 2");
}

}  // namespace
}  // namespace tallimon
