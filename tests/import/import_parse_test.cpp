// The import's cell readers and texts: amounts, dates, CSV records with
// their line numbers, the bytes an entry field gets, payee keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "command/books_access.h"
#include "import/import_csv.h"
#include "import/import_plain.h"
#include "import/import_rules.h"
#include "import/import_statement.h"
#include "import/import_text.h"

namespace tallimon {
namespace {

TEST(ImportCells, AmountsToTheCent) {
  struct Case {
    const char* cell;
    char decimal;
    bool ok;
    long long cents;
  };
  // The second column is the decimal sign, and the other of point and comma then groups thousands:
  // "1,234" with '.' is 1234.00, or 123400 cents, while "12,5" with '.' is refused rather than
  // read as 125. Just the last group has to have three digits, so "1,23,456.00" passes. A minus
  // may stand in front, behind, as brackets, as DR or as the Unicode minus sign, but one amount
  // takes one of these. "1.005" has no exact cent value and is refused.
  const Case cases[] = {
      {"-12.34", '.', true, -1234},      {"1,234.50", '.', true, 123450},  {"1.234,50", ',', true, 123450},
      {"-1.234,56", ',', true, -123456}, {"12,34-", ',', true, -1234},     {"(45.00)", '.', true, -4500},
      {"$-7.5", '.', true, -750},        {"-$7.50", '.', true, -750},      {"EUR 3", '.', true, 300},
      {"1 234,5", ',', true, 123450},    {"10.00 DR", '.', true, -1000},   {"10.00 CR", '.', true, 1000},
      {"+4,00", ',', true, 400},         {"\u20ac2,50", ',', true, 250},   {"1.005", '.', false, 0},
      {"ten", '.', false, 0},            {"1-2", '.', false, 0},           {"1.2.3", '.', false, 0},
      {"", '.', false, 0},               {"--5", '.', false, 0},           {"12.34.", '.', false, 0},
      // Two signs, or letters that are neither CR, DR nor a currency, are
      // a guess; so is a thousands separator not before three digits.
      {"(-45.00)", '.', false, 0},       {"-45.00 DR", '.', false, 0},     {"-45.00 CR", '.', false, 0},
      {"(45.00) DR", '.', false, 0},     {"45,00 S", ',', false, 0},       {"45,00 H", ',', false, 0},
      {"12,5", '.', false, 0},           {"1.5", ',', false, 0},           {"1,2.50", '.', false, 0},
      {"1,234", '.', true, 123400},      {"1,23,456.00", '.', true, 12345600}, {"USD 1,234.56", '.', true, 123456},
      {"- 45.00", '.', false, 0},        {"45.00-", '.', true, -4500},     {"\u221245.00", '.', true, -4500},
  };
  for (const Case& c : cases) {
    long long cents = 0;
    EXPECT_EQ(ParseAmountCell(c.cell, c.decimal, cents), c.ok) << c.cell;
    // cents is compared for accepted cells alone; the 0 of a refused case is a filler and says
    // nothing about what the call leaves there.
    if (c.ok) {
      EXPECT_EQ(cents, c.cents) << c.cell;
    }
  }
}

TEST(ImportCells, DatesInEachOrder) {
  struct Case {
    const char* cell;
    DateOrder order;
    bool ok;
    int y, m, d;
  };
  // The order settles cells that can be read two ways: 05/01/2026 is May 1 as MDY and January 5 as
  // DMY. A cell that starts with the year or names its month is read the same under an order that
  // does not fit it. A two-digit year 26 becomes 2026, a time after the date is ignored, and a
  // cell without a year is refused.
  const Case cases[] = {
      {"2026-01-05", DateOrder::DMY, true, 2026, 1, 5},    {"05.01.2026", DateOrder::DMY, true, 2026, 1, 5},
      {"05/01/2026", DateOrder::MDY, true, 2026, 5, 1},    {"05/01/2026", DateOrder::DMY, true, 2026, 1, 5},
      {"20260105", DateOrder::YMD, true, 2026, 1, 5},      {"2026-01-05T10:00:00", DateOrder::YMD, true, 2026, 1, 5},
      {"05.01.2026 12:30", DateOrder::DMY, true, 2026, 1, 5}, {"5-Jan-26", DateOrder::MDY, true, 2026, 1, 5},
      {"Jan 5, 2026", DateOrder::DMY, true, 2026, 1, 5},   {"29.02.2028", DateOrder::DMY, true, 2028, 2, 29},
      {"29.02.2026", DateOrder::DMY, false, 0, 0, 0},      {"2026-13-01", DateOrder::YMD, false, 0, 0, 0},
      {"yesterday", DateOrder::YMD, false, 0, 0, 0},       {"1/2", DateOrder::MDY, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    StatementDate date;
    EXPECT_EQ(ParseDateCell(c.cell, c.order, date), c.ok) << c.cell;
    if (c.ok) {
      EXPECT_EQ(date.year, c.y) << c.cell;
      EXPECT_EQ(date.month, c.m) << c.cell;
      EXPECT_EQ(date.day, c.d) << c.cell;
    }
  }
}

TEST(ImportCsv, RecordsKeepTheLineTheyStartOn) {
  const auto records = SplitCsv("a;b\r\n\r\n\"x\ny\";\"say \"\"hi\"\"\"\n;\nlast;1", ';', "s.csv");
  // Blank lines and lines of empty fields (";") hold no row.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].line, 1);
  EXPECT_EQ(records[1].line, 3);
  // The fields are copied into strings so that they can be compared with a plain vector of
  // strings.
  const auto texts = [&](std::size_t r) {
    return std::vector<std::string>(records[r].fields.begin(), records[r].fields.end());
  };
  EXPECT_EQ(texts(1), (std::vector<std::string>{"x\ny", "say \"hi\""}));
  EXPECT_EQ(records[2].line, 6);
  EXPECT_EQ(texts(2), (std::vector<std::string>{"last", "1"}));
  try {
    SplitCsv("a,b\nc,\"open\nstill", ',', "s.csv");
    FAIL() << "an open quote was taken";
  } catch (const CommandFailure& e) {
    EXPECT_STREQ(e.what(), "s.csv, line 2: a quoted field is never closed");
  }
}

// Cells are views of the text, or copies where the text is not the
// cell's as it stands: each way into a cell reads as it did when every
// cell was a copy.
TEST(ImportCsv, CellsReadAsTheTextMeansThem) {
  struct Case {
    const char* text;
    std::vector<std::vector<std::string>> records;
  };
  // Inside quotes both "\r\n" and a lone "\r" become "\n", and a doubled quote becomes one. Blanks
  // around a quoted cell are dropped, but those of an unquoted cell stay, as in "a ". A quote that
  // does not open its cell is an ordinary character, as in b"c". A comma at the end of a record
  // adds an empty last cell, with or without a newline after it.
  const Case cases[] = {
      {"a,\"x\r\ny\",\"lone\rcr\"\n", {{"a", "x\ny", "lone\ncr"}}},
      {"\"say \"\"hi\"\"\",b", {{"say \"hi\"", "b"}}},
      // A record of blank cells, quoted or not, holds no row; two quotes
      // quoted are a cell of two quotes.
      {"\" \",  ,\"\"\n\"x\"\"\",1\n\"\"\"\"\"\"\n", {{"x\"", "1"}, {"\"\""}}},
      {"a,  \"b, c\"  ,d\r\n", {{"a", "b, c", "d"}}},
      {"a ,b\"c\" ,\"\"", {{"a ", "b\"c\" ", ""}}},
      {"a,\"b\",\n\n,\n", {{"a", "b", ""}}},
      {"a,\"b\",", {{"a", "b", ""}}},
      {"\"a\nb\"\"\"", {{"a\nb\""}}},
  };
  for (const Case& c : cases) {
    // The table is held in a variable while its cells are copied, as they may be views that need
    // it alive.
    const CsvTable table = SplitCsv(c.text, ',', "s.csv");
    std::vector<std::vector<std::string>> records;
    for (std::size_t r = 0; r < table.size(); ++r)
      records.emplace_back(table[r].fields.begin(), table[r].fields.end());
    EXPECT_EQ(records, c.records) << c.text;
  }
}

TEST(ImportCsv, GuessesTheLayoutOfAGermanExport) {
  const std::string bytes =
      "Konto;123\n\nBuchungstag;Valuta;Auftraggeber/Empf\xe4nger;Verwendungszweck;Betrag (EUR)\n"
      "03.02.2026;04.02.2026;M\xfcller;Miete;-1.234,56\n";
  // No rules are given, so separator, header line, date order, decimal sign and columns are all
  // worked out from the bytes.
  const Statement s = ReadCsvStatement(bytes, "k.csv", ImportRules());
  ASSERT_EQ(s.rows.size(), 1u);
  // Rows carry their line in the file, not their place below the header: the account line, the
  // blank line and the header come before it.
  EXPECT_EQ(s.rows[0].line, 4);
  EXPECT_EQ(s.rows[0].cents, -123456);
  // The input byte \xfc is not valid UTF-8; the reader converts the older encoding, and the payee
  // comes out as UTF-8.
  EXPECT_EQ(s.rows[0].payee, "M\u00fcller");
  EXPECT_EQ(s.rows[0].memo, "Miete");
  EXPECT_EQ(s.rows[0].date.month, 2);
  // The first date column, Buchungstag, is taken and not Valuta, which has the 4th. 03.02.2026 is
  // read day first, as February 3.
  EXPECT_EQ(s.rows[0].date.day, 3);
  EXPECT_NE(s.description[0].find("separator ';', header on line 3, decimal comma"), std::string::npos)
      << s.description[0];
}

// A statement read for the import holds its rows brief until the books'
// year is known: the rows made of them, and those left brief, are what
// reading every row gives, whatever the reader turned (a card's balance,
// a fee of its own, a direction left open).
TEST(ImportCsv, BriefRowsAreTheRowsTheyMake) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<const char*> rules;
  };
  // Each table mixes years, and the first three interleave them or put a row of another year at
  // the edge, so that the place of a row among the made ones differs from its place in the file.
  // The texts case has payees and memos with line breaks, doubled quotes and a lone apostrophe,
  // which a brief row has to give back unchanged.
  const Case cases[] = {
      {"fees", "Date,Description,Amount,Fee,Net\n2025-12-30,A,20.00,-0.90,19.10\n2026-01-02,B,10.00,-0.50,9.50\n"
               "2026-01-03,C,5.00,,5.00\n2027-01-01,D,7.00,-0.30,6.70\n",
       {"amount gross", "fee => P/E 5"}},
      {"open direction", "Date,Description,Type,Amount\n2025-10-03,A,DEBIT,118.40\n2026-10-05,B,CHQ,240.00\n"
                         "2025-10-09,C,CHQ,18.20\n2026-10-10,D,CREDIT,5.00\n",
       {}},
      {"card balance", "Date,Description,Amount,Balance,Card Number\n2026-05-06,A,45.20,145.20,1\n"
                       "2025-05-07,B,10.00,155.20,1\n2026-05-08,C,-5.00,150.20,1\n2026-05-09,D,20.00,170.20,1\n",
       {}},
      {"texts", "Date,Payee,Memo,Check,Amount\n2026-02-01,\"Caf\xc3\xa9 \"\"Le\"\"\r\nBar\",m1,1001,-1.00\n"
                "2024-02-02,'Shop ,\"m\n2\",1002,-2.00\n2026-02-03,  \"x\"  ,,,-3.00\n",
       {}},
  };
  for (const Case& c : cases) {
    ImportRules rules;
    int line = 0;
    // Rules are applied in their order, numbered from 1, and FinishImportRules has to run before
    // the rules are used to read a statement.
    for (const char* rule : c.rules) ApplyImportRule(rules, rule, ++line);
    FinishImportRules(rules);
    const Statement full = ReadCsvStatement(c.text, "b.csv", rules);
    // The same text is read a second time, now shared and with the brief flag set. The full
    // reading is the measure for it and, as the next line checks, holds no brief rows or cells of
    // its own.
    Statement brief = ReadCsvStatement(std::make_shared<const std::string>(c.text), "b.csv", rules, true);
    EXPECT_TRUE(full.brief.empty() && !full.cells) << c.name;
    ASSERT_EQ(RowCount(brief), full.rows.size()) << c.name;
    EXPECT_EQ(brief.description, full.description) << c.name;
    EXPECT_EQ(brief.refusals, full.refusals) << c.name;
    // 2026 comes twice, so unfolding has to replace the rows of the year before it and not add to
    // them, and going back has to give the first result again.
    for (const int year : {2026, 2025, 2026}) {
      UnfoldRows(brief, [&](const StatementDate& d) { return d.year == year; });
      std::size_t made = 0;
      for (std::size_t i = 0; i < full.rows.size(); ++i) {
        const StatementRow& want = full.rows[i];
        // PayeeText takes the index of the row in the whole statement and has to answer whether or
        // not that row was made.
        EXPECT_EQ(PayeeText(brief, i), want.payee) << c.name << " row " << i;
        // A row outside the chosen year stays brief. Its entry keeps the same index as in the full
        // reading, so both can be compared directly.
        if (want.date.year != year) {
          const BriefRow& b = brief.brief[i];
          EXPECT_EQ(std::make_tuple(b.line, b.Date().year, b.Date().month, b.Date().day, b.cents, b.fee),
                    std::make_tuple(want.line, want.date.year, want.date.month, want.date.day, want.cents, want.fee))
              << c.name << " row " << i;
          EXPECT_EQ(BriefPayee(brief, i), want.payee) << c.name << " row " << i;
          continue;
        }
        ASSERT_LT(made, brief.rows.size()) << c.name;
        // briefOfRow leads from a made row back to its place in the whole statement. In the open
        // direction case 2026 makes rows from places 1 and 3, so briefOfRow holds 1 and 3.
        EXPECT_EQ(brief.briefOfRow[made], i) << c.name;
        const StatementRow& got = brief.rows[made++];
        EXPECT_EQ(std::tie(got.line, got.fee, got.cents, got.payee, got.memo, got.check),
                  std::tie(want.line, want.fee, want.cents, want.payee, want.memo, want.check))
            << c.name << " row " << i;
        EXPECT_EQ(std::tie(got.date.year, got.date.month, got.date.day),
                  std::tie(want.date.year, want.date.month, want.date.day));
      }
      // The loop has met each expected row by now, so an equal count shows that no others were
      // made.
      EXPECT_EQ(made, brief.rows.size()) << c.name;
      ASSERT_EQ(brief.directionsAsked.size(), full.directionsAsked.size()) << c.name;
      for (std::size_t k = 0; k < full.directionsAsked.size(); ++k) {
        const Statement::OpenDirection& open = brief.directionsAsked[k];
        // After unfolding, an open direction is split: outside holds places of rows left brief,
        // while rows holds indexes of made rows. Those are turned back through briefOfRow and both
        // are joined and sorted, which has to give the list of the full reading for whichever year
        // was unfolded.
        std::vector<std::size_t> all = open.outside;
        for (const std::size_t r : open.rows) all.push_back(brief.briefOfRow[r]);
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, full.directionsAsked[k].rows) << c.name;
        EXPECT_EQ(open.Count(), full.directionsAsked[k].Count()) << c.name;
      }
    }
  }
}

