// CSV records: the fields of a statement's text, each record with the line
// it starts on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallimon {

// One CSV record: its fields and the line it starts on.
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

// Splits UTF-8 text into records: fields between separators, a field in
// double quotes may hold separators, line ends and "" for a quote. Throws
// CommandFailure "FILE, line N: ..." for a quote that is never closed or
// text after a closing quote.
std::vector<CsvRecord> SplitCsv(std::string_view text, char separator, const std::string& fileName);

// A header cell (or a direction word) as the word lists hold it: ASCII,
// lower case, a bracketed part ("Amount (EUR)") and a trailing currency
// ("Débit euros") left out, every run of other signs one blank.
std::string HeaderWords(std::string_view cell);

}  // namespace tallimon
