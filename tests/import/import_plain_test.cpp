// Making rows plain: merchants out of the bank's text, header words, the
// payee rules' index, and what settles the order of day and month.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "command/books_access.h"
#include "import/import_csv.h"
#include "import/import_layout.h"
#include "import/import_payee.h"
#include "import/import_rules.h"
#include "import/import_statement.h"
#include "import/import_text.h"

namespace tallimon {
namespace {

TEST(ImportPayees, TheMerchantWithoutTheBanksNoise) {
  const std::pair<const char*, const char*> cases[] = {
      {"PURCHASE AUTHORIZED ON 05/13 DAIRY FRESH CO S386092636 CARD 1234", "DAIRY FRESH CO"},
      {"4431 08MAY26 , DAIRY FRESH CO", "DAIRY FRESH CO"},
      {"VIR SEPA RECU /DE DAIRY FRESH CO /MOTIF FACTURE 12 /REF 99", "DAIRY FRESH CO"},
      {"CB DAIRY FRESH CO 03/05", "DAIRY FRESH CO"},
      {"POS 4431 Acme Supply.", "Acme Supply."},
      {"WAL-MART #1234", "WAL-MART"},
      // Nothing of the bank's: the text stays as written, signs and all.
      {"Corner Shop, Ltd", "Corner Shop, Ltd"},
      {"Caf\u00e9 \u2013 Best", "Caf\u00e9 \u2013 Best"},
      {"7-ELEVEN", "7-ELEVEN"},
      // Nothing but noise: the text stays.
      {"CARD 1234", "CARD 1234"},
      {"", ""},
  };
  for (const auto& [text, merchant] : cases) EXPECT_EQ(PlainPayee(text), merchant) << text;
}

TEST(ImportLayouts, HeaderWordsWithoutCaseAccentsSignsOrCurrency) {
  const std::pair<const char*, const char*> cases[] = {
      {"Betrag (EUR)", "betrag"},        {"Check or Slip #", "check or slip"},
      {"Libell\u00e9", "libelle"},       {"D\u00e9bit euros", "debit"},
      {"Naam / Omschrijving", "naam omschrijving"},
      {"Auftraggeber / Beg\u00fcnstigter", "auftraggeber begunstigter"},
      {"  Trans. Date ", "trans date"},  {"Amount GBP", "amount"},
  };
  for (const auto& [cell, words] : cases) EXPECT_EQ(HeaderWords(cell), words) << cell;
}

TEST(ImportRulesIndex, FirstRuleInTheFilesOrderWhateverItsFirstWord) {
  ImportRules rules;
  rules.payees = {{PayeeKey("FRESH CO"), EntryKind::PE, 3, 1},
                  {PayeeKey("DAIRY FRESH"), EntryKind::PE, 4, 2},
                  {PayeeKey("PAYMENT THANK YOU"), EntryKind::PE, 0, 3, true},
                  {PayeeKey("DAIRY"), EntryKind::DetailedSI, 2, 4}};
  const auto find = [&](const char* payee, EntryKind kind) {
    const PayeeRule* rule = RuleForPayee(rules, PayeeKey(payee), kind);
    return rule ? rule->line : 0;
  };
  // By hand (not indexed) and through the index, the same answers.
  for (int indexed = 0; indexed < 2; ++indexed) {
    if (indexed) IndexPayeeRules(rules);
    EXPECT_EQ(find("POS DAIRY FRESH CO", EntryKind::PE), 1);
    EXPECT_EQ(find("DAIRY FRESHLY", EntryKind::PE), 0);  // whole words only
    EXPECT_EQ(find("dairy fresh", EntryKind::PE), 2);
    EXPECT_EQ(find("DAIRY", EntryKind::DetailedSI), 4);
    EXPECT_EQ(find("INTERNET PAYMENT - THANK YOU", EntryKind::DetailedSI), 3);  // skip rules take either kind
    EXPECT_EQ(find("SOMEONE", EntryKind::PE), 0);
  }
}

// What the CSV reader says of the order of day and month.
struct DateCase {
  const char* what;
  std::string bytes;
  bool settled;
  int month, day;  // of the first row
};

TEST(ImportDates, SettledByTheRowsOrTheStatementsWordsElseRefused) {
  const DateCase cases[] = {
      {"a day above 12", "Date,Description,Amount\n03/05/2026,A,-1.00\n13/05/2026,B,-1.00\n", true, 5, 3},
      {"a month-first day above 12", "Date,Description,Amount\n05/03/2026,A,-1.00\n05/13/2026,B,-1.00\n", true, 5, 3},
      {"nothing tells", "Date,Description,Amount\n03/05/2026,A,-1.00\n08/05/2026,B,-1.00\n", false, 3, 5},
      {"a preamble date", "Statement to 31/05/2026\n\nDate,Description,Amount\n03/05/2026,A,-1.00\n", true, 5, 3},
      {"a preamble date with dots", "Von:;01.05.2026\nDatum;Text;Betrag\n03/05/2026;A;-1\n", true, 5, 3},
      {"a month-first summary", "Ending balance as of 05/31/2026,,1.00\n\nDate,Description,Amount\n"
                                "05/03/2026,A,-1.00\n", true, 5, 3},
      {"a day-first header word", "Date;Libell\u00e9;Montant\n03/05/2026;A;-1.00\n", true, 5, 3},
      {"a decimal comma", "Date;Description;Amount\n03/05/2026;A;-1,50\n", true, 5, 3},
      {"dates with dots", "Date,Description,Amount\n03.05.2026,A,-1.00\n", true, 5, 3},
      {"year first", "Date,Description,Amount\n2026-03-05,A,-1.00\n", true, 3, 5},
      {"a sort code is no date", "Sort Code,12-13-05\n\nDate,Description,Amount\n03/05/2026,A,-1.00\n", false, 3, 5},
      {"nor a two-digit year", "Ref 04/13/12\n\nDate,Description,Amount\n03/05/2026,A,-1.00\n", false, 3, 5},
  };
  for (const DateCase& c : cases) {
    const Statement s = ReadCsvStatement(c.bytes, "s.csv", ImportRules());
    ASSERT_FALSE(s.rows.empty()) << c.what;
    EXPECT_EQ(s.refusals.empty(), c.settled) << c.what;
    if (!c.settled) {
      // Both orders were tried, and the message says what each makes of
      // the first date, not that either is right.
      EXPECT_NE(s.refusals[0].find("'03/05/2026' is 2026-05-03 with 'dates DMY' and 2026-03-05 with 'dates MDY'"),
                std::string::npos)
          << c.what << ": " << s.refusals[0];
    }
    EXPECT_EQ(s.rows[0].date.month, c.month) << c.what;
    EXPECT_EQ(s.rows[0].date.day, c.day) << c.what;
  }
  // Days above 12 in both places: no order reads every date, so no rule
  // is offered.
  try {
    ReadCsvStatement("Date,Description,Amount\n13/05/2026,A,-1.00\n05/14/2026,B,-1.00\n", "s.csv", ImportRules());
    ADD_FAILURE() << "mixed orders read";
  } catch (const CommandFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find("no order of day and month reads them all"), std::string::npos) << message;
    EXPECT_EQ(message.find("'dates"), std::string::npos) << message;
  }
}

TEST(ImportLayouts, DirectionColumnsGiveTheSign) {
  ImportRules rules;
  const Statement ing = ReadCsvStatement(
      "Datum,Naam,Af Bij,Bedrag (EUR)\n20260504,A,Af,\"45,20\"\n20260505,B,Bij,\"10,00\"\n", "n.csv", rules);
  ASSERT_EQ(ing.rows.size(), 2u);
  EXPECT_EQ(ing.rows[0].cents, -4520);
  EXPECT_EQ(ing.rows[1].cents, 1000);
  // A "Type" of DEBIT and CREDIT over unsigned amounts is the direction; over
  // signed ones (or with other words) it is not.
  const Statement typed = ReadCsvStatement(
      "Date,Description,Type,Amount\n2026-05-04,A,DEBIT,12.00\n2026-05-05,B,CREDIT,3.00\n", "t.csv", rules);
  EXPECT_EQ(typed.rows[0].cents, -1200);
  EXPECT_EQ(typed.rows[1].cents, 300);
  const Statement card = ReadCsvStatement(
      "Date,Description,Type,Amount\n2026-05-04,A,Sale,-12.00\n2026-05-05,B,Payment,3.00\n", "c.csv", rules);
  EXPECT_EQ(card.rows[0].cents, -1200);
  // An unknown word in a direction column is an error naming the rule,
  // until the rule names the word.
  const std::string soll = "Buchungstag;Betrag;S/H\n04.05.2026;12,00;X\n";
  try {
    ReadCsvStatement(soll, "s.csv", rules);
    ADD_FAILURE() << "read a direction it does not know";
  } catch (const CommandFailure& e) {
    EXPECT_NE(std::string(e.what()).find("'direction out X'"), std::string::npos) << e.what();
  }
  rules.outWords = {"x"};
  EXPECT_EQ(ReadCsvStatement(soll, "s.csv", rules).rows[0].cents, -1200);
  // A sign that the direction contradicts is no guess to make.
  try {
    ReadCsvStatement("Datum,Naam,Af Bij,Bedrag\n20260504,A,Bij,\"-5,00\"\n", "d.csv", ImportRules());
    ADD_FAILURE() << "took a sign the direction contradicts";
  } catch (const CommandFailure& e) {
    EXPECT_NE(std::string(e.what()).find("d.csv, line 2: the amount '-5,00' and the direction 'Bij' disagree"),
              std::string::npos)
        << e.what();
  }
}

TEST(ImportLayouts, WithoutAHeaderTheColumnsTellThemselvesOrTheRulesAreNamed) {
  const Statement s = ReadCsvStatement(
      "\"2026-05-04\",\"-45.00\",\"*\",\"\",\"PURCHASE AUTHORIZED ON 05/03 SHOP\"\n"
      "\"2026-05-05\",\"12.00\",\"*\",\"\",\"REFUND\"\n",
      "w.csv", ImportRules());
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].cents, -4500);
  EXPECT_EQ(s.rows[0].payee, "PURCHASE AUTHORIZED ON 05/03 SHOP");
  // An amount and a balance: which is which is for the rules to say.
  try {
    ReadCsvStatement("2026-05-04,-45.00,100.00,SHOP\n", "b.csv", ImportRules());
    ADD_FAILURE() << "guessed between two amounts";
  } catch (const CommandFailure& e) {
    EXPECT_NE(std::string(e.what()).find("'header no'"), std::string::npos) << e.what();
  }
}

