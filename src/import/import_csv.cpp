// CSV statements: the layout guessed from the header (or given by the
// rules), and the rows' cells made plain.
#include <algorithm>
#include <cctype>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_csv_layout.h"
#include "import/import_csv_rows.h"
#include "import/import_dates.h"
#include "import/import_encoding.h"
#include "import/import_layout.h"
#include "import/import_plain.h"
#include "import/import_qif.h"
#include "import/import_statement.h"
#include "import/import_text.h"

namespace tallimon {

// What a CSV statement's brief rows are made of: the text, its records,
// and the columns of the texts a row holds (-1 for none).
class StatementCells {
 public:
  std::shared_ptr<const std::string> text;
  CsvTable records;
  int payee = -1;
  int memo = -1;
  int check = -1;
};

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

// The records sorted: the rows to read, those around them (preamble and
// footer, for the dates they hold), and a line for each one left out.
struct SortedRecords {
  CsvRows rows;
  CsvRows around;
  std::vector<std::string> leftOut;
};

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
    for (const std::string_view field : record.fields) {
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

// The header again: a second statement follows, whose rows may be the
// first's. Reading on would enter them twice.
[[noreturn]] void RefuseSecondHeader(const CsvRecord& record, const CsvRecord& header, const std::string& fileName) {
  const std::string plain = fileName + ", line " + std::to_string(record.line) + ": the header of line " +
                            std::to_string(header.line) + " again: a second statement starts here";
  std::string first;
  for (const std::string_view field : record.fields)
    if (first.empty() && !TrimBlanks(field).empty()) first = std::string(TrimBlanks(field));
  throw AdviceFailure(plain + "; import each statement from a file of its own, or read only the first with "
                              "'skip rows from " + first + "' in the rules",
                      plain + "; import each statement from a file of its own", "skip rows from " + first);
}

SortedRecords SortRecords(const CsvTable& records, const Layout& layout, const ImportRules& rules,
                          const std::string& fileName) {
  // The header's width up to its last named column (a separator may end
  // every line).
  std::size_t width = 0;
  if (layout.headerLine && layout.firstRow > 0 && layout.firstRow <= records.size()) {
    const CsvFields header = records[layout.firstRow - 1].fields;
    for (std::size_t k = 0; k < header.size(); ++k)
      if (!TrimBlanks(header[k]).empty()) width = k + 1;
  } else if (layout.firstRow < records.size()) {
    // Without a header the first row's cells stand for the columns.
    const CsvFields first = records[layout.firstRow].fields;
    for (std::size_t k = 0; k < first.size(); ++k)
      if (!TrimBlanks(first[k]).empty()) width = k + 1;
  }
  SortedRecords sorted{CsvRows(&records), CsvRows(&records), {}};
  CsvRows& rows = sorted.rows;
  if (layout.firstRow < records.size()) rows.reserve(records.size() - layout.firstRow);
  CsvRows& around = sorted.around;
  std::vector<std::string>& leftOut = sorted.leftOut;
  const auto amountCells = [&](const CsvRecord& record) { return AmountCells(record, layout); };
  for (std::size_t r = 0; r < layout.firstRow && r < records.size(); ++r) around.push_back(r);
  std::size_t last = layout.firstRow;  // one past the last record with a date and an amount
  for (std::size_t r = records.size(); r > layout.firstRow; --r)
    if (LooksLikeDate(Cell(records[r - 1], layout, "date")) && !amountCells(records[r - 1]).empty()) {
      last = r;
      break;
    }
  std::string stoppedBy;  // a "skip rows from" rule met: every row from there on
  std::string notBooked;  // a heading of pending rows met: the rows under it
  const bool hasHeader = layout.headerLine && layout.firstRow > 0;
  const CsvRecord header = hasHeader ? records[layout.firstRow - 1] : CsvRecord();
  for (std::size_t r = layout.firstRow; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    std::string skipped = stoppedBy;
    if (hasHeader && skipped.empty() && record.fields == header.fields) RefuseSecondHeader(record, header, fileName);
    // A heading without a date or an amount opens a section: rows under a
    // heading of pending or reserved rows are not booked, and never entered.
    const bool noAmount = amountCells(record).empty();
    if (skipped.empty() && noAmount && !LooksLikeDate(Cell(record, layout, "date"))) {
      std::string text;
      for (const std::string_view field : record.fields) (text += field) += " ";
      notBooked = NotBookedWords(text) ? "not booked: under line " + std::to_string(record.line) : "";
    }
    if (skipped.empty()) skipped = notBooked;
    const auto holds = [&](const TextRule& rule) {
      for (const std::string_view field : record.fields) {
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
      around.push_back(r);
      skipped = "after the last transaction";
    } else if (skipped.empty() && noAmount) {
      skipped = "no amount";
    }
    if (skipped.empty() || skipped == "no amount") CheckWidth(record, width, layout.headerLine != 0 ? 0 : records[layout.firstRow].line, fileName);
    if (!skipped.empty()) {
      std::string first;
      for (const std::string_view field : record.fields)
        if (!TrimBlanks(field).empty()) {
          first = std::string(TrimBlanks(field));
          break;
        }
      if (first.size() > 40) first = first.substr(0, 40) + "...";
      leftOut.push_back("line " + std::to_string(record.line) + " left out (" + skipped + "): \"" + first + "\"");
      continue;
    }
    rows.push_back(r);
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

namespace {

// The rows of each direction word nothing in the statement tells, read
// as money out for now (the command asks the books, then the user).
void OpenDirections(const CsvRows& records, const Layout& layout,
                    const std::vector<std::string>& open, Statement& statement) {
  const std::string column =
      layout.headers.count("direction")
          ? "the column \"" + std::string(TrimBlanks(layout.headers.at("direction"))) + "\""
          : "column " + std::to_string(layout.columns.at("direction") + 1);
  if (open.empty()) return;
  std::map<int, std::size_t> rowOfLine;  // a record's line -> its row (not its fee's)
  for (std::size_t r = 0; r < statement.brief.size(); ++r)
    if (!statement.brief[r].fee) rowOfLine.emplace(statement.brief[r].line, r);
  for (const std::string& word : open) {
    Statement::OpenDirection asked{word, column, {}, {}, {}};
    const std::string words = HeaderWords(word);
    for (const CsvRecord record : records) {
      const auto at = rowOfLine.find(record.line);
      if (at != rowOfLine.end() && HeaderWords(Cell(record, layout, "direction")) == words)
        asked.brief.push_back(at->second);
    }
    if (!asked.brief.empty()) statement.directionsAsked.push_back(std::move(asked));
  }
}

// What the running balance says of the signs, when no rule does: the
// amounts as written, negated, or a refusal when the account's kind
// would decide and nothing tells it.
void SignsByBalance(const Layout& layout, const ImportRules& rules, Statement& statement) {
  if (rules.negate.has_value() || !layout.columns.count("amount")) return;
  if (layout.balanceRuns == 0 && layout.cardWords && statement.signsBy.empty()) {
    // Card issuers write charges either way, and without a balance or a
    // type column nothing in the statement tells which.
    statement.signsAsked =
        "A card's statement (its header names the card) with neither a balance nor a type of each row does not "
        "tell whether it writes charges as positive or as negative amounts.";
    statement.kindByBooks = true;  // the payees the books hold as expenses tell which
    return;
  }
  if (layout.balanceRuns == 0) return;
  statement.signsBy = "the running balance";
  bool negate = false;
  if (layout.cardWords) {
    // A card's balance is what is owed: it rises with every charge.
    // Shown above 0 and moving with the amounts, the charges are the
    // positive amounts, and most rows of a card are charges. A bank's
    // export with a card's column would have most rows negative: asked.
    int positive = 0;
    for (const BriefRow& row : statement.brief) positive += row.cents > 0;
    negate = layout.balanceRuns > 0 && layout.balancePositive;
    if (negate && positive * 2 <= static_cast<int>(statement.brief.size())) {
      statement.signsBy.clear();
      statement.signsAsked = "The header names a card, and the balance rises with the positive amounts, but most "
                             "amounts are negative: whether this is a card's balance (charges positive) or an "
                             "account's the statement does not tell.";
      return;
    }
    statement.description.push_back(std::string("signs: a card's statement (its header), whose balance ") +
                                    (negate ? "rises with the positive amounts: they are charges, negated"
                                            : "is what is owed: the amounts as written"));
  } else if (layout.balanceRuns < 0) {
    statement.signsBy.clear();
    statement.kindByBooks = true;
    statement.signsAsked =
        "The balance falls where the amounts rise: either a card's balance (what is owed), the amounts as written, "
        "or an account whose money out is written as positive.";
    return;
  } else {
    // A bank account's balance moves with its amounts as written, and so
    // does a card's that counts what is owed and shows charges positive:
    // the balance proves the amounts' column, not the account's kind.
    statement.signsBy.clear();
    statement.kindByBooks = true;
    statement.description.push_back("signs: the balance moves with the amounts as written (a bank account's, "
                                    "unless the books' payees say a card's)");
  }
  if (negate)
    for (BriefRow& row : statement.brief) row.cents = -row.cents;
  if (layout.newestFirst) statement.description.push_back("rows: newest first, as the balance runs");
}

Statement ReadCsvText(const std::shared_ptr<const std::string>& text, const std::string& fileName,
                      const ImportRules& rules, const std::string& encoding) {
  int firstLine = 1;
  const std::string_view body = AfterLines(*text, rules.skip.value_or(0), firstLine);
  FoundLayout found = FindLayout(body, firstLine, rules, fileName);
  const Layout& layout = found.layout;

  // Records that the rules leave out, and those that hold no transaction:
  // no amount, or no date after the last transaction (a footer).
  const SortedRecords sorted = SortRecords(found.records, layout, rules, fileName);
  const CsvRows& rows = sorted.rows;

  // Views of the date cells, not copies, and the amounts' decimal mark told
  // cell by cell: a long statement's cells are held once.
  std::vector<std::string_view> dateCells;
  dateCells.reserve(rows.size());
  DecimalGuess marks;
  bool anyAmount = false;
  for (const CsvRecord record : rows) {
    for (const char* field : {"amount", "debit", "credit", "net", "fee"})
      if (const std::string_view c = CellView(record, layout, field); !c.empty()) marks.Add(c), anyAmount = true;
    dateCells.push_back(CellView(record, layout, "date"));
  }
  const char decimal = rules.decimal != 0 ? rules.decimal : marks.Mark();
  // A decimal comma is seen only when some cell shows one.
  const bool commaSeen = rules.decimal == ',' || (decimal == ',' && anyAmount);
  const DateSettlement dates =
      SettleDateOrder(dateCells, sorted.around, layout.dayFirstWord, commaSeen, rules, fileName);
  // A cell of every row: let go before the rows are made.
  std::vector<std::string_view>().swap(dateCells);

  Statement statement;
  statement.where = "line";
  if (!dates.refusal.empty()) statement.refusals.push_back(dates.refusal);
  statement.description.push_back(
      "CSV in " + encoding + ", separator " + SeparatorText(found.separator) + ", " +
      (layout.headerLine     ? "header on line " + std::to_string(layout.headerLine)
       : layout.fromContents ? "no header (columns told by their cells)"
                             : "no header") +
      ", decimal " + (decimal == ',' ? "comma" : "point") + ", dates " + OrderText(dates.order) +
      (dates.refusal.empty() ? "" : " (not settled: no day above 12)"));
  if (!dates.settledBy.empty()) statement.description.push_back("day and month: settled by " + dates.settledBy);
  ImportRules ruled = rules;  // with the direction words the balance tells
  std::vector<std::string> told = DirectionWordsByBalance(rows, layout, decimal, ruled);
  const std::vector<std::string> open = DirectionWordsBySigns(rows, layout, decimal, ruled, told);
  const bool direction = DirectionInUse(rows, layout, ruled);
  statement.description.push_back(ColumnsText(layout, direction));
  for (const std::string& note : layout.notes) statement.description.push_back("  " + note);
  for (const std::string& note : told) statement.description.push_back("  " + note);
  if (layout.columns.count("direction"))
    statement.signsBy = "the column \"" +
                        std::string(TrimBlanks(layout.headers.count("direction") ? layout.headers.at("direction")
                                                                                 : std::string("direction"))) +
                        "\"";

  if (direction && rules.negate.value_or(false))
    throw CommandFailure(rules.fileName + ": 'amounts negate' would turn the signs that " + statement.signsBy +
                         " gives each row; leave the rule out for this statement");
  if (!layout.payeeElsewhere.empty() && !rules.columns.count("payee"))
    statement.refusals.push_back("The payee column holds one text on every row, and the column \"" +
                                 layout.payeeElsewhere + "\" varied texts: if the payees stand there, say so with "
                                 "'column payee " + layout.payeeElsewhere + "' in the rules.");
  CheckStatusAndFees(rows, layout, rules, decimal, fileName);
  const CsvReading reading{layout, ruled, decimal, dates.order, direction};
  int typeTells = 0;
  if (const std::string inverted = TypeSaysSignsInverted(rows, reading, typeTells); !inverted.empty())
    statement.refusals.push_back(inverted);
  AppendRows(rows, reading, fileName, statement);
  if (direction) OpenDirections(rows, layout, open, statement);
  if (typeTells != 0) {
    // The words of a type column ("Sale", "Payment") say which rows are
    // charges: they tell the signs, whatever the balance's kind.
    if (typeTells < 0)
      for (BriefRow& row : statement.brief) row.cents = -row.cents;
    statement.description.push_back("signs: " + statement.signsBy + " says which rows are charges: " +
                                    (typeTells < 0 ? "the positive amounts, negated" : "the amounts as written"));
    if (layout.newestFirst) statement.description.push_back("rows: newest first, as the balance runs");
  } else if (!direction) {
    SignsByBalance(layout, rules, statement);
  }
  for (const std::string& line : sorted.leftOut) statement.description.push_back(line);
  // Rows there were, and none read: that is no success.
  if (statement.brief.empty() && found.records.size() > layout.firstRow)
    statement.refusals.push_back("No row of the statement was read: each was left out (the lines above say "
                                 "why); if that is wrong, the rules can name the columns (man tallimon, IMPORT "
                                 "RULES).");
  else if (statement.brief.empty())
    statement.refusals.push_back("No row of the statement was read: it holds no rows under its header.");
  // The rows' texts stay where they stand in the text, for the rows to be
  // made of them (UnfoldRows).
  auto cells = std::make_shared<StatementCells>();
  const auto column = [&](const char* field) { return layout.columns.count(field) ? layout.columns.at(field) : -1; };
  cells->payee = column("payee"), cells->memo = column("memo"), cells->check = column("check");
  cells->records = std::move(found.records);
  cells->text = text;
  statement.cells = std::move(cells);
  return statement;
}

// The statement read; a message that suggests a rule is given only when
// the statement, read again with the rule, reads without a contradiction.
Statement ReadCsvTried(const std::shared_ptr<const std::string>& text, const std::string& fileName, const ImportRules& rules,
                       const std::string& encoding, int depth) {
  try {
    return ReadCsvText(text, fileName, rules, encoding);
  } catch (const AdviceFailure& failure) {
    if (depth >= 3) throw;
    ImportRules tried = rules;
    try {
      ApplyImportRule(tried, failure.rule, 0);
      FinishImportRules(tried);
      ReadCsvTried(text, fileName, tried, encoding, depth + 1);
    } catch (const AdviceFailure&) {
      // A further rule is needed after it: the advice stands.
    } catch (const CommandFailure& error) {
      throw CommandFailure(failure.plain + "; no rule reads the statement as it stands (with '" + failure.rule +
                           "': " + error.what() + "): correct the file, or enter the row by hand");
    }
    throw;
  }
}

}  // namespace

namespace {

Statement ReadCsvFromText(const std::shared_ptr<const std::string>& text, const std::string& fileName,
                          const ImportRules& rules, const std::string& encoding, bool brief) {
  if (text->find_first_not_of(" \t\r\n") == std::string::npos)
    throw CommandFailure(fileName + ": the statement is empty");
  if (LooksLikeQif(*text)) return ReadQifStatement(*text, fileName, rules, encoding);
  Statement statement = ReadCsvTried(text, fileName, rules, encoding, 0);
  if (!brief) UnfoldRows(statement, {});
  return statement;
}

}  // namespace

Statement ReadCsvStatement(const std::string& bytes, const std::string& fileName, const ImportRules& rules) {
  std::string encoding;
  const auto text = std::make_shared<const std::string>(StatementText(bytes, rules, fileName, encoding));
  return ReadCsvFromText(text, fileName, rules, encoding, false);
}

Statement ReadCsvStatement(std::shared_ptr<const std::string> bytes, const std::string& fileName,
                           const ImportRules& rules, bool brief) {
  std::string encoding;
  const auto text = std::make_shared<const std::string>(StatementText(*bytes, rules, fileName, encoding));
  bytes.reset();
  return ReadCsvFromText(text, fileName, rules, encoding, brief);
}

namespace {

StatementRow MadeRow(const StatementCells& cells, const BriefRow& brief) {
  StatementRow row;
  row.line = brief.line;
  row.fee = brief.fee;
  row.date = brief.Date();
  row.cents = brief.cents;
  const CsvRecord record = cells.records[brief.record];
  row.payee = CellView(record, cells.payee);
  if (brief.fee) {
    // A fee's row holds its own memo, and no check.
    row.memo = "fee of line " + std::to_string(brief.line);
  } else {
    row.memo = CellView(record, cells.memo);
    row.check = CellView(record, cells.check);
  }
  return row;
}

}  // namespace

void UnfoldRows(Statement& statement, const std::function<bool(const StatementDate&)>& inYear) {
  if (!statement.cells) return;
  const StatementCells& cells = *statement.cells;
  const std::vector<BriefRow>& brief = statement.brief;
  std::size_t made = 0;
  for (const BriefRow& row : brief) made += !inYear || inYear(row.Date());
  statement.rows.clear();
  statement.rows.reserve(made);
  statement.briefOfRow.clear();
  statement.briefOfRow.reserve(made);
  for (std::size_t i = 0; i < brief.size(); ++i) {
    if (inYear && !inYear(brief[i].Date())) continue;
    statement.rows.push_back(MadeRow(cells, brief[i]));
    statement.briefOfRow.push_back(static_cast<std::uint32_t>(i));
  }
  const std::vector<std::uint32_t>& of = statement.briefOfRow;
  for (Statement::OpenDirection& open : statement.directionsAsked) {
    open.rows.clear();
    open.outside.clear();
    for (const std::size_t i : open.brief) {
      const auto at = std::lower_bound(of.begin(), of.end(), i);
      if (at != of.end() && *at == i)
        open.rows.push_back(static_cast<std::size_t>(at - of.begin()));
      else
        open.outside.push_back(i);
    }
  }
  if (!inYear) {
    // Every row made: the brief rows and the text are let go.
    for (Statement::OpenDirection& open : statement.directionsAsked) std::vector<std::size_t>().swap(open.brief);
    std::vector<BriefRow>().swap(statement.brief);
    std::vector<std::uint32_t>().swap(statement.briefOfRow);
    statement.cells.reset();
  }
}

std::string_view BriefPayee(const Statement& statement, std::size_t brief) {
  const StatementCells& cells = *statement.cells;
  return CellView(cells.records[statement.brief[brief].record], cells.payee);
}

std::string_view PayeeText(const Statement& statement, std::size_t r) {
  return statement.cells ? BriefPayee(statement, r) : std::string_view(statement.rows[r].payee);
}

}  // namespace tallimon
