// CSV statements: the layout guessed from the header (or given by the
// rules), and the rows' cells made plain.
#include <algorithm>
#include <cctype>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_csv_rows.h"
#include "import/import_dates.h"
#include "import/import_layout.h"
#include "import/import_plain.h"
#include "import/import_statement.h"
#include "import/import_text.h"

namespace tallimon {

namespace {

std::string SeparatorText(char separator) {
  return separator == '\t' ? "tab" : std::string("'") + separator + "'";
}

// The text after the first n lines (ended by CR LF, LF or a lone CR, as
// the records are), and the number of the line it starts on.
std::string_view AfterLines(std::string_view text, int n, int& firstLine) {
  firstLine = 1;
  std::size_t at = 0;
  while (firstLine <= n && at < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) return {};
    at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    ++firstLine;
  }
  return text.substr(at);
}

std::vector<CsvRecord> SplitFrom(std::string_view text, char separator, const std::string& fileName, int firstLine) {
  std::vector<CsvRecord> records = SplitCsv(text, separator, fileName);
  for (CsvRecord& r : records) r.line += firstLine - 1;
  return records;
}


// The records and their layout: each separator allowed is tried, and the
// one whose header is recognised best wins; without a header anywhere, the
// columns may be plain from their cells.
struct FoundLayout {
  std::vector<CsvRecord> records;
  Layout layout;
  char separator = 0;
};

FoundLayout FindLayout(std::string_view body, int firstLine, const ImportRules& rules, const std::string& fileName) {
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
    const std::size_t look = std::min<std::size_t>(rules.skip ? 1 : 40, tried.size());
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
  return {std::move(records), std::move(layout), separator};
}

// The records sorted: the rows to read, those around them (preamble and
// footer, for the dates they hold), and a line for each one left out.
struct SortedRecords {
  std::vector<const CsvRecord*> rows;
  std::vector<const CsvRecord*> around;
  std::vector<std::string> leftOut;
};

std::vector<std::string> AmountCells(const CsvRecord& record, const Layout& layout) {
  std::vector<std::string> cells;
  for (const char* f : {"amount", "debit", "credit", "net"}) {
    const std::string c = Cell(record, layout, f);
    if (!c.empty()) cells.push_back(c);
  }
  return cells;
}

// A row of a different width than its header: with more cells (a
// thousands separator in an unquoted amount, "1,500.00") or fewer but
// still a date and an amount (a cell lost), its cells no longer stand
// under their headers, and reading them would enter a wrong amount.
void CheckWidth(const CsvRecord& record, std::size_t width, int firstLine, const std::string& fileName) {
  const bool header = firstLine == 0;
  const std::size_t n = record.fields.size();
  if (width == 0 || n == width) return;
  std::size_t used = n;  // up to the last cell that holds anything
  while (used > 0 && TrimBlanks(record.fields[used - 1]).empty()) --used;
  if (n > width && used <= width) return;
  bool holds = false;
  if (n > width) {
    for (std::size_t k = width; k < n; ++k)
      if (!TrimBlanks(record.fields[k]).empty()) holds = true;
  } else {
    bool date = false, amount = false;
    for (const std::string& field : record.fields) {
      long long cents = 0;
      if (LooksLikeDate(field)) date = true;
      else if (ParseAmountCell(field, '.', cents) || ParseAmountCell(field, ',', cents)) amount = true;
    }
    holds = date && amount;
  }
  if (holds)
    throw CommandFailure(fileName + ", line " + std::to_string(record.line) + ": " + std::to_string(n) +
                         " cells where " + (header ? "the header" : "line " + std::to_string(firstLine)) + " has " +
                         std::to_string(width) + ", so they do not stand under their " +
                         (header ? "headers" : "columns") + " (a separator inside an amount or a text "
                         "without quotes?); no rule reads such a row: correct the line, or leave it out with "
                         "'skip rows matching' and enter it by hand");
}

SortedRecords SortRecords(const std::vector<CsvRecord>& records, const Layout& layout, const ImportRules& rules,
                          const std::string& fileName) {
  // The header's width up to its last named column (a separator may end
  // every line).
  std::size_t width = 0;
  if (layout.headerLine && layout.firstRow > 0 && layout.firstRow <= records.size()) {
    const std::vector<std::string>& header = records[layout.firstRow - 1].fields;
    for (std::size_t k = 0; k < header.size(); ++k)
      if (!TrimBlanks(header[k]).empty()) width = k + 1;
  } else if (layout.firstRow < records.size()) {
    // Without a header the first row's cells stand for the columns.
    const std::vector<std::string>& first = records[layout.firstRow].fields;
    for (std::size_t k = 0; k < first.size(); ++k)
      if (!TrimBlanks(first[k]).empty()) width = k + 1;
  }
  SortedRecords sorted;
  std::vector<const CsvRecord*>& rows = sorted.rows;
  std::vector<const CsvRecord*>& around = sorted.around;
  std::vector<std::string>& leftOut = sorted.leftOut;
  const auto amountCells = [&](const CsvRecord& record) { return AmountCells(record, layout); };
  for (std::size_t r = 0; r < layout.firstRow && r < records.size(); ++r) around.push_back(&records[r]);
  std::size_t last = layout.firstRow;  // one past the last record with a date and an amount
  for (std::size_t r = records.size(); r > layout.firstRow; --r)
    if (LooksLikeDate(Cell(records[r - 1], layout, "date")) && !amountCells(records[r - 1]).empty()) {
      last = r;
      break;
    }
  std::string stoppedBy;  // a "skip rows from" rule met: every row from there on
  for (std::size_t r = layout.firstRow; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    std::string skipped = stoppedBy;
    const auto holds = [&](const TextRule& rule) {
      for (const std::string& field : record.fields) {
        if (FoldedText(field).find(rule.text) != std::string::npos) return true;
      }
      return false;
    };
    for (const TextRule& rule : rules.skipFrom)
      if (skipped.empty() && holds(rule)) skipped = stoppedBy = "the rule on line " + std::to_string(rule.line);
    for (const TextRule& rule : rules.skipMatching)
      if (skipped.empty() && holds(rule)) skipped = "the rule on line " + std::to_string(rule.line);
    // After the last transaction a row whose date cell holds words or
    // nothing is a footer; one that looks like a wrong date is an error.
    const std::string dateCell = Cell(record, layout, "date");
    const bool wordsForDate =
        std::none_of(dateCell.begin(), dateCell.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        std::any_of(dateCell.begin(), dateCell.end(),
                    [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    if (skipped.empty() && r >= last && wordsForDate) {
      around.push_back(&record);
      skipped = "after the last transaction";
    } else if (skipped.empty() && amountCells(record).empty()) {
      skipped = "no amount";
    }
    if (skipped.empty() || skipped == "no amount") CheckWidth(record, width, layout.headerLine != 0 ? 0 : records[layout.firstRow].line, fileName);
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
  return sorted;
}

// "columns: date "Date" (1), payee ..." for the preview.
std::string ColumnsText(const Layout& layout, bool direction) {
  std::string columns = "columns:";
  for (const char* field : kStatementFields) {
    const auto at = layout.columns.find(field);
    if (at == layout.columns.end() || (!direction && std::string_view(field) == "direction")) continue;
    columns += std::string(columns.size() > 8 ? ", " : " ") + field + " " +
               (layout.headers.count(field) ? "\"" + std::string(TrimBlanks(layout.headers.at(field))) + "\"" : "") +
               (layout.headers.count(field) ? " (" : "(") + std::to_string(at->second + 1) + ")";
  }
  return columns;
}

}  // namespace

Statement ReadCsvStatement(const std::string& bytes, const std::string& fileName, const ImportRules& rules) {
  bool latin1 = false;
  const std::string text = StatementUtf8(bytes, rules.encoding, fileName, &latin1);
  if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    throw CommandFailure(fileName + ": the statement is empty");
  int firstLine = 1;
  const std::string_view body = AfterLines(text, rules.skip.value_or(0), firstLine);
  const FoundLayout found = FindLayout(body, firstLine, rules, fileName);
  const Layout& layout = found.layout;

  // Records that the rules leave out, and those that hold no transaction:
  // no amount, or no date after the last transaction (a footer).
  const SortedRecords sorted = SortRecords(found.records, layout, rules, fileName);
  const std::vector<const CsvRecord*>& rows = sorted.rows;

  std::vector<std::string> amounts, dateCells;
  for (const CsvRecord* record : rows) {
    for (const std::string& c : AmountCells(*record, layout)) amounts.push_back(c);
    if (const std::string c = Cell(*record, layout, "fee"); !c.empty()) amounts.push_back(c);
    dateCells.push_back(Cell(*record, layout, "date"));
  }
  const char decimal = rules.decimal != 0 ? rules.decimal : GuessDecimal(amounts);
  // A decimal comma is seen only when some cell shows one.
  const bool commaSeen = rules.decimal == ',' || (decimal == ',' && !amounts.empty());
  const DateSettlement dates =
      SettleDateOrder(dateCells, sorted.around, layout.dayFirstWord, commaSeen, rules, fileName);

  Statement statement;
  statement.where = "line";
  if (!dates.refusal.empty()) statement.refusals.push_back(dates.refusal);
  statement.description.push_back(
      "CSV in " + std::string(latin1 ? "Latin-1" : "UTF-8") + ", separator " + SeparatorText(found.separator) + ", " +
      (layout.headerLine     ? "header on line " + std::to_string(layout.headerLine)
       : layout.fromContents ? "no header (columns told by their cells)"
                             : "no header") +
      ", decimal " + (decimal == ',' ? "comma" : "point") + ", dates " + OrderText(dates.order) +
      (dates.refusal.empty() ? "" : " (not settled: no day above 12)"));
  if (!dates.settledBy.empty()) statement.description.push_back("day and month: settled by " + dates.settledBy);
  const bool direction = DirectionInUse(rows, layout, rules);
  statement.description.push_back(ColumnsText(layout, direction));

  CheckStatusAndFees(rows, layout, rules, decimal, fileName);
  const CsvReading reading{layout, rules, decimal, dates.order, direction};
  if (const std::string inverted = TypeSaysSignsInverted(rows, reading); !inverted.empty())
    statement.refusals.push_back(inverted);
  AppendRows(rows, reading, fileName, statement);
  for (const std::string& line : sorted.leftOut) statement.description.push_back(line);
  return statement;
}

}  // namespace tallimon
