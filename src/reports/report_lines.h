// Building blocks shared by the printed reports: a line with texts placed
// at columns, as a printer's tab stops place them, and the first lines of
// every report heading.
#pragma once

#include <string>
#include <string_view>

#include "shell/program.h"

namespace tallimon {

class LineBuilder {
 public:
  // Pads with blanks up to the 1-based column, then appends the text. A
  // line already past the column gets the text appended directly.
  LineBuilder& At(int col, std::string_view text);
  LineBuilder& Add(std::string_view text);
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Prints the two lines every heading opens with (the company name from
// column 27, "FY Beginning - " with the year's first month and the year)
// and the empty line after them.
void PrintCompanyHeading(Program& program);

}  // namespace tallimon
