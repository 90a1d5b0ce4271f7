// Finding a CSV statement's separator and layout: the header's words, or
// the cells' evidence.
#include "import/import_csv_layout.h"

#include <algorithm>
#include <limits>
#include <map>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_evidence.h"
#include "import/import_plain.h"

namespace tallimon {

namespace {

CsvTable SplitFrom(std::string_view text, char separator, const std::string& fileName, int firstLine) {
  CsvTable records = SplitCsv(text, separator, fileName);
  records.ShiftLines(firstLine - 1);
  return records;
}


// Where the table starts: the first record (of the first 40) from which
// most records have its width, and that width; 0 width when none has two
// cells or more.
std::pair<std::size_t, std::size_t> TableStart(const CsvTable& records) {
  std::map<std::size_t, int> widths;
  for (std::size_t r = 0; r < records.size(); ++r) ++widths[records[r].fields.size()];
  std::size_t modal = 0;
  int most = 0;
  for (const auto& [w, n] : widths)
    if (n > most || (n == most && w > modal)) modal = w, most = n;
  if (modal < 2) return {0, 0};
  for (std::size_t r = 0; r < records.size() && r < 40; ++r)
    if (records[r].fields.size() == modal) return {r, modal};
  return {0, 0};
}

// How well the records keep one width under a separator: the records,
// from the table's start, of the table's width, and that width (0 and the
// width when it is under 2 cells).
std::pair<std::size_t, std::size_t> RecordsKept(const CsvTable& tried) {
  const auto [start, width] = TableStart(tried);
  std::size_t n = 0;
  for (std::size_t r = start; r < tried.size(); ++r) n += tried[r].fields.size() == width;
  return {width < 2 ? 0 : n, width};
}

// A record whose cells hold no date and no amount: a header.
bool AllWords(const CsvRecord& record) {
  for (const std::string_view field : record.fields) {
    long long cents = 0;
    if (LooksLikeDate(field) || ParseAmountCell(field, '.', cents) || ParseAmountCell(field, ',', cents)) return false;
  }
  return true;
}

// The header that a transaction was taken for (columns named by number
// without 'header no'): its date and amount cells read as such.
bool HeaderIsATransaction(const CsvRecord& header, const Layout& layout) {
  long long cents = 0;
  const std::string amount = Cell(header, layout, layout.columns.count("amount") ? "amount" : "debit");
  return LooksLikeDate(Cell(header, layout, "date")) &&
         (ParseAmountCell(amount, '.', cents) || ParseAmountCell(amount, ',', cents));
}

// The columns told by their cells under a header of words the lists do
// not hold, or none; the separator taken, or 0 with missing the role the
// cells could not tell and toEdit the columns to name.
char LayoutByCells(std::vector<std::pair<char, CsvTable>>& split, const ImportRules& rules,
                   CsvTable& records, Layout& layout, std::string& missing, std::string& toEdit) {
  char separator = 0;
  // The separator under which most records, from the table's start,
  // keep its width is tried first (then the wider); the first that
  // tells the columns wins.
  std::stable_sort(split.begin(), split.end(), [&](const auto& a, const auto& b) { return RecordsKept(a.second) > RecordsKept(b.second); });
  for (auto& [candidate, tried] : split) {
    if (separator != 0) break;
    const auto [start, width] = TableStart(tried);
    if (width < 2) continue;
    Layout found;
    std::size_t from = start;
    if (AllWords(tried[start]) && start + 1 < tried.size()) {
      // A header of words: those the lists know are taken, the rest told
      // by the cells.
      HeaderLayout(tried[start], rules, found);
      bool named = true;
      for (const auto& [field, name] : rules.columns)
        if (!found.columns.count(field) && name.number == 0) named = false;
      if (!named) continue;  // the rules name a header this one lacks
      found.headerLine = tried[start].line;
      for (const auto& [field, column] : found.columns)
        found.headers[field] = tried[start].fields[static_cast<std::size_t>(column)];
      from = start + 1;
    }
    found.firstRow = from;
    if (from == start && std::any_of(rules.columns.begin(), rules.columns.end(),
                                     [](const auto& column) { return column.second.number == 0; }))
      continue;  // no header, so none the rules name
    if (LayoutFromCells(tried, from, found)) {
      found.fromContents = true;
      found.recognised = static_cast<int>(found.columns.size());
      layout = found, records = std::move(tried), separator = candidate;
    } else if (missing.empty()) {
      missing = found.missing;
      toEdit = ColumnsToEdit(tried, from, found);
    }
  }
  return separator;
}

// What the separators tried have found so far.
struct LayoutSearch {
  CsvTable records;
  Layout layout;
  char separator = 0;
  std::string firstError;  // the first separator's failure to split
  // The separators that split the text and keep the records' width best
  // (kept, as RecordsKept gives it).
  std::vector<std::pair<char, CsvTable>> split;
  std::pair<std::size_t, std::size_t> kept{0, 0};
  std::map<char, Layout> headers;  // the best header each separator finds
};

// No header: the rules name every column by number, and the separator
// whose first record is widest is taken.
void TakeNumberedColumns(CsvTable& tried, char candidate, const ImportRules& rules, LayoutSearch& search) {
  Layout found;
  for (const auto& [field, name] : rules.columns) found.columns[field] = name.number - 1;
  const std::size_t width = tried.empty() ? 0 : tried[0].fields.size();
  found.recognised = static_cast<int>(width);
  if (width > 1 && (search.separator == 0 || found.recognised > search.layout.recognised)) {
    search.layout = found, search.records = std::move(tried), search.separator = candidate;
  }
}

// The header stands within the first lines (banks put an account
// preamble above it); with skip given, it is the first record left.
void FindHeader(const CsvTable& tried, char candidate, const ImportRules& rules, LayoutSearch& search) {
  Layout found;
  const std::size_t look = std::min<std::size_t>(rules.skip ? 1 : 40, tried.size());
  bool header = false;
  for (std::size_t r = 0; r < look && !header; ++r) {
    if (HeaderLayout(tried[r], rules, found)) {
      header = true;
      found.firstRow = r + 1;
      if (HeaderIsATransaction(tried[r], found)) {
        // Columns named by number, and the first record a transaction:
        // there is no header, whatever the rules forgot to say.
        found.headerLine = 0;
        found.headers.clear();
        found.firstRow = r;
        found.notes.push_back("no header: line " + std::to_string(tried[r].line) +
                              " is a transaction (a date and an amount)");
      }
      if (search.headers.count(candidate) == 0 || found.recognised > search.headers[candidate].recognised)
        search.headers[candidate] = found;
    }
  }
}

// Splits the text under each separator it may hold, and looks for the
// columns under each.
void TrySeparators(std::string_view body, int firstLine, const ImportRules& rules, const std::string& fileName,
                   LayoutSearch& search) {
  const std::vector<char> separators =
      rules.separator != 0 ? std::vector<char>{rules.separator} : std::vector<char>{',', ';', '\t', '|'};
  // A separator that the text's first part never holds splits nothing.
  const std::string_view head = body.substr(0, 16384);
  for (char candidate : separators) {
    if (separators.size() > 1 && head.find(candidate) == std::string_view::npos) continue;
    CsvTable tried;
    try {
      tried = SplitFrom(body, candidate, fileName, firstLine);
    } catch (const CommandFailure& error) {
      if (search.firstError.empty()) search.firstError = error.what();
      continue;
    }
    if (!rules.header) {
      TakeNumberedColumns(tried, candidate, rules, search);
      continue;
    }
    FindHeader(tried, candidate, rules, search);
    // Only the separators under which the records keep one width best are
    // chosen from (ChooseByHeader): the records of one that keeps it worse
    // are let go at once, not held beside the others'.
    const auto kept = RecordsKept(tried);
    if (!search.split.empty() && kept < search.kept) continue;
    if (search.split.empty() || kept > search.kept) search.split.clear(), search.kept = kept;
    search.split.emplace_back(candidate, std::move(tried));
  }
}

// The separator is the one under which the records keep one width best
// (a quoted "1,500.00" or a decimal comma splits under ',' unevenly); a
// header's words only choose among the separators that keep it equally
// well.
void ChooseByHeader(LayoutSearch& search) {
  auto& split = search.split;  // those that keep it best (TrySeparators)
  std::size_t winner = split.size();  // in split: the records of the header found
  for (std::size_t i = 0; i < split.size(); ++i) {
    const auto at = search.headers.find(split[i].first);
    if (at != search.headers.end() && (search.separator == 0 || at->second.recognised > search.layout.recognised))
      search.layout = at->second, winner = i, search.separator = split[i].first;
  }
  // Taken from where they were kept, not copied: a long statement's
  // records are held once.
  if (winner < split.size()) search.records = std::move(split[winner].second);
}

// No separator gave a layout: the failure that tells the user what to
// name, most particular first.
[[noreturn]] void ThrowNoLayout(const LayoutSearch& search, const ImportRules& rules, const std::string& fileName,
                                const std::string& missing, const std::string& toEdit) {
  const auto& split = search.split;
  const bool wide = std::any_of(split.begin(), split.end(), [](const auto& t) { return TableStart(t.second).second > 1; });
  if (!search.firstError.empty() && !wide) throw CommandFailure(search.firstError);
  if (!rules.header)
    throw CommandFailure(fileName + ": no rows of several columns; check the separator in the rules");
  std::string named;
  for (const auto& [field, name] : rules.columns)
    if (name.number == 0) named += std::string(named.empty() ? "" : ", ") + "'column " + field + " " + name.header + "'";
  if (!named.empty())
    throw CommandFailure(fileName + ": no line of the first 40 is a header with the columns the rules name (" +
                         named + " in " + rules.fileName + ")");
  if (!missing.empty())
    throw CommandFailure(fileName + ": the " + missing + " column cannot be told from the header or the cells; "
                         "name it in a rules file ('column FIELD N' by number, with 'header no' where there is no header; see man "
                         "tallimon, IMPORT RULES).\n" + toEdit);
  throw CommandFailure(fileName +
                       ": no header with a date and an amount (or debit and credit) column was found, and the "
                       "columns are not plain from their cells; name them in a rules file with 'header no' and "
                       "'column date 1', 'column amount 2', 'column payee 3' by their numbers, or by their "
                       "headers (see man tallimon, IMPORT RULES)");
}

// The header's words are hints: its columns are checked against their
// cells, and what they lack (a balance, a payee) is told by them.
void CheckHeaderByCells(const CsvTable& records, const std::string& fileName, Layout& layout) {
  Layout checked = layout;
  if (!LayoutFromCells(records, layout.firstRow, checked))
    throw CommandFailure(fileName + ": the " + checked.missing + " column cannot be told from the header or "
                         "the cells; name it in a rules file ('column FIELD N' by number, with 'header no' where there is no "
                         "header; see man tallimon, IMPORT RULES).\n" +
                         ColumnsToEdit(records, layout.firstRow, checked));
  layout = checked;
}

}  // namespace

FoundLayout FindLayout(std::string_view body, int firstLine, const ImportRules& rules, const std::string& fileName) {
  LayoutSearch search;
  TrySeparators(body, firstLine, rules, fileName, search);
  if (rules.header && !search.split.empty()) ChooseByHeader(search);
  // No header that tells with any separator: the columns may be told by
  // their cells, under a header of words the lists do not hold or none.
  std::string missing, toEdit;
  if (search.separator == 0 && rules.header)
    search.separator = LayoutByCells(search.split, rules, search.records, search.layout, missing, toEdit);
  if (search.separator == 0) ThrowNoLayout(search, rules, fileName, missing, toEdit);
  const Layout& layout = search.layout;
  if (!rules.header && (!layout.columns.count("date") ||
                        !(layout.columns.count("amount") || layout.columns.count("debit") ||
                          layout.columns.count("credit"))))
    throw CommandFailure(rules.fileName + ": with 'header no' the rules name a date and an amount column");
  if (!search.layout.fromContents && rules.columns.empty()) CheckHeaderByCells(search.records, fileName, search.layout);
  return {std::move(search.records), std::move(search.layout), search.separator};
}

}  // namespace tallimon
