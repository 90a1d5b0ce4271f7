// A CSV statement's layout: which column holds which field, found from
// the header's words (or the rules), or, without a header, from what the
// columns hold.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "import/import_csv.h"
#include "import/import_rules.h"

namespace tallimon {

struct Layout {
  int headerLine = 0;        // 0 without a header
  std::size_t firstRow = 0;  // index of the first data record
  std::map<std::string, int> columns;          // field -> 0-based column
  std::map<std::string, std::string> headers;  // field -> the header's text
  int recognised = 0;
  // A header word of a language that writes the day before the month
  // ("Buchungstag", "Libellé", "Bedrag"); empty when none.
  std::string dayFirstWord;
  bool fromContents = false;  // no header: the columns were told by their cells
  std::vector<std::string> notes;  // which column was taken for a role by its cells, and why
  std::string missing;             // the role the cells could not tell, when none could
  int balanceRuns = 0;             // see BalanceRuns: +1, -1, or 0 without a running balance
  bool newestFirst = false;
  bool balancePositive = false;  // most balances above 0
  std::string payeeElsewhere;    // the column the payees seem to stand in, when not the payee's
  bool cardWords = false;  // a header names a card ("Card", "Karte", "Carte", "Tarjeta")
};

// The layout that a header record gives, with the rules' own columns
// first; false when the record is no header (no date, or no amount nor
// debit or credit).
bool HeaderLayout(const CsvRecord& record, const ImportRules& rules, Layout& layout);

// Without a header: the columns plain from their cells, records[from..]
// each of one column of dates, one of amounts and text; false when the
// cells do not tell (no such column, or two that could be the amount).
bool ContentLayout(const CsvTable& records, std::size_t from, Layout& layout);

// The record's cell of the field, blanks and a spreadsheet's leading text
// mark "'" left out; empty when the layout has no such column.
std::string Cell(const CsvRecord& record, const Layout& layout, const char* field);
// ... as a view of the record's text; of a column by its number (none
// below 0).
std::string_view CellView(const CsvRecord& record, const Layout& layout, const char* field);
std::string_view CellView(const CsvRecord& record, int column);

// Direction words (as HeaderWords gives them): -1 money out, 1 money in, 0
// neither. The rules' words come first.
int DirectionOfWord(const std::string& words, const ImportRules& rules);

}  // namespace tallimon
