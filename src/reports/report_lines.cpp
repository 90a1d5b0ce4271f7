// Heading lines, the menu's run of a report and the Esc trap guard shared
// by the printed reports.
#include "reports/report_lines.h"

#include "shell/error_trap.h"
#include "shell/program.h"

namespace tallimon {

namespace {

// The printer as a report run from the menu sees it: each line is first a
// step boundary for the Esc key trap, then goes to the program's printer.
class TrappedPrinter : public Printer {
 public:
  explicit TrappedPrinter(Program& program) : program_(program) {}
  void PrintLine(std::string_view text) override { PrintReportLine(program_, text); }
  void EndReport() override { program_.printer.EndReport(); }

 private:
  Program& program_;
};

}  // namespace

void PrintFromMenu(Program& program, const std::function<void(const ReportRun&)>& report) {
  EscTrapArmed trap(program);
  TrappedPrinter printer(program);
  report(ReportRun{program.state, program.clock, printer});
}

LineBuilder& LineBuilder::At(int col, std::string_view text) {
  if (static_cast<int>(text_.size()) < col - 1) text_.resize(static_cast<std::size_t>(col - 1), ' ');
  text_ += text;
  return *this;
}

LineBuilder& LineBuilder::Add(std::string_view text) {
  text_ += text;
  return *this;
}

void PrintCompanyHeading(const ReportRun& run) {
  const LedgerState& state = run.state;
  run.Line(LineBuilder().At(27, state.CompanyName).Text());
  run.Line(LineBuilder().At(27, "FY Beginning - " + state.MonthNames(1) + " " + state.CurrentYear).Text());
  run.Line("");
}

std::string HeadingDateLine(const ReportRun& run, std::string_view title, std::string_view pageText) {
  return LineBuilder().Add("Date : " + run.clock.DateText()).At(27, title).At(70, pageText).Text();
}

EscTrapArmed::EscTrapArmed(Program& program) : program_(program) { program_.screen.SetEscTrap(true); }

EscTrapArmed::~EscTrapArmed() {
  program_.screen.SetEscTrap(false);
  // Each report opens the printer afresh, so the file is closed between
  // reports and can be sent to a real printer while the program runs.
  program_.printer.EndReport();
}

}  // namespace tallimon
