// Making a statement's cells plain: an amount cell in cents, a date cell
// as a calendar day, and the decimal mark and date order guessed from the
// cells of a whole column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/import_rules.h"
#include "import/import_statement.h"

namespace tallimon {

// An amount cell in cents, with the decimal mark given; false when the
// cell is no amount. Takes thousands separators (",", ".", blanks, "'"),
// a currency sign or code, a sign before or after, parentheses for minus.
bool ParseAmountCell(std::string_view cell, char decimal, long long& cents);

// A date cell in the order given (YMD also without separators); false
// when it is no date. A time after the date is ignored.
bool ParseDateCell(std::string_view cell, DateOrder order, StatementDate& date);

// True when the cell is written as a date of some order (its parts not
// checked against a calendar): what tells a transaction from a footer.
bool LooksLikeDate(std::string_view cell);

// The decimal mark the amount cells use: a mark followed by one or two
// digits at a cell's end is the decimal mark; one followed by three is a
// thousands separator only when it occurs twice or the other mark follows.
char GuessDecimal(const std::vector<std::string_view>& cells);
// ... told cell by cell, for cells that are not gathered in a list.
class DecimalGuess {
 public:
  void Add(std::string_view cell);
  char Mark() const { return commas_ > points_ ? ',' : '.'; }

 private:
  int points_ = 0;
  int commas_ = 0;
};
char GuessDecimal(const std::vector<std::string>& cells);

// The order the date cells are written in: ISO when they start with the
// year; else a first part above 12 tells DMY and a second above 12 MDY
// (mixed when both occur); with neither, guessed is set and dots or a
// decimal comma mean DMY, slashes MDY.
DateOrder GuessDates(const std::vector<std::string_view>& cells, char decimal, bool& guessed, bool& mixed);

// "DD.MM.YYYY or DD/MM/YYYY (day first)" and the like.
const char* OrderText(DateOrder order);

}  // namespace tallimon
