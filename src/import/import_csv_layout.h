// A CSV statement's records and layout: the separator whose records keep
// one width, the header found by its words (or given by the rules), the
// columns it lacks told by their cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/import_csv.h"
#include "import/import_layout.h"
#include "import/import_rules.h"

namespace tallimon {

struct FoundLayout {
  CsvTable records;
  Layout layout;
  char separator = 0;
};

// The records of body (whose first line is firstLine) and their layout.
// Throws CommandFailure naming the file when no separator gives a layout:
// the role the cells cannot tell, with the columns to name in the rules.
FoundLayout FindLayout(std::string_view body, int firstLine, const ImportRules& rules, const std::string& fileName);

}  // namespace tallimon