// A header and no row below it: its columns reach no cell, and the
// statement reads as one of no rows.
TEST(ImportCsv, AHeaderWithoutRows) {
  // The headers cover one with no newline at its end, one with a balance column, and one with
  // separate debit and credit columns split by semicolons.
  for (const char* text : {"Date,Description,Amount\n", "Date,Description,Amount,Balance", "Date;Payee;Debit;Credit\n"}) {
    const Statement s = ReadCsvStatement(text, "h.csv", ImportRules());
    EXPECT_TRUE(s.rows.empty()) << text;
    // Nothing read is no success: the import refuses to call it done.
    ASSERT_EQ(s.refusals.size(), 1u) << text;
    EXPECT_NE(s.refusals[0].find("no rows under its header"), std::string::npos) << text;
  }
}

TEST(ImportText, FieldBytesAreWhatTheBooksHold) {
  // The width counts bytes of the result: the accented letter is two bytes in UTF-8 but one here,
  // so two blanks fill the field to 6. With the last argument false it falls back to a plain e.
  EXPECT_EQ(FieldBytes("Caf\u00e9", 6, true), "Caf\x82  ");
  EXPECT_EQ(FieldBytes("Caf\u00e9", 6, false), "Cafe  ");
  // Letters without a byte of their own become their plain form, here the first and the last. The
  // expected literal is split because "\xa2d" would read the d as part of the hex escape.
  EXPECT_EQ(FieldBytes("\u0141\u00f3d\u017a", 4, true), "L\xa2" "dz");
  // Double quotes turn into single ones, and each run of tabs, blanks and line breaks becomes one
  // blank. That leaves 15 characters, filled to 20.
  EXPECT_EQ(FieldBytes("say \"no\"\tnow  \r\n  ok", 20, true), "say 'no' now ok     ");
  // One character can become several: the euro sign takes three bytes, so the text is 10 long
  // before two blanks fill it.
  EXPECT_EQ(FieldBytes("\u201cq\u201d \u2013 5\u20ac", 12, true), "'q' - 5EUR  ");
  // Text longer than the field is cut at its width without a mark or an error.
  EXPECT_EQ(FieldBytes("abcdefghij", 4, true), "abcd");
}

