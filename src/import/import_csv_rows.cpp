// A CSV statement's records as rows: the checks the rules must settle
// first (a status column, a processor's fees), then each record's date,
// amount and sign, texts, and a fee as a row of its own. What a direction
// or "Type" column says of the signs is in import_csv_directions.cpp.
#include "import/import_csv_rows.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_plain.h"

namespace tallimon {

namespace {

// The record's amount in cents, signed: money out below 0.
template <typename Fail>
long long RowCents(const CsvRecord& record, const CsvReading& reading, const Fail& fail) {
  const Layout& layout = reading.layout;
  const ImportRules& rules = reading.rules;
  const char decimal = reading.decimal;
  long long cents = 0;
  const std::string amount = Cell(record, layout, "amount");
  const std::string debit = Cell(record, layout, "debit");
  const std::string credit = Cell(record, layout, "credit");
  long long a = 0, d = 0, c = 0;
  if (!amount.empty() && !ParseAmountCell(amount, decimal, a)) fail("'" + amount + "' is no amount to the cent");
  if (!debit.empty() && !ParseAmountCell(debit, decimal, d)) fail("'" + debit + "' is no amount to the cent");
  if (!credit.empty() && !ParseAmountCell(credit, decimal, c)) fail("'" + credit + "' is no amount to the cent");
  if (rules.processor == ProcessorAmount::Net) {
    const std::string net = Cell(record, layout, "net");
    if (net.empty() || !ParseAmountCell(net, decimal, cents)) fail("'" + net + "' is no net amount to the cent");
  } else if (layout.columns.count("amount")) {
    if (amount.empty()) fail("no amount");
    cents = a;
  } else {
    if (d != 0 && c != 0) fail("both a debit and a credit");
    if (debit.empty() && credit.empty()) fail("no amount");
    cents = d != 0 ? -std::llabs(d) : std::llabs(c);
  }
  if (reading.direction) {
    const std::string word = Cell(record, layout, "direction");
    const int way = DirectionOfWord(HeaderWords(word), rules);
    const std::string& written = amount.empty() ? (debit.empty() ? credit : debit) : amount;
    // A word the signs of its rows could not tell goes both ways among
    // them: either rule would turn the sign of some of its rows.
    if (way == 0 && !UnsignedAmount(written))
      fail("'" + word + "' in " + ColumnText(layout, "direction") +
           " is neither money out nor in, and its rows' amounts go both ways, so a direction rule would turn the "
           "sign of some of them: correct the file, or enter those rows by hand");
    if (way == 0)
      fail("'" + word + "' in " + ColumnText(layout, "direction") +
           " is neither money out nor in; say which with 'direction out " + word + "' or 'direction in " + word +
           "' in the rules");
    if (!UnsignedAmount(written) && (cents < 0) != (way < 0))
      fail("the amount '" + written + "' and the direction '" + word + "' disagree");
    cents = way * std::llabs(cents);
  }
  return cents;
}

// A row with an amount and words (or nothing) for its date: a total of
// the rows since the last total (two or more) is left out with a line in
// the description; anything else throws, naming the rules that leave it
// and the rows after it out.
void DatelessRow(const CsvRecord& record, const CsvReading& reading, const std::string& fileName,
                 Statement& statement, std::size_t& sinceTotal) {
  const std::string date = Cell(record, reading.layout, "date");
  long long cents = 0, sum = 0, out = 0, in = 0;
  for (std::size_t k = sinceTotal; k < statement.brief.size(); ++k) {
    const long long c = statement.brief[k].cents;
    sum += c;
    (c < 0 ? out : in) += c;
  }
  for (const std::string& cell : AmountCells(record, reading.layout))
    if (statement.brief.size() >= sinceTotal + 2 && ParseAmountCell(cell, reading.decimal, cents) && cents != 0 &&
        (cents == sum || cents == -sum || cents == out || cents == -out || cents == in)) {
      statement.description.push_back("line " + std::to_string(record.line) + " left out (a total of the rows above)");
      sinceTotal = statement.brief.size();
      return;
    }
  std::string text = date;
  for (const std::string_view field : record.fields)
    if (text.empty() &&
        std::any_of(field.begin(), field.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
      text = std::string(TrimBlanks(field));
  const std::string plain = fileName + ", line " + std::to_string(record.line) + ": " +
                            (date.empty() ? std::string("no date") : "'" + date + "' is no date");
  if (text.empty()) throw CommandFailure(plain);
  // A heading or a total: the rows after it may be another section
  // (pending, another account), so the rule to name leaves them out.
  throw AdviceFailure(plain + "; a total or a section heading? leave it and the rows after it out with 'skip rows "
                              "from " + text + "', or it alone with 'skip rows matching " + text + "' in the rules",
                      plain, "skip rows from " + text);
}

}  // namespace

bool UnsignedAmount(const std::string& cell) {
  return cell.find_first_of("-(") == std::string::npos && cell.find("\xe2\x88\x92") == std::string::npos;
}

// The column as the messages name it: "Status" by its header, or column 5.
std::string ColumnText(const Layout& layout, const std::string& field) {
  const auto header = layout.headers.find(field);
  if (header != layout.headers.end()) return "the column \"" + std::string(TrimBlanks(header->second)) + "\"";
  return "column " + std::to_string(layout.columns.at(field) + 1);
}

std::vector<std::string> AmountCells(const CsvRecord& record, const Layout& layout) {
  std::vector<std::string> cells;
  for (const char* f : {"amount", "debit", "credit", "net"}) {
    const std::string c = Cell(record, layout, f);
    if (!c.empty()) cells.push_back(c);
  }
  return cells;
}

bool NotBookedWords(std::string_view text) {
  static const char* kWords[] = {
      "pending",  "vorgemerkt", "vorgemerkte", "vormerkung", "vormerkungen", "reserved", "reservation", "reserviert",
      "authorisation", "authorization", "authorisations", "authorizations", "not yet booked", "noch nicht gebucht",
      "nicht gebucht", "en attente", "a venir", "in afwachting", "pendiente", "pendientes", "in sospeso",
      "uncleared", "unposted", "not posted", "declined", "reverted", "failed", "cancelled", "canceled",
      "abgelehnt", "storniert", "in bearbeitung"};
  const std::string words = " " + HeaderWords(text) + " ";
  for (const char* w : kWords)
    if (words.find(" " + std::string(w) + " ") != std::string::npos) return true;
  return false;
}

void CheckStatusAndFees(const CsvRows& rows, const Layout& layout, const ImportRules& rules,
                        char decimal, const std::string& fileName) {
  // A status column: with more than one status the rules say which rows
  // to take.
  if (layout.columns.count("status") && rules.statusTaken.empty()) {
    std::vector<std::string> statuses;
    for (const CsvRecord record : rows) {
      const std::string s = Cell(record, layout, "status");
      // Rows not booked are never entered: they need no rule.
      if (!NotBookedWords(s) && std::find(statuses.begin(), statuses.end(), s) == statuses.end())
        statuses.push_back(s);
    }
    if (statuses.size() > 1) {
      const std::string plain =
          fileName + ": " + ColumnText(layout, "status") + " holds " + statuses[0] + " and " + statuses[1] + " rows";
      throw AdviceFailure(plain + "; say which to take with 'status " + statuses[0] + "' in the rules",
                          plain + ", and no status rule reads the statement", "status " + statuses[0]);
    }
  }
  // A currency column: an entry holds an amount in the books' one
  // currency, so a statement of several takes one of them by a rule.
  if (layout.columns.count("currency") && rules.currency.empty()) {
    std::vector<std::string> codes;
    for (const CsvRecord record : rows) {
      std::string c = Cell(record, layout, "currency");
      for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (!c.empty() && std::find(codes.begin(), codes.end(), c) == codes.end()) codes.push_back(c);
    }
    if (codes.size() > 1) {
      const std::string plain = fileName + ": " + ColumnText(layout, "currency") + " holds " + codes[0] + " and " +
                                codes[1] + " rows, and an entry holds one currency";
      throw AdviceFailure(plain + "; take one with 'currency " + codes[0] +
                              "' in the rules (the others are left out, conversions among them)",
                          plain, "currency " + codes[0]);
    }
  }
  // A fee column: which amount is meant is for the rules to say.
  const bool fees = layout.columns.count("fee") > 0;
  if (fees && rules.processor == ProcessorAmount::Unset) {
    for (const CsvRecord record : rows) {
      long long fee = 0;
      const std::string cell = Cell(record, layout, "fee");
      if (!cell.empty() && ParseAmountCell(cell, decimal, fee) && fee != 0)
        throw CommandFailure(fileName + ", line " + std::to_string(record.line) + ": the row carries a fee (" +
                             ColumnText(layout, "fee") +
                             "); say which amount is meant: 'amount gross' with 'fee => P/E N' (each fee an "
                             "entry of its own) or 'amount net'");
    }
  }
  if (rules.processor == ProcessorAmount::Gross && fees && rules.feeAccount == 0)
    throw CommandFailure(rules.fileName + ": 'amount gross' enters each fee on its own: name its account with "
                                          "'fee => P/E N'");
  if (rules.processor == ProcessorAmount::Net && !layout.columns.count("net"))
    throw CommandFailure(rules.fileName + ": 'amount net' needs a net column; name it with 'column net NAME'");

}

void AppendRows(const CsvRows& rows, const CsvReading& reading, const std::string& fileName,
                Statement& statement) {
  const Layout& layout = reading.layout;
  const ImportRules& rules = reading.rules;
  const char decimal = reading.decimal;
  const DateOrder order = reading.order;
  const bool fees = layout.columns.count("fee") > 0;
  std::size_t sinceTotal = statement.brief.size();  // the first row a total would sum
  // A row a record (and a fee's row only where there are fees): the rows'
  // array is made once, never held twice while it grows.
  statement.brief.reserve(statement.brief.size() + (fees ? 2 : 1) * rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const CsvRecord record = rows[k];
    const auto fail = [&](const std::string& what) {
      throw CommandFailure(fileName + ", line " + std::to_string(record.line) + ": " + what);
    };
    if (layout.columns.count("status") && NotBookedWords(Cell(record, layout, "status"))) {
      statement.description.push_back("line " + std::to_string(record.line) + " left out (not booked: status \"" +
                                      Cell(record, layout, "status") + "\")");
      continue;
    }
    if (!rules.statusTaken.empty() && layout.columns.count("status")) {
      std::string status = Cell(record, layout, "status");
      for (char& c : status) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (std::find(rules.statusTaken.begin(), rules.statusTaken.end(), status) == rules.statusTaken.end()) {
        statement.description.push_back("line " + std::to_string(record.line) + " left out (status \"" +
                                        Cell(record, layout, "status") + "\")");
        continue;
      }
    }
    if (!rules.currency.empty() && layout.columns.count("currency")) {
      std::string code = Cell(record, layout, "currency");
      for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (code != rules.currency) {
        statement.description.push_back("line " + std::to_string(record.line) + " left out (currency \"" +
                                        Cell(record, layout, "currency") + "\")");
        continue;
      }
    }
    // The row brief: its texts stay in the cells until it is made a
    // StatementRow (UnfoldRows).
    BriefRow row;
    row.line = record.line;
    row.record = static_cast<std::uint32_t>(rows.Index(k));
    const std::string date = Cell(record, layout, "date");
    if (std::none_of(date.begin(), date.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // A row with an amount and no date: a total of the rows above, left
      // out, or for a rule (DatelessRow throws).
      DatelessRow(record, reading, fileName, statement, sinceTotal);
      continue;
    }
    StatementDate parsed;
    if (!ParseDateCell(date, order, parsed)) fail("'" + date + "' is no date in the order " + OrderText(order));
    row.year = parsed.year;
    row.month = static_cast<std::uint8_t>(parsed.month);
    row.day = static_cast<std::uint8_t>(parsed.day);
    row.cents = RowCents(record, reading, fail);
    // A payment processor's fee as its own entry: what lies between the
    // gross and the net amount, or the fee cell as money out.
    BriefRow fee;
    if (rules.processor == ProcessorAmount::Gross && fees) {
      const std::string cell = Cell(record, layout, "fee");
      long long f = 0, net = 0;
      if (!cell.empty() && !ParseAmountCell(cell, decimal, f)) fail("'" + cell + "' is no fee to the cent");
      const std::string netCell = Cell(record, layout, "net");
      if (!netCell.empty() && ParseAmountCell(netCell, decimal, net))
        f = net - row.cents;
      else
        f = -std::llabs(f);
      if (f != 0) {
        fee = row;
        fee.fee = true;
        fee.cents = f;
      }
    }
    statement.brief.push_back(row);
    if (fee.fee) statement.brief.push_back(fee);
  }
}

}  // namespace tallimon
