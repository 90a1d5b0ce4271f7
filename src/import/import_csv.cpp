// CSV statements: the layout guessed from the header (or given by the
// rules), and the rows' cells made plain.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_layout.h"
#include "import/import_plain.h"
#include "import/import_statement.h"
#include "import/import_text.h"
#include "datafiles/file_io.h"
#include "shell/errors.h"

namespace tallimon {

namespace {

std::string SeparatorText(char separator) {
  return separator == '\t' ? "tab" : std::string("'") + separator + "'";
}

// The text after the first n lines, and the number of the line it starts on.
std::string_view AfterLines(std::string_view text, int n, int& firstLine) {
  firstLine = 1;
  std::size_t at = 0;
  while (firstLine <= n && at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) return {};
    at = end + 1;
    ++firstLine;
  }
  return text.substr(at);
}

std::vector<CsvRecord> SplitFrom(std::string_view text, char separator, const std::string& fileName, int firstLine) {
  std::vector<CsvRecord> records = SplitCsv(text, separator, fileName);
  for (CsvRecord& r : records) r.line += firstLine - 1;
  return records;
}

// What the words and dates around the rows say of the order of day and
// month: a date whose first part is above 12 or that is written with dots
// is day first, one whose second part is above 12 month first. Returns the
// order and, in why, the cell that tells; Guess when none does.
DateOrder OrderFromText(const std::vector<const CsvRecord*>& records, std::string& why) {
  DateOrder found = DateOrder::Guess;
  for (const CsvRecord* record : records)
    for (const std::string& field : record->fields) {
      // Each run of digits and marks is tried on its own ("Von: 01.05.2026").
      std::string token;
      for (char c : field + " ") {
        if ((c >= '0' && c <= '9') || c == '.' || c == '/' || c == '-') {
          token += c;
          continue;
        }
        while (!token.empty() && (token.back() == '.' || token.back() == '-')) token.pop_back();
        StatementDate dmy, mdy;
        const bool isDmy = ParseDateCell(token, DateOrder::DMY, dmy), isMdy = ParseDateCell(token, DateOrder::MDY, mdy);
        const bool iso = token.size() > 4 && token.find_first_of("./-") == 4;
        DateOrder order = DateOrder::Guess;
        if (!iso && isDmy && !isMdy) order = DateOrder::DMY;
        if (!iso && isMdy && !isDmy) order = DateOrder::MDY;
        if (!iso && isDmy && isMdy && token.find('.') != std::string::npos) order = DateOrder::DMY;
        token.clear();
        if (order == DateOrder::Guess) continue;
        if (found != DateOrder::Guess && found != order) return DateOrder::Guess;  // the text disagrees with itself
        if (found == DateOrder::Guess) why = "line " + std::to_string(record->line) + " '" + std::string(TrimBlanks(field)) + "'";
        found = order;
      }
    }
  return found;
}

bool UnsignedAmount(const std::string& cell) {
  return cell.find_first_of("-(") == std::string::npos && cell.find("\xe2\x88\x92") == std::string::npos;
}

}  // namespace

