// Heading lines and the Esc trap guard shared by the printed reports.
#include "reports/report_lines.h"

#include "shell/error_trap.h"

namespace tallimon {

LineBuilder& LineBuilder::At(int col, std::string_view text) {
  if (static_cast<int>(text_.size()) < col - 1) text_.resize(static_cast<std::size_t>(col - 1), ' ');
  text_ += text;
  return *this;
}

LineBuilder& LineBuilder::Add(std::string_view text) {
  text_ += text;
  return *this;
}

void PrintCompanyHeading(Program& program) {
  const LedgerState& state = program.state;
  PrintReportLine(program, LineBuilder().At(27, state.CompanyName).Text());
  PrintReportLine(program,
                  LineBuilder().At(27, "FY Beginning - " + state.MonthNames(1) + " " + state.CurrentYear).Text());
  PrintReportLine(program, "");
}

std::string HeadingDateLine(Program& program, std::string_view title, std::string_view pageText) {
  return LineBuilder().Add("Date : " + program.clock.DateText()).At(27, title).At(70, pageText).Text();
}

EscTrapArmed::EscTrapArmed(Program& program) : program_(program) { program_.screen.SetEscTrap(true); }

EscTrapArmed::~EscTrapArmed() {
  program_.screen.SetEscTrap(false);
  // Each report opens the printer afresh, so the file is closed between
  // reports and can be sent to a real printer while the program runs.
  program_.printer.EndReport();
}

}  // namespace tallimon
