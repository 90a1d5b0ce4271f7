// Building blocks shared by the printed reports: where a report's lines go,
// a line with texts placed at columns, as a printer's tab stops place them,
// the first lines of every report heading, and the Esc key trap held on
// while a report prints from the menu.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "books/devices.h"
#include "books/ledger_state.h"

namespace tallimon {

struct Program;

// One printed report's run: the books it reads, the clock that dates its
// headings and the printer its lines go to. Each report is written once,
// over this, for both the printed reports menu (a printer that passes every
// line through the Esc key trap to the printer file) and the command line
// (a printer that writes to standard output).
struct ReportRun {
  const LedgerState& state;
  Clock& clock;
  Printer& printer;
  void Line(std::string_view text) const { printer.PrintLine(text); }
};

// Runs a report from the printed reports menu: the Esc key trap is armed
// for the report's life, every line is a step boundary of the trap, and the
// printer is let go when the report ends or is abandoned.
void PrintFromMenu(Program& program, const std::function<void(const ReportRun&)>& report);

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
void PrintCompanyHeading(const ReportRun& run);

// The heading's date line: "Date : " and today's date, the report's title
// from column 27 and the page text ("Page 1", "Page  2 ") from column 70.
std::string HeadingDateLine(const ReportRun& run, std::string_view title, std::string_view pageText);

// Arms the Esc key trap for the life of one printed report. It is switched
// off again when the report ends, and also when a printer fault or an Esc
// abort unwinds through the report, so the trap never outlives a report;
// the printer is let go at the same moment.
class EscTrapArmed {
 public:
  explicit EscTrapArmed(Program& program);
  ~EscTrapArmed();
  EscTrapArmed(const EscTrapArmed&) = delete;
  EscTrapArmed& operator=(const EscTrapArmed&) = delete;

 private:
  Program& program_;
};

}  // namespace tallimon