Statement ReadCsvStatement(const std::string& bytes, const std::string& fileName, const ImportRules& rules) {
  bool latin1 = false;
  const std::string text = StatementUtf8(bytes, rules.encoding, fileName, &latin1);
  int firstLine = 1;
  const std::string_view body = AfterLines(text, rules.skip.value_or(0), firstLine);
  if (TrimBlanks(text).empty()) throw CommandFailure(fileName + ": the statement is empty");

  // The separator and the header: each separator allowed is tried, and the
  // one whose header is recognised best wins.
  const std::vector<char> separators =
      rules.separator != 0 ? std::vector<char>{rules.separator} : std::vector<char>{',', ';', '\t'};
  std::vector<CsvRecord> records;
  Layout layout;
  char separator = 0;
  std::string firstError;
  std::vector<std::pair<char, std::vector<CsvRecord>>> split;  // the separators that split the text
  for (char candidate : separators) {
    std::vector<CsvRecord> tried;
    try {
      tried = SplitFrom(body, candidate, fileName, firstLine);
    } catch (const CommandFailure& error) {
      if (firstError.empty()) firstError = error.what();
      continue;
    }
    Layout found;
    if (!rules.header) {
      // No header: the rules name every column by number.
      for (const auto& [field, name] : rules.columns) found.columns[field] = name.number - 1;
      const std::size_t width = tried.empty() ? 0 : tried[0].fields.size();
      found.recognised = static_cast<int>(width);
      if (width > 1 && (separator == 0 || found.recognised > layout.recognised)) {
        layout = found, records = std::move(tried), separator = candidate;
      }
      continue;
    }
    // The header stands within the first lines (banks put an account
    // preamble above it); with skip given, it is the first record left.
    const std::size_t look = rules.skip ? std::min<std::size_t>(1, tried.size()) : std::min<std::size_t>(40, tried.size());
    bool header = false;
    for (std::size_t r = 0; r < look && !header; ++r) {
      if (HeaderLayout(tried[r], rules, found)) {
        header = true;
        found.firstRow = r + 1;
        if (separator == 0 || found.recognised > layout.recognised) {
          layout = found, records = tried, separator = candidate;
        }
      }
    }
    split.emplace_back(candidate, std::move(tried));
  }
  // No header with any separator: the columns may be plain from their
  // cells, as in the exports that start with the first row.
  if (separator == 0 && rules.header && rules.columns.empty()) {
    for (auto& [candidate, tried] : split) {
      Layout found;
      if (ContentLayout(tried, 0, found) && (separator == 0 || found.recognised > layout.recognised))
        layout = found, records = tried, separator = candidate;
    }
  }
  if (separator == 0) {
    if (!firstError.empty()) throw CommandFailure(firstError);
    if (!rules.header)
      throw CommandFailure(fileName + ": no rows of several columns; check the separator in the rules");
    throw CommandFailure(fileName +
                         ": no header with a date and an amount (or debit and credit) column was found, and the "
                         "columns are not plain from their cells; name them in a rules file with 'header no' and "
                         "'column date 1', 'column amount 2', 'column payee 3' by their numbers, or by their "
                         "headers (see man tallimon, IMPORT RULES)");
  }
  if (!rules.header && (!layout.columns.count("date") ||
                        !(layout.columns.count("amount") || layout.columns.count("debit") ||
                          layout.columns.count("credit"))))
    throw CommandFailure(rules.fileName + ": with 'header no' the rules name a date and an amount column");

  Statement statement;
  statement.where = "line";
  std::vector<std::string> leftOut;  // the preview's lines for records that are no transaction

  // Records that the rules leave out, and those that hold no transaction:
  // no amount, or no date after the last transaction (a footer).
  const auto amountCells = [&](const CsvRecord& record) {
    std::vector<std::string> cells;
    for (const char* f : {"amount", "debit", "credit", "net"}) {
      const std::string c = Cell(record, layout, f);
      if (!c.empty()) cells.push_back(c);
    }
    return cells;
  };
  std::vector<const CsvRecord*> rows;
  std::vector<const CsvRecord*> around;  // preamble and footer, for the dates they hold
  for (std::size_t r = 0; r < layout.firstRow && r < records.size(); ++r) around.push_back(&records[r]);
  std::size_t last = layout.firstRow;  // one past the last record with a date and an amount
  for (std::size_t r = layout.firstRow; r < records.size(); ++r) {
    StatementDate d;
    const std::string date = Cell(records[r], layout, "date");
    if (!amountCells(records[r]).empty() &&
        (ParseDateCell(date, DateOrder::DMY, d) || ParseDateCell(date, DateOrder::MDY, d) ||
         ParseDateCell(date, DateOrder::YMD, d)))
      last = r + 1;
  }
  for (std::size_t r = layout.firstRow; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    std::string skipped;
    for (const TextRule& rule : rules.skipMatching) {
      for (const std::string& field : record.fields) {
        std::string lower = FieldBytes(field, 1000, false);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.find(rule.text) != std::string::npos) skipped = "the rule on line " + std::to_string(rule.line);
      }
      if (!skipped.empty()) break;
    }
    // After the last transaction a row whose date cell holds words or
    // nothing is a footer; one that looks like a wrong date is an error.
    const std::string dateCell = Cell(record, layout, "date");
    const bool wordsForDate = std::none_of(dateCell.begin(), dateCell.end(), [](char c) {
      return c >= '0' && c <= '9';
    }) || std::any_of(dateCell.begin(), dateCell.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    if (skipped.empty() && r >= last && wordsForDate) {
      around.push_back(&record);
      skipped = "after the last transaction";
    } else if (skipped.empty() && amountCells(record).empty()) {
      skipped = "no amount";
    }
    if (!skipped.empty()) {
      std::string first;
      for (const std::string& field : record.fields)
        if (!TrimBlanks(field).empty()) {
          first = std::string(TrimBlanks(field));
          break;
        }
      if (first.size() > 40) first = first.substr(0, 40) + "...";
      leftOut.push_back("line " + std::to_string(record.line) + " left out (" + skipped + "): \"" + first + "\"");
      continue;
    }
    rows.push_back(&record);
  }

  std::vector<std::string> amounts, dateCells;
  for (const CsvRecord* record : rows) {
    for (const std::string& c : amountCells(*record)) amounts.push_back(c);
    for (const char* f : {"fee"})
      if (const std::string c = Cell(*record, layout, f); !c.empty()) amounts.push_back(c);
    dateCells.push_back(Cell(*record, layout, "date"));
  }
  const char decimal = rules.decimal != 0 ? rules.decimal : GuessDecimal(amounts);
  // A decimal comma is seen only when some cell shows one.
  const bool commaSeen = rules.decimal == ',' || (decimal == ',' && !amounts.empty());

  // The order of day and month: given by the rules, proved by the rows
  // (a part above 12, or the year first), or settled by the statement's
  // words; else it stays a guess that --apply refuses.
  bool datesGuessed = false, datesMixed = false;
  DateOrder order = rules.dates;
  std::string settled;
  if (order != DateOrder::Guess) {
    settled = "the rule 'dates' in " + rules.fileName;
  } else {
    order = GuessDates(dateCells, decimal, datesGuessed, datesMixed);
    if (datesMixed)
      throw CommandFailure(fileName +
                           ": some dates have the day first and some the month first; say which with "
                           "'dates DMY' or 'dates MDY' in a rules file");
    if (datesGuessed) {
      std::string why;
      const DateOrder told = OrderFromText(around, why);
      const bool dots = std::any_of(dateCells.begin(), dateCells.end(),
                                    [](const std::string& c) { return c.find('.') != std::string::npos; });
      if (told != DateOrder::Guess) {
        order = told, settled = "the date on " + why;
      } else if (dots) {
        order = DateOrder::DMY, settled = "dates written with dots";
      } else if (!layout.dayFirstWord.empty()) {
        order = DateOrder::DMY, settled = "the header word \"" + layout.dayFirstWord + "\"";
      } else if (commaSeen) {
        order = DateOrder::DMY, settled = "the decimal comma";
      }
      if (!settled.empty()) {
        datesGuessed = false;
      } else {
        statement.refusals.push_back(
            "No day in the statement is above 12, and nothing in it tells whether the day or the month comes "
            "first: say which with 'dates DMY' or 'dates MDY' in the rules.");
      }
    } else if (order != DateOrder::YMD) {
      settled = "a day above 12";
    }
  }

  std::string about = "CSV in " + std::string(latin1 ? "Latin-1" : "UTF-8") + ", separator " +
                      SeparatorText(separator) + ", " +
                      (layout.headerLine       ? "header on line " + std::to_string(layout.headerLine)
                       : layout.fromContents ? "no header (columns told by their cells)"
                                             : "no header") +
                      ", decimal " + (decimal == ',' ? "comma" : "point") + ", dates " + OrderText(order) +
                      (datesGuessed ? " (not settled: no day above 12)" : "");
  statement.description.push_back(about);
  if (!settled.empty() && order != DateOrder::YMD)
    statement.description.push_back("day and month: settled by " + settled);

  // A direction column: named by the rules or by a header that means one,
  // or a "Type" column whose every word is a direction, over amounts that
  // are all unsigned.
  bool direction = layout.columns.count("direction") > 0;
  if (direction && !rules.columns.count("direction")) {
    const std::string header = HeaderWords(layout.headers["direction"]);
    if (header == "type" || header == "transaction type") {
      for (const CsvRecord* record : rows) {
        const std::string amount = Cell(*record, layout, "amount");
        if (DirectionOfWord(HeaderWords(Cell(*record, layout, "direction")), rules) == 0 || !UnsignedAmount(amount))
          direction = false;
      }
    }
  }

  std::string columns = "columns:";
  for (const char* field : kStatementFields) {
    const auto at = layout.columns.find(field);
    if (at == layout.columns.end() || (!direction && std::string_view(field) == "direction")) continue;
    columns += std::string(columns.size() > 8 ? ", " : " ") + field + " " +
               (layout.headers.count(field) ? "\"" + std::string(TrimBlanks(layout.headers[field])) + "\"" : "") +
               (layout.headers.count(field) ? " (" : "(") + std::to_string(at->second + 1) + ")";
  }
  statement.description.push_back(columns);

  // A status column: with more than one status the rules say which rows
  // to take.
  if (layout.columns.count("status") && rules.statusTaken.empty()) {
    std::vector<std::string> statuses;
    for (const CsvRecord* record : rows) {
      const std::string s = Cell(*record, layout, "status");
      if (std::find(statuses.begin(), statuses.end(), s) == statuses.end()) statuses.push_back(s);
    }
    if (statuses.size() > 1)
      throw CommandFailure(fileName + ": the column \"" + std::string(TrimBlanks(layout.headers["status"])) +
                           "\" holds " + statuses[0] + " and " + statuses[1] +
                           " rows; say which to take with 'status " + statuses[0] + "' in the rules");
  }
  // A fee column: which amount is meant is for the rules to say.
  const bool fees = layout.columns.count("fee") > 0;
  if (fees && rules.processor == ProcessorAmount::Unset) {
    for (const CsvRecord* record : rows) {
      long long fee = 0;
      const std::string cell = Cell(*record, layout, "fee");
      if (!cell.empty() && ParseAmountCell(cell, decimal, fee) && fee != 0)
        throw CommandFailure(fileName + ", line " + std::to_string(record->line) + ": the row carries a fee (column \"" +
                             std::string(TrimBlanks(layout.headers["fee"])) +
                             "\"); say which amount is meant: 'amount gross' with 'fee => P/E N' (each fee an "
                             "entry of its own) or 'amount net'");
    }
  }
  if (rules.processor == ProcessorAmount::Gross && fees && rules.feeAccount == 0)
    throw CommandFailure(rules.fileName + ": 'amount gross' enters each fee on its own: name its account with "
                                          "'fee => P/E N'");
  if (rules.processor == ProcessorAmount::Net && !layout.columns.count("net"))
    throw CommandFailure(rules.fileName + ": 'amount net' needs a net column; name it with 'column net NAME'");

  for (const CsvRecord* recordAt : rows) {
    const CsvRecord& record = *recordAt;
    const auto fail = [&](const std::string& what) {
      throw CommandFailure(fileName + ", line " + std::to_string(record.line) + ": " + what);
    };
    if (!rules.statusTaken.empty() && layout.columns.count("status")) {
      std::string status = Cell(record, layout, "status");
      for (char& c : status) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (std::find(rules.statusTaken.begin(), rules.statusTaken.end(), status) == rules.statusTaken.end()) {
        statement.description.push_back("line " + std::to_string(record.line) + " left out (status \"" +
                                        Cell(record, layout, "status") + "\")");
        continue;
      }
    }
    StatementRow row;
    row.line = record.line;
    const std::string date = Cell(record, layout, "date");
    if (date.empty()) fail("no date");
    if (!ParseDateCell(date, order, row.date)) fail("'" + date + "' is no date in the order " + OrderText(order));
    const std::string amount = Cell(record, layout, "amount");
    const std::string debit = Cell(record, layout, "debit");
    const std::string credit = Cell(record, layout, "credit");
    long long a = 0, d = 0, c = 0;
    if (!amount.empty() && !ParseAmountCell(amount, decimal, a)) fail("'" + amount + "' is no amount to the cent");
    if (!debit.empty() && !ParseAmountCell(debit, decimal, d)) fail("'" + debit + "' is no amount to the cent");
    if (!credit.empty() && !ParseAmountCell(credit, decimal, c)) fail("'" + credit + "' is no amount to the cent");
    if (rules.processor == ProcessorAmount::Net) {
      const std::string net = Cell(record, layout, "net");
      if (net.empty() || !ParseAmountCell(net, decimal, row.cents)) fail("'" + net + "' is no net amount to the cent");
    } else if (layout.columns.count("amount")) {
      if (amount.empty()) fail("no amount");
      row.cents = a;
    } else {
      if (d != 0 && c != 0) fail("both a debit and a credit");
      if (debit.empty() && credit.empty()) fail("no amount");
      row.cents = d != 0 ? -std::llabs(d) : std::llabs(c);
    }
    if (direction) {
      const std::string word = Cell(record, layout, "direction");
      const int way = DirectionOfWord(HeaderWords(word), rules);
      if (way == 0)
        fail("'" + word + "' in the column \"" + std::string(TrimBlanks(layout.headers["direction"])) +
             "\" is neither money out nor in; say which with 'direction out " + word + "' or 'direction in " +
             word + "' in the rules");
      if (!UnsignedAmount(amount.empty() ? (debit.empty() ? credit : debit) : amount) &&
          (row.cents < 0) != (way < 0))
        fail("the amount '" + amount + "' and the direction '" + word + "' disagree");
      row.cents = way * std::llabs(row.cents);
    }
    row.payee = Cell(record, layout, "payee");
    row.memo = Cell(record, layout, "memo");
    row.check = Cell(record, layout, "check");
    // A payment processor's fee as its own entry: what lies between the
    // gross and the net amount, or the fee cell as money out.
    StatementRow fee;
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
        fee.memo = "fee of line " + std::to_string(record.line);
        fee.check.clear();
      }
    }
    statement.rows.push_back(std::move(row));
    if (fee.fee) statement.rows.push_back(std::move(fee));
  }
  for (std::string& line : leftOut) statement.description.push_back(std::move(line));
  return statement;
}


}  // namespace tallimon
