// CSV statements: the layout guessed from the header (or given by the
// rules), and the rows' cells made plain.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_plain.h"
#include "import/import_statement.h"
#include "import/import_text.h"
#include "datafiles/file_io.h"
#include "shell/errors.h"

namespace tallimon {

namespace {

// The header words of each field, as HeaderWords gives them, best first:
// English and the usual words of German, French, Spanish, Italian and Dutch
// banks. A column serves the first field whose words it matches.
struct FieldWords {
  const char* field;
  std::vector<std::string> words;
};

const std::vector<FieldWords>& KnownHeaders() {
  static const std::vector<FieldWords> known = {
      {"check",
       {"check", "check number", "check no", "check num", "cheque", "cheque number", "cheque no", "chk", "num",
        "scheck", "scheck nr", "schecknummer"}},
      {"date",
       {"transaction date", "trans date", "date", "posted date", "posting date", "post date", "booking date",
        "buchungstag", "buchungsdatum", "datum", "date operation", "date de l operation", "date de operation",
        "fecha", "fecha operacion", "data", "data operazione", "transactiedatum", "value date", "valuta",
        "valutadatum", "wertstellung", "date valeur"}},
      {"payee",
       {"payee", "description", "transaction description", "name", "merchant", "merchant name", "details",
        "narrative", "beneficiary", "counterparty", "counter party", "auftraggeber empfanger",
        "beguenstigter zahlungspflichtiger", "empfanger", "zahlungsempfanger", "name zahlungsbeteiligter",
        "libelle", "libelle operation", "concepto", "descripcion", "descrizione", "omschrijving",
        "naam omschrijving", "naam"}},
      {"amount",
       {"amount", "transaction amount", "betrag", "umsatz", "montant", "importe", "bedrag", "importo"}},
      {"debit",
       {"debit", "debits", "debit amount", "withdrawal", "withdrawals", "withdrawal amount", "paid out",
        "money out", "outflow", "soll", "montant debit", "debito", "cargo"}},
      {"credit",
       {"credit", "credits", "credit amount", "deposit", "deposits", "deposit amount", "paid in", "money in",
        "inflow", "haben", "montant credit", "credito", "abono"}},
      {"memo",
       {"memo", "notes", "note", "reference", "ref", "remarks", "comment", "comments", "verwendungszweck",
        "purpose", "communication", "mitteilung", "motif", "referencia"}},
  };
  return known;
}

// A header cell as the word lists hold it: ASCII, lower case, a bracketed
// part ("Amount (EUR)") and a trailing currency code left out, every run
// of other signs one blank.
std::string HeaderWords(std::string_view cell) {
  std::string ascii = FieldBytes(cell, 200, false);
  std::string out;
  int depth = 0;
  for (char c : ascii) {
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') {
      depth = std::max(0, depth - 1);
      continue;
    }
    if (depth > 0) continue;
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      out += static_cast<char>(std::tolower(u));
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  for (const char* code : {" eur", " usd", " gbp", " chf", " cad", " aud"})
    if (out.size() > 4 && out.ends_with(code)) out.resize(out.size() - 4);
  return out;
}

struct Layout {
  int headerLine = 0;  // 0 without a header
  std::size_t firstRow = 0;  // index of the first data record
  std::map<std::string, int> columns;  // field -> 0-based column
  std::map<std::string, std::string> headers;  // field -> the header's text
  int recognised = 0;
};

// The layout that a header record gives, with the rules' own columns
// first; false when the record is no header (no date, or no amount nor
// debit or credit).
bool HeaderLayout(const CsvRecord& record, const ImportRules& rules, Layout& layout) {
  layout.columns.clear();
  layout.headers.clear();
  std::vector<bool> used(record.fields.size(), false);
  for (const auto& [field, name] : rules.columns) {
    for (std::size_t c = 0; c < record.fields.size(); ++c) {
      std::string cell(TrimBlanks(record.fields[c]));
      for (char& ch : cell) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      const bool hit = name.number > 0 ? static_cast<int>(c) + 1 == name.number
                                       : cell == name.header || HeaderWords(cell) == HeaderWords(name.header);
      if (hit && !used[c]) {
        layout.columns[field] = static_cast<int>(c);
        used[c] = true;
        break;
      }
    }
  }
  // A record without every header the rules name is not the header.
  for (const auto& [field, name] : rules.columns)
    if (!layout.columns.count(field) && name.number == 0) return false;
  int recognised = 0;
  for (const FieldWords& known : KnownHeaders()) {
    if (layout.columns.count(known.field)) continue;
    std::size_t bestRank = known.words.size();
    int best = -1;
    for (std::size_t c = 0; c < record.fields.size(); ++c) {
      if (used[c]) continue;
      const std::string words = HeaderWords(record.fields[c]);
      const auto at = std::find(known.words.begin(), known.words.end(), words);
      const std::size_t rank = static_cast<std::size_t>(at - known.words.begin());
      if (at != known.words.end() && rank < bestRank) {
        bestRank = rank;
        best = static_cast<int>(c);
      }
    }
    if (best >= 0) {
      layout.columns[known.field] = best;
      used[static_cast<std::size_t>(best)] = true;
      ++recognised;
    }
  }
  for (const auto& [field, column] : layout.columns)
    layout.headers[field] = record.fields[static_cast<std::size_t>(column)];
  layout.recognised = recognised + static_cast<int>(rules.columns.size());
  layout.headerLine = record.line;
  return layout.columns.count("date") &&
         (layout.columns.count("amount") || layout.columns.count("debit") || layout.columns.count("credit"));
}

std::string Cell(const CsvRecord& record, const Layout& layout, const char* field) {
  const auto at = layout.columns.find(field);
  if (at == layout.columns.end() || static_cast<std::size_t>(at->second) >= record.fields.size()) return "";
  return std::string(TrimBlanks(record.fields[static_cast<std::size_t>(at->second)]));
}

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

}  // namespace

Statement ReadCsvStatement(const std::string& bytes, const std::string& fileName, const ImportRules& rules) {
  bool latin1 = false;
  const std::string text = StatementUtf8(bytes, rules.encoding, fileName, &latin1);
  int firstLine = 1;
  const std::string_view body = AfterLines(text, rules.skip.value_or(0), firstLine);

  // The separator and the header: each separator allowed is tried, and the
  // one whose header is recognised best wins.
  const std::vector<char> separators =
      rules.separator != 0 ? std::vector<char>{rules.separator} : std::vector<char>{',', ';', '\t'};
  std::vector<CsvRecord> records;
  Layout layout;
  char separator = 0;
  std::string firstError;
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
    for (std::size_t r = 0; r < look; ++r) {
      if (HeaderLayout(tried[r], rules, found)) {
        found.firstRow = r + 1;
        if (separator == 0 || found.recognised > layout.recognised) {
          layout = found, records = std::move(tried), separator = candidate;
        }
        break;
      }
    }
  }
  if (separator == 0) {
    if (!firstError.empty()) throw CommandFailure(firstError);
    if (!rules.header)
      throw CommandFailure(fileName + ": no rows of several columns; check the separator in the rules");
    throw CommandFailure(fileName +
                         ": no header with a date and an amount (or debit and credit) column was found; "
                         "name the columns in a rules file (see man tallimon, IMPORT RULES)");
  }
  if (!rules.header && (!layout.columns.count("date") ||
                        !(layout.columns.count("amount") || layout.columns.count("debit") ||
                          layout.columns.count("credit"))))
    throw CommandFailure(rules.fileName + ": with 'header no' the rules name a date and an amount column");