TEST(ImportText, PayeesMeetWithoutDigitsCaseOrExtraBlanks) {
  EXPECT_EQ(PayeeKey("POS 4431  Acme-Supply."), "POS ACME SUPPLY");
  // PayeeKey takes the bytes FieldBytes makes, not UTF-8, and reduces accented letters to plain
  // capitals, so a payee meets its own unaccented spelling.
  EXPECT_EQ(PayeeKey("Caf\x82 M\x81ller"), "CAFE MULLER");
  // A key meets a longer one that contains it, so a prefix such as POS does not hide the payee.
  EXPECT_TRUE(PayeeKeysMeet(PayeeKey("POS 4431 ACME SUPPLY"), PayeeKey("acme supply")));
  EXPECT_TRUE(PayeeKeysMeet("ACME", "ACME"));
  // Containment goes by whole words: ACME is a part of ACMEX but no word of that key.
  EXPECT_FALSE(PayeeKeysMeet("ACME", "ACMEX SUPPLY"));
  EXPECT_FALSE(PayeeKeysMeet("CO", "ACME CO"));  // too short to stand for a payee
  // An empty key, which a payee of digits alone would leave, must not meet every payee by being
  // contained in it.
  EXPECT_FALSE(PayeeKeysMeet("", "ACME"));
}

}  // namespace
}  // namespace tallimon
