// The order of day and month in a statement: given by the rules, proved
// by the rows, or settled by the statement's own words; never a guess
// that goes into the books.
#pragma once

#include <string>
#include <vector>

#include "import/import_csv.h"
#include "import/import_rules.h"

namespace tallimon {

struct DateSettlement {
  DateOrder order = DateOrder::YMD;
  std::string settledBy;  // what settled a day-first or month-first order; empty for YMD
  std::string refusal;    // not settled: the sentence that names the rule
};

// The order of the rows' date cells. Without a day above 12 in them, in
// this order: a date in the preamble or the footer (around) whose parts
// tell, dates written with dots, a header word of a language that writes
// the day first, a decimal comma; with none, the order stays month first
// for slashes and refusal says so. Throws CommandFailure when the rows
// hold both a first and a second part above 12.
DateSettlement SettleDateOrder(const std::vector<std::string_view>& dateCells, const CsvRows& around,
                               const std::string& dayFirstWord, bool decimalComma, const ImportRules& rules,
                               const std::string& fileName);

}  // namespace tallimon