TEST(ImportLayouts, RowsOutOfLineWithTheirHeaderRefused) {
  // An unquoted "1,500.00" splits into two cells: read as it stands it
  // would be an entry of 1.00; a cell lost leaves the amount under Memo.
  const char* refused[] = {
      "Date,Description,Amount\n2026-05-04,ACME,1,500.00\n2026-05-13,CITY POWER,-1.00\n",
      "Date,Description,Amount\n2026-05-04,ACME,45,5\n",
      "Date,Description,Memo,Amount\n2026-05-04,ACME,1500.00\n2026-05-13,CITY POWER,,-1.00\n",
  };
  for (const char* text : refused) {
    try {
      ReadCsvStatement(text, "w.csv", ImportRules());
      ADD_FAILURE() << "read " << text;
    } catch (const CommandFailure& e) {
      EXPECT_NE(std::string(e.what()).find("w.csv, line 2: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("where the header has"), std::string::npos) << e.what();
    }
  }
  // Without a header, an unquoted "ACME, INC" would leave the other rows
  // without an amount under the column its cells were taken for.
  try {
    ReadCsvStatement("05/13/2026,ACME, INC,-45.20\n05/14/2026,SHOP,-12.00\n", "n.csv", ImportRules());
    ADD_FAILURE() << "rows of two widths read";
  } catch (const CommandFailure& e) {
    EXPECT_NE(std::string(e.what()).find("n.csv, line 2: 3 cells where line 1 has 4"), std::string::npos) << e.what();
  }
  // Empty cells beyond the header (a separator at each line's end) are
  // read as before; the rows under a heading "Pending" are not booked.
  const Statement s = ReadCsvStatement(
      "Date,Description,Amount,\n2026-05-04,ACME,1500.00,\n2026-05-13,CITY POWER,-1.00,,\nPending\n"
      "2026-05-14,B,-2.00\n",
      "t.csv", ImportRules());
  ASSERT_EQ(s.rows.size(), 2u);
  EXPECT_EQ(s.rows[0].cents, 150000);
}

TEST(ImportLayouts, FootersAndRowsWithoutAnAmountLeftOutAndSaid) {
  const Statement s = ReadCsvStatement(
      "Date,Description,Amount,Balance\n2026-05-01,Beginning balance,,100.00\n2026-05-02,'Shop,-1.00,99.00\n"
      "Total,,-1.00\nEnd of statement\n",
      "f.csv", ImportRules());
  ASSERT_EQ(s.rows.size(), 1u);
  EXPECT_EQ(s.rows[0].payee, "Shop");  // the spreadsheet's text mark left out
  std::string all;
  for (const std::string& d : s.description) all += d + "\n";
  EXPECT_NE(all.find("line 2 left out (no amount)"), std::string::npos) << all;
  EXPECT_NE(all.find("line 4 left out (after the last transaction)"), std::string::npos) << all;
  EXPECT_NE(all.find("line 5 left out (after the last transaction)"), std::string::npos) << all;
  // Rows left out by the rules: by their text, and from a marker on.
  ImportRules rules;
  rules.skipMatching.push_back({"pending", 3});
  rules.skipFrom.push_back({"previous statement", 4});
  const Statement ruled = ReadCsvStatement(
      "Date,Description,Amount\n2026-05-01,A,-1.00\n2026-05-02,B PENDING,-2.00\n2026-05-03,C,-3.00\n"
      "Previous statement,,\n2026-04-30,D,-4.00\n",
      "r.csv", rules);
  ASSERT_EQ(ruled.rows.size(), 2u);
  EXPECT_EQ(ruled.rows[1].payee, "C");
  all.clear();
  for (const std::string& d : ruled.description) all += d + "\n";
  EXPECT_NE(all.find("line 3 left out (the rule on line 3)"), std::string::npos) << all;
  EXPECT_NE(all.find("line 6 left out (the rule on line 4)"), std::string::npos) << all;
  // Lines skipped by the rules end as the records do, also with a lone CR.
  rules = ImportRules();
  rules.skip = 2;
  const Statement cr = ReadCsvStatement("Account 1\rPeriod May\rDate,Description,Amount\r2026-05-01,A,-1.00\r",
                                        "cr.csv", rules);
  ASSERT_EQ(cr.rows.size(), 1u);
  EXPECT_EQ(cr.rows[0].line, 4);
  // Between transactions a row that is no transaction is still an error,
  // naming the rule that leaves it out.
  try {
    ReadCsvStatement("Date,Description,Amount\n2026-05-01,A,-1.00\nTotal,,-1.00\n2026-05-03,B,-1.00\n", "m.csv",
                     ImportRules());
    ADD_FAILURE() << "a total between transactions read";
  } catch (const CommandFailure& e) {
    EXPECT_NE(std::string(e.what()).find("m.csv, line 3: 'Total' is no date"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("'skip rows matching Total'"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace tallimon

namespace tallimon {
namespace {

// A rules file written to a temporary place and read back.
ImportRules RulesOf(const std::string& text) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tallimon-rules-test-" + std::to_string(::getpid()) + ".rules");
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  struct Remove {
    std::filesystem::path file;
    ~Remove() { std::filesystem::remove(file); }
  } remove{file};
  return ReadImportRules(file);
}

TEST(ImportRulesFile, TheRulesForWhatNoProgramCouldKnow) {
  const ImportRules rules = RulesOf(
      "amounts negate\ndirection out Af, Debet\ndirection in Bij\nskip rows matching Pending\n"
      "skip rows from Vorige periode\nstatus Completed, Refunded\namount gross\nfee => P/E 27\n"
      "payee PAYMENT THANK YOU => skip\ncolumn direction S/H\n");
  EXPECT_EQ(rules.negate, std::optional<bool>(true));
  EXPECT_EQ(rules.outWords, (std::vector<std::string>{"af", "debet"}));
  EXPECT_EQ(rules.inWords, (std::vector<std::string>{"bij"}));
  ASSERT_EQ(rules.skipMatching.size(), 1u);
  EXPECT_EQ(rules.skipMatching[0].text, "pending");
  ASSERT_EQ(rules.skipFrom.size(), 1u);
  EXPECT_EQ(rules.skipFrom[0].text, "vorige periode");
  EXPECT_EQ(rules.statusTaken, (std::vector<std::string>{"completed", "refunded"}));
  EXPECT_EQ(rules.processor, ProcessorAmount::Gross);
  EXPECT_EQ(rules.feeAccount, 27);
  ASSERT_EQ(rules.payees.size(), 1u);
  EXPECT_TRUE(rules.payees[0].skip);
  EXPECT_EQ(rules.columns.at("direction").header, "s/h");
  EXPECT_EQ(RulesOf("amounts as written\n").negate, std::optional<bool>(false));

  const std::pair<const char*, const char*> wrong[] = {
      {"amounts backwards\n", "line 1: amounts takes 'negate' or 'as written'"},
      {"direction sideways X\n", "line 1: direction reads"},
      {"skip rows matching\n", "line 1: skip rows matching needs"},
      {"# fee\nfee => S/I 2\n", "line 2: a fee rule reads 'fee => P/E N'"},
      {"amount most\n", "line 1: amount takes gross or net"},
      {"status\n", "line 1: status takes"},
  };
  for (const auto& [text, message] : wrong) {
    try {
      RulesOf(text);
      ADD_FAILURE() << text;
    } catch (const CommandFailure& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace tallimon
