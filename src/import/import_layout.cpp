// Finding the columns of a CSV statement.
#include "import/import_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "command/command_text.h"
#include "import/import_plain.h"
#include "import/import_text.h"

namespace tallimon {

namespace {

// The header words of each field, as HeaderWords gives them, best first:
// English and the usual words of German, French, Spanish, Italian and Dutch
// banks. A column serves the first field whose words it matches.
struct FieldWords {
  // Key under which the column goes into Layout::columns, and which CellView and Cell look up
  // later.
  const char* field;
  // Compared whole with a header's words, so an entry has to be in lower case, with single blanks
  // for punctuation. Its place in the list is its rank.
  std::vector<std::string> words;
};

// The order of the fields matters as well as that of the words: HeaderLayout goes through them
// from the top, and a column taken by one field is not offered to the next.
const std::vector<FieldWords>& KnownHeaders() {
  static const std::vector<FieldWords> known = {
      {"check",
       {"check", "check number", "check no", "check num", "check or slip", "cheque", "cheque number", "cheque no",
        "chk", "num", "scheck", "scheck nr", "schecknummer"}},
      {"date",
       {"transaction date", "trans date", "date", "posted date", "posting date", "post date", "booking date",
        "buchungstag", "buchungsdatum", "datum", "date operation", "date de l operation", "date de operation",
        "date comptable", "fecha", "fecha operacion", "data", "data operazione", "transactiedatum", "boekdatum",
        "value date", "valuta", "valutadatum", "wertstellung", "date valeur"}},
      {"payee",
       {"payee", "description", "transaction description", "name", "merchant", "merchant name", "details",
        "narrative", "beneficiary", "counterparty", "counter party", "auftraggeber empfanger",
        "auftraggeber empfaenger", "auftraggeber zahlungsempfanger", "auftraggeber zahlungsempfaenger",
        "empfanger zahlungspflichtiger", "empfaenger zahlungspflichtiger", "auftraggeber begunstigter",
        "auftraggeber beguenstigter", "beguenstigter zahlungspflichtiger", "begunstigter zahlungspflichtiger",
        "empfanger", "empfaenger", "zahlungsempfanger", "zahlungsempfaenger", "name zahlungsbeteiligter",
        "libelle", "libelle operation", "concepto", "descripcion", "descrizione", "omschrijving",
        "naam omschrijving", "naam", "tegenpartij", "nom"}},
      {"amount",
       {"amount", "transaction amount", "value", "gross", "betrag", "umsatz", "montant", "importe", "bedrag",
        "importo"}},
      {"debit",
       {"debit", "debits", "debit amount", "withdrawal", "withdrawals", "withdrawal amount", "paid out",
        "money out", "outflow", "soll", "montant debit", "debito", "cargo", "debet"}},
      {"credit",
       {"credit", "credits", "credit amount", "deposit", "deposits", "deposit amount", "paid in", "money in",
        "inflow", "haben", "montant credit", "credito", "abono"}},
      {"direction",
       {"af bij", "debit credit", "credit debit", "cr dr", "dr cr", "debit credit indicator",
        "credit debit indicator", "soll haben", "s h", "indicator", "dc", "d c", "type", "transaction type"}},
      {"status", {"status", "transaction status", "state", "info"}},
      {"currency", {"currency", "currency code", "ccy", "wahrung", "waehrung", "devise", "munt", "moneda"}},
      {"fee", {"fee", "fees", "fee amount"}},
      {"balance",
       {"balance", "running balance", "running bal", "saldo", "solde", "kontostand", "saldo eur", "new balance",
        "balance after"}},
      {"net", {"net", "net amount"}},
      {"memo",
       {"memo", "notes", "note", "reference", "ref", "remarks", "comment", "comments", "verwendungszweck",
        "purpose", "communication", "mitteilung", "motif", "referencia", "mededelingen"}},
  };
  // Built on the first call and shared afterwards, so the reference stays valid for the callers.
  return known;
}

// Header words no English statement uses: their languages write the day
// before the month.
bool DayFirstLanguage(const std::string& words) {
  static const std::vector<std::string> kWords = {
      "buchungstag", "buchungsdatum", "datum", "date operation", "date de l operation", "date de operation",
      "date comptable", "fecha", "fecha operacion", "data", "data operazione", "transactiedatum", "boekdatum",
      "valuta", "valutadatum", "wertstellung", "date valeur", "auftraggeber empfanger", "auftraggeber empfaenger",
      "auftraggeber begunstigter", "auftraggeber zahlungsempfanger", "auftraggeber zahlungsempfaenger",
      "empfanger zahlungspflichtiger", "empfaenger zahlungspflichtiger",
      "auftraggeber beguenstigter", "beguenstigter zahlungspflichtiger", "begunstigter zahlungspflichtiger",
      "empfanger", "empfaenger", "zahlungsempfanger", "zahlungsempfaenger", "name zahlungsbeteiligter", "libelle",
      "libelle operation", "concepto", "descripcion", "descrizione", "omschrijving", "naam omschrijving", "naam",
      "tegenpartij", "betrag", "umsatz", "montant", "importe", "bedrag", "importo", "soll", "montant debit",
      "debito", "cargo", "debet", "haben", "montant credit", "credito", "abono", "af bij", "soll haben",
      "verwendungszweck", "mitteilung", "motif", "referencia", "mededelingen"};
  // The whole text must match: "datum" is found, while "date", which English uses too, is not in
  // the list and tells nothing.
  return std::find(kWords.begin(), kWords.end(), words) != kWords.end();
}

// Tells only that some order reads the cell. Which order it was is dropped with d, so a cell like
// 03/04/2024 counts without being settled.
bool AnyDate(std::string_view cell) {
  StatementDate d;
  return ParseDateCell(cell, DateOrder::DMY, d) || ParseDateCell(cell, DateOrder::MDY, d) ||
         ParseDateCell(cell, DateOrder::YMD, d);
}

}  // namespace

// Reduces a header to plain words, so that spelling and punctuation do not matter: "Debit/Credit"
// gives "debit credit", and "Amount (USD)" gives "amount". A cell with no letters or digits
// outside brackets gives an empty text.
std::string HeaderWords(std::string_view cell) {
  std::string ascii = FieldBytes(cell, 200, false);
  std::string out;
  int depth = 0;
  for (char c : ascii) {
    if (c == '(' || c == '[') ++depth;
    if (c == ')' || c == ']') {
      // Held at 0 for a closing bracket without an opening one. At -1 the next opening bracket
      // would only bring the depth back to 0, and the text inside it would be kept.
      depth = std::max(0, depth - 1);
      continue;
    }
    if (depth > 0) continue;
    // std::isalnum and std::tolower are undefined for a negative char, hence the cast.
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) {
      out += static_cast<char>(std::tolower(u));
    } else if (!out.empty() && out.back() != ' ') {
      // A run of other characters makes one blank, and none at the front, so "Paid - out" and
      // "paid out" come out alike.
      out += ' ';
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  // The blank before each code keeps it from being cut out of a longer word, or from a header that
  // is the code alone: "betrag eur" becomes "betrag", but "eur" stays.
  for (const char* code : {" euros", " euro", " eur", " usd", " gbp", " chf", " cad", " aud", " in eur", " in usd"})
    if (out.size() > std::strlen(code) && out.ends_with(code)) out.resize(out.size() - std::strlen(code));
  return out;
}

// Assigns columns in two passes, first by the rules and then by the known words. On false, layout
// may still hold the roles found so far, so the result has to be checked before it is used as
// complete.
bool HeaderLayout(const CsvRecord& record, const ImportRules& rules, Layout& layout) {
  layout = Layout();
  // Shared by both passes, so that one column never serves two fields.
  std::vector<bool> used(record.fields.size(), false);
  // The rules go first: a column they claim is gone before the known words are tried.
  for (const auto& [field, name] : rules.columns) {
    for (std::size_t c = 0; c < record.fields.size(); ++c) {
      std::string cell(TrimBlanks(record.fields[c]));
      for (char& ch : cell) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      // Rule numbers count from 1 and c from 0, so number 3 hits c == 2. With a number given, the
      // header text is not looked at.
      const bool hit = name.number > 0 ? static_cast<int>(c) + 1 == name.number
                                       : cell == name.header || HeaderWords(cell) == HeaderWords(name.header);
      if (hit && !used[c]) {
        layout.columns[field] = static_cast<int>(c);
        used[c] = true;
        // The leftmost free match wins when a header is repeated.
        break;
      }
    }
  }
  // A record without every header the rules name is not the header.
  for (const auto& [field, name] : rules.columns)
    if (!layout.columns.count(field) && name.number == 0) return false;
  int recognised = 0;
  for (const FieldWords& known : KnownHeaders()) {
    // A field the rules have placed keeps its column, even if a better known word stands
    // elsewhere.
    if (layout.columns.count(known.field)) continue;
    // One past the last rank, meaning no match yet. With "Date" and "Transaction Date" in a record
    // the ranks are 2 and 0, so the second is taken though it stands further right. Equal ranks
    // keep the leftmost.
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
  for (const auto& [field, column] : layout.columns) {
    // Needs no range check, as both passes took the column from this record's own fields.
    layout.headers[field] = record.fields[static_cast<std::size_t>(column)];
    if (layout.dayFirstWord.empty() && DayFirstLanguage(HeaderWords(layout.headers[field])))
      layout.dayFirstWord = std::string(TrimBlanks(layout.headers[field]));
  }
  // A header that names a card ("Card Number", "Karte", "Carte") is a
  // card's statement: its balance is what is owed.
  for (const std::string_view cell : record.fields) {
    // Blanks at both ends let a whole word be found anywhere: "Card Number" becomes " card number
    // " and matches, "Discard" does not. All the cells are looked at, also those that serve no
    // field.
    const std::string words = " " + HeaderWords(cell) + " ";
    for (const char* card : {" card ", " karte ", " kreditkarte ", " carte ", " tarjeta ", " kaart ", " carta "})
      if (words.find(card) != std::string::npos) layout.cardWords = true;
  }
  layout.recognised = recognised + static_cast<int>(rules.columns.size());
  // LayoutFromCells and its notes take a line other than 0 as the sign that the record before the
  // first row is a header.
  layout.headerLine = record.line;
  // Either debit or credit is enough on its own.
  return layout.columns.count("date") &&
         (layout.columns.count("amount") || layout.columns.count("debit") || layout.columns.count("credit"));
}

// Stricter than LayoutFromCells: every filled cell must fit, and a second column of dates or
// amounts ends the search. The roles are written only after the last check, so a false return
// leaves layout as reset.
bool ContentLayout(const CsvTable& records, std::size_t from, Layout& layout) {
  layout = Layout();
  if (from >= records.size()) return false;
  std::size_t width = 0;
  for (std::size_t r = from; r < records.size(); ++r) width = std::max(width, records[r].fields.size());
  if (width < 2) return false;
  int dateColumn = -1, amountColumn = -1, textColumn = -1;
  std::size_t longest = 0;
  for (std::size_t c = 0; c < width; ++c) {
    bool dates = true, numbers = true, any = false;
    std::size_t length = 0;
    std::vector<std::string_view> cells;
    for (std::size_t r = from; r < records.size(); ++r) {
      const std::string_view cell = c < records[r].fields.size() ? TrimBlanks(records[r].fields[c]) : std::string_view();
      // Gaps do not count against a column; a record that is too short reads as a gap too.
      if (cell.empty()) continue;
      any = true;
      length += cell.size();
      cells.push_back(cell);
      if (!AnyDate(cell)) dates = false;
    }
    // An empty column would otherwise still have dates set, and pass for a column of dates.
    if (!any) continue;
    // One decimal mark for the whole column, since a cell such as "1.234" is ambiguous by itself.
    const char decimal = GuessDecimal(cells);
    for (const std::string_view cell : cells) {
      long long cents = 0;
      // An amount column: every cell an amount, and some with a decimal
      // mark or a sign (a column of plain numbers is a reference).
      if (!ParseAmountCell(cell, decimal, cents)) numbers = false;
    }
    // One marked cell is enough. Numbers without any, such as 100234 and 100235, fit neither the
    // amount nor the text branch below and get no role.
    const bool marked = std::any_of(cells.begin(), cells.end(), [](std::string_view cell) {
      return cell.find_first_of(".,-(") != std::string_view::npos;
    });
    if (dates) {
      // Dates are tested before amounts because they may carry "." or "-" too. Two such columns,
      // say booking and value date, are not chosen between here.
      if (dateColumn >= 0) return false;
      dateColumn = static_cast<int>(c);
    } else if (numbers && marked) {
      if (amountColumn >= 0) return false;  // an amount and a balance: which is which?
      amountColumn = static_cast<int>(c);
    } else if (!numbers && length > longest) {
      // The length is the sum over the rows: three cells of 12 bytes (36) beat a single one of 30.
      longest = length;
      textColumn = static_cast<int>(c);
    }
  }
  if (dateColumn < 0 || amountColumn < 0) return false;
  layout.columns["date"] = dateColumn;
  layout.columns["amount"] = amountColumn;
  // The payee may be lacking; recognised is then 2 instead of 3.
  if (textColumn >= 0) layout.columns["payee"] = textColumn;
  // There is no header to skip, so the first record is already a row.
  layout.firstRow = from;
  layout.fromContents = true;
  layout.recognised = static_cast<int>(layout.columns.size());
  return true;
}

// A column that is negative or beyond the record gives an empty view. Nothing is copied, so the
// view must not outlive the text behind the record.
std::string_view CellView(const CsvRecord& record, int column) {
  if (column < 0 || static_cast<std::size_t>(column) >= record.fields.size()) return {};
  std::string_view cell = TrimBlanks(record.fields[static_cast<std::size_t>(column)]);
  // Spreadsheets put an apostrophe before a cell to keep it as text: "'-12.50" is read as
  // "-12.50". Only one is dropped.
  if (cell.starts_with('\'')) cell = TrimBlanks(cell.substr(1));
  return cell;
}

// A field without a column and an empty cell look the same to the caller.
std::string_view CellView(const CsvRecord& record, const Layout& layout, const char* field) {
  const auto at = layout.columns.find(field);
  return at == layout.columns.end() ? std::string_view() : CellView(record, at->second);
}

// An owned copy, for a value that has to outlast the record.
std::string Cell(const CsvRecord& record, const Layout& layout, const char* field) {
  return std::string(CellView(record, layout, field));
}

// Expects words in the form HeaderWords gives, since the comparison is exact. The rules are asked
// before the built-in lists, so they can turn a word round: "s" in inWords gives 1, though kOut
// has it.
int DirectionOfWord(const std::string& words, const ImportRules& rules) {
  if (std::find(rules.outWords.begin(), rules.outWords.end(), words) != rules.outWords.end()) return -1;
  if (std::find(rules.inWords.begin(), rules.inWords.end(), words) != rules.inWords.end()) return 1;
  static const std::vector<std::string> kOut = {"af", "debit", "debet", "dr", "d", "s", "soll", "withdrawal", "db"};
  static const std::vector<std::string> kIn = {"bij", "credit", "cr", "c", "h", "haben", "deposit"};
  if (std::find(kOut.begin(), kOut.end(), words) != kOut.end()) return -1;
  if (std::find(kIn.begin(), kIn.end(), words) != kIn.end()) return 1;
  // An unknown word, or a longer text such as "debit card", tells no direction.
  return 0;
}

}  // namespace tallimon