  std::vector<std::string> amountCells, dateCells;
  for (std::size_t r = layout.firstRow; r < records.size(); ++r) {
    for (const char* f : {"amount", "debit", "credit"}) {
      const std::string c = Cell(records[r], layout, f);
      if (!c.empty()) amountCells.push_back(c);
    }
    dateCells.push_back(Cell(records[r], layout, "date"));
  }
  const char decimal = rules.decimal != 0 ? rules.decimal : GuessDecimal(amountCells);
  bool datesGuessed = false, datesMixed = false;
  DateOrder order = rules.dates;
  if (order == DateOrder::Guess) {
    order = GuessDates(dateCells, decimal, datesGuessed, datesMixed);
    if (datesMixed)
      throw CommandFailure(fileName +
                           ": some dates have the day first and some the month first; say which with "
                           "'dates DMY' or 'dates MDY' in a rules file");
  }

  Statement statement;
  statement.where = "line";
  std::string about = "CSV in " + std::string(latin1 ? "Latin-1" : "UTF-8") + ", separator " +
                      SeparatorText(separator) + ", " +
                      (layout.headerLine ? "header on line " + std::to_string(layout.headerLine) : "no header") +
                      ", decimal " + (decimal == ',' ? "comma" : "point") + ", dates " + OrderText(order) +
                      (datesGuessed ? " (guessed: no day above 12)" : "");
  statement.description.push_back(about);
  std::string columns = "columns:";
  for (const char* field : kStatementFields) {
    const auto at = layout.columns.find(field);
    if (at == layout.columns.end()) continue;
    columns += std::string(columns.size() > 8 ? ", " : " ") + field + " " +
               (layout.headers.count(field) ? "\"" + std::string(TrimBlanks(layout.headers[field])) + "\"" : "") +
               (layout.headers.count(field) ? " (" : "(") + std::to_string(at->second + 1) + ")";
  }
  statement.description.push_back(columns);

  for (std::size_t r = layout.firstRow; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    const auto fail = [&](const std::string& what) {
      throw CommandFailure(fileName + ", line " + std::to_string(record.line) + ": " + what);
    };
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
    if (layout.columns.count("amount")) {
      if (amount.empty()) fail("no amount");
      row.cents = a;
    } else {
      if (d != 0 && c != 0) fail("both a debit and a credit");
      if (debit.empty() && credit.empty()) fail("no amount");
      row.cents = d != 0 ? -std::llabs(d) : std::llabs(c);
    }
    row.payee = Cell(record, layout, "payee");
    row.memo = Cell(record, layout, "memo");
    row.check = Cell(record, layout, "check");
    statement.rows.push_back(std::move(row));
  }
  return statement;
}

}  // namespace tallimon
