// CSV statements: the records, the layout guessed from the header (or
// given by the rules), the decimal mark and date order guessed from the
// cells, and the rows.
#include <algorithm>
#include <array>
#include <cctype>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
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

// The decimal mark the amount cells use: a mark followed by one or two
// digits at a cell's end is the decimal mark; one followed by three is a
// thousands separator only when it occurs twice or the other mark follows.
char GuessDecimal(const std::vector<std::string>& cells) {
  int points = 0, commas = 0;
  for (const std::string& cell : cells) {
    const std::size_t last = cell.find_last_of(".,");
    if (last == std::string::npos) continue;
    std::size_t digits = 0;
    for (std::size_t i = last + 1; i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i])); ++i) ++digits;
    const char mark = cell[last];
    const char other = mark == '.' ? ',' : '.';
    if (cell.find(other) != std::string::npos || (digits >= 1 && digits <= 2)) {
      (mark == '.' ? points : commas) += 1;
    } else if (std::count(cell.begin(), cell.end(), mark) > 1) {
      (mark == '.' ? commas : points) += 1;
    }
  }
  return commas > points ? ',' : '.';
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The three parts of a date cell ("05.01.2025" -> 05, 01, 2025), its time
// left out; a month written as a name becomes its number.
bool DateParts(std::string_view cell, std::array<std::string, 3>& parts) {
  cell = TrimBlanks(cell);
  const std::size_t t = cell.find('T');
  if (t != std::string_view::npos && t >= 8) cell = cell.substr(0, t);
  std::vector<std::string> tokens;
  std::string current;
  for (char c : cell) {
    if (c == '-' || c == '/' || c == '.' || c == ' ' || c == ',') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
      if (tokens.size() == 3) break;  // a time follows
    } else {
      current += c;
    }
  }
  if (!current.empty() && tokens.size() < 3) tokens.push_back(current);
  if (tokens.size() == 1 && tokens[0].size() == 8 && AllDigits(tokens[0]))
    tokens = {tokens[0].substr(0, 4), tokens[0].substr(4, 2), tokens[0].substr(6, 2)};
  if (tokens.size() != 3) return false;
  static const char* kNames[12] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  // A month written as a name ("05-Jan-2025", "Jan 5, 2025") fixes the
  // order: the parts become year, month, day.
  for (std::size_t k = 0; k < 2; ++k) {
    if (tokens[k].size() < 3 || !std::isalpha(static_cast<unsigned char>(tokens[k][0]))) continue;
    std::string lower;
    for (char c : tokens[k].substr(0, 3)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int month = 0;
    for (int m = 0; m < 12; ++m)
      if (lower == kNames[m]) month = m + 1;
    const std::string day = tokens[k == 0 ? 1 : 0];
    std::string year = tokens[2];
    if (month == 0 || !AllDigits(day) || !AllDigits(year) || (year.size() != 2 && year.size() != 4)) return false;
    if (year.size() == 2) year = "20" + year;
    tokens = {year, std::to_string(month), day};
    break;
  }
  for (const std::string& token : tokens)
    if (!AllDigits(token) || token.size() > 4) return false;
  parts = {tokens[0], tokens[1], tokens[2]};
  return true;
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The order the date cells are written in: ISO when they start with the
// year; else a first part above 12 tells DMY and a second above 12 MDY;
// with neither, dots mean DMY and slashes follow the decimal mark.
DateOrder GuessDates(const std::vector<std::string>& cells, char decimal, bool& guessed, bool& mixed) {
  bool dmy = false, mdy = false, dots = false, nonIso = false;
  guessed = false;
  mixed = false;
  for (const std::string& cell : cells) {
    std::array<std::string, 3> p;
    if (!DateParts(cell, p) || p[0].size() == 4) continue;
    nonIso = true;
    if (cell.find('.') != std::string::npos) dots = true;
    if (std::stoi(p[0]) > 12) dmy = true;
    if (std::stoi(p[1]) > 12) mdy = true;
  }
  if (!nonIso) return DateOrder::YMD;
  if (dmy && mdy) mixed = true;
  if (dmy) return DateOrder::DMY;
  if (mdy) return DateOrder::MDY;
  guessed = true;
  return dots || decimal == ',' ? DateOrder::DMY : DateOrder::MDY;
}

const char* OrderText(DateOrder order) {
  switch (order) {
    case DateOrder::DMY: return "DD.MM.YYYY or DD/MM/YYYY (day first)";
    case DateOrder::MDY: return "MM/DD/YYYY (month first)";
    default: return "YYYY-MM-DD";
  }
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

std::vector<CsvRecord> SplitCsv(std::string_view text, char separator, const std::string& fileName) {
  std::vector<CsvRecord> records;
  CsvRecord record;
  std::string field;
  int line = 1;
  std::size_t i = 0;
  bool recordStarted = false;
  auto endField = [&] {
    record.fields.push_back(field);
    field.clear();
  };
  auto endRecord = [&] {
    endField();
    const bool blank = std::all_of(record.fields.begin(), record.fields.end(),
                                   [](const std::string& f) { return TrimBlanks(f).empty(); });
    if (!blank) records.push_back(std::move(record));
    record = CsvRecord();
    recordStarted = false;
  };
  // A line end: CR LF, LF or a lone CR.
  auto atLineEnd = [&](std::size_t k) { return text[k] == '\n' || text[k] == '\r'; };
  auto skipLineEnd = [&](std::size_t& k) {
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    ++k;
    ++line;
  };
  while (i < text.size()) {
    if (!recordStarted) {
      record.line = line;
      recordStarted = true;
    }
    // Blanks before an opening quote belong to no field.
    std::size_t q = i;
    while (q < text.size() && (text[q] == ' ') && field.empty()) ++q;
    if (field.empty() && q < text.size() && text[q] == '"') {
      const int opened = line;
      i = q + 1;
      for (;;) {
        if (i >= text.size())
          throw CommandFailure(fileName + ", line " + std::to_string(opened) + ": a quoted field is never closed");
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if (atLineEnd(i)) {
          field += '\n';
          skipLineEnd(i);
          continue;
        }
        field += text[i++];
      }
      while (i < text.size() && text[i] == ' ') ++i;
      if (i < text.size() && text[i] != separator && !atLineEnd(i))
        throw CommandFailure(fileName + ", line " + std::to_string(line) + ": text after a closing quote");
      if (i >= text.size()) break;
      if (text[i] == separator) {
        endField();
        ++i;
        // A separator at the very end still ends a field.
        if (i >= text.size()) {
          endRecord();
          return records;
        }
      } else {
        skipLineEnd(i);
        endRecord();
      }
      continue;
    }
    const char c = text[i];
    if (c == separator) {
      endField();
      ++i;
    } else if (atLineEnd(i)) {
      skipLineEnd(i);
      endRecord();
    } else {
      field += c;
      ++i;
    }
  }
  if (recordStarted) endRecord();
  return records;
}

bool ParseAmountCell(std::string_view cell, char decimal, long long& cents) {
  std::string_view s = TrimBlanks(cell);
  if (s.empty()) return false;
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    s = TrimBlanks(s.substr(1, s.size() - 2));
  }
  // Letters at either end: a currency code, or CR / DR for money in / out.
  auto word = [&](bool atEnd) {
    std::size_t n = 0;
    while (n < s.size() && std::isalpha(static_cast<unsigned char>(atEnd ? s[s.size() - 1 - n] : s[n]))) ++n;
    std::string w(atEnd ? s.substr(s.size() - n) : s.substr(0, n));
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n > 3) return false;
    if (w == "DR") negative = !negative;
    s = TrimBlanks(atEnd ? s.substr(0, s.size() - n) : s.substr(n));
    return true;
  };
  if (!word(false) || !word(true)) return false;
  const char thousands = decimal == ',' ? '.' : ',';
  std::string digits;
  int decimals = -1;  // digits after the mark; -1 before it
  bool sign = false, seenDigit = false;
  const std::vector<char32_t> points = CodePoints(s);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const char32_t c = points[k];
    if (c >= '0' && c <= '9') {
      if (decimals >= 2) return false;  // an entry holds cents
      if (decimals >= 0) ++decimals;
      digits += static_cast<char>(c);
      seenDigit = true;
    } else if (c == static_cast<unsigned char>(decimal)) {
      if (decimals >= 0) return false;
      decimals = 0;
    } else if (c == static_cast<unsigned char>(thousands) || c == ' ' || c == '\'' || c == 0xA0 || c == 0x202F) {
      if (!seenDigit || decimals >= 0) return false;
    } else if (c == '-' || c == '+' || c == 0x2212) {
      // Before the figure or after it ("12,34-"), once.
      if (sign || (seenDigit && k + 1 != points.size())) return false;
      sign = true;
      if (c != '+') negative = !negative;
    } else if (c == '$' || c == 0x20AC || c == 0xA3 || c == 0xA5) {
      if (seenDigit) return false;
    } else {
      return false;
    }
  }
  if (!seenDigit || digits.size() > 13) return false;
  while (decimals < 2) {
    digits += '0';
    decimals = decimals < 0 ? 1 : decimals + 1;
  }
  cents = std::stoll(digits);
  if (negative) cents = -cents;
  return true;
}

bool ParseDateCell(std::string_view cell, DateOrder order, StatementDate& date) {
  std::array<std::string, 3> p;
  if (!DateParts(cell, p)) return false;
  int y = 0, m = 0, d = 0;
  if (p[0].size() == 4) {
    y = std::stoi(p[0]), m = std::stoi(p[1]), d = std::stoi(p[2]);
  } else if (p[2].size() == 4 || p[2].size() == 2) {
    y = std::stoi(p[2]);
    if (p[2].size() == 2) y += 2000;
    if (order == DateOrder::MDY)
      m = std::stoi(p[0]), d = std::stoi(p[1]);
    else
      d = std::stoi(p[0]), m = std::stoi(p[1]);
  } else {
    return false;
  }
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  date = {y, m, d};
  return true;
}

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

namespace tallimon {

namespace {

bool LooksLikeOfx(const std::string& bytes, const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".ofx" || ext == ".qfx") return true;
  const std::string_view head = TrimBlanks(std::string_view(bytes).substr(0, 512));
  const std::size_t start = head.find_first_not_of("\r\n\t ");
  if (start == std::string_view::npos) return false;
  const std::string_view from = head.substr(start);
  return from.starts_with("OFXHEADER") || (from.starts_with("<?xml") && head.find("OFX") != std::string_view::npos);
}

}  // namespace

Statement ReadStatement(const std::filesystem::path& file, const ImportRules& rules) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(file);
  } catch (const FileError& error) {
    throw CommandFailure(std::string("cannot read the statement: ") + error.what());
  }
  if (LooksLikeOfx(bytes, file)) return ReadOfxStatement(file);
  return ReadCsvStatement(bytes, file.string(), rules);
}

}  // namespace tallimon
