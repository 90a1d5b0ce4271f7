// The P/L summary: income (S/I 1-15), expenses (P/E 1-48) and profit/loss
// by quarter with the full year, then each month beside its year to date.
// Both forms read the figures of the month-end totals run.
#include "reports/pl_summary.h"

#include <string>
#include <vector>

#include "console/amounts.h"
#include "reports/page_writer.h"
#include "reports/report_lines.h"
#include "shell/program.h"

namespace tallimon {
namespace {

// The year is added up from the four quarters on each call, not stored. Rows are 1 income, 2
// expenses and 3 profit/loss, in the order of the I, E and P labels.
double FullYear(const LedgerState& state, int row) {
  return SnapToZero(state.PLByQuarter(row, 1) + state.PLByQuarter(row, 2) + state.PLByQuarter(row, 3) +
                    state.PLByQuarter(row, 4));
}

std::vector<MaskValue> QuarterFigures(const LedgerState& state, int row) {
  return {state.PLByQuarter(row, 1), state.PLByQuarter(row, 2), state.PLByQuarter(row, 3), state.PLByQuarter(row, 4)};
}

// The quarter's months, each beside its year to date: columns 6g-5..6g.
std::vector<MaskValue> MonthFigures(const LedgerState& state, int row, int quarter) {
  // Month m sits in column 2m-1 and its year to date in column 2m. Quarter 2 gives columns 7 to
  // 12, which are months 4, 5 and 6 with their running totals.
  std::vector<MaskValue> figures;
  for (int column = 6 * quarter - 5; column <= 6 * quarter; ++column)
    figures.emplace_back(state.PLByMonth(row, column));
  return figures;
}

std::vector<MaskValue> QuarterMonthNames(const LedgerState& state, int quarter) {
  // Quarter 2 gives names 4, 5 and 6, matching the columns MonthFigures reads.
  return {state.MonthNames(3 * quarter - 2), state.MonthNames(3 * quarter - 1), state.MonthNames(3 * quarter)};
}

}  // namespace

void ShowPLSummary(Program& program) {
  static const char* const kLabels[] = {"I  ", "E  ", "P  "};
  TextScreen& screen = program.screen;
  const LedgerState& state = program.state;
  screen.SetColour(7, 0);
  screen.ClearPage();
  screen.ShowCursor(false);
  screen.SetColour(14);
  screen.PlaceCursor(1, 20);
  screen.Write("Monthly/Qtrly/Year Profit/Loss Summary");
  screen.SetColour(10);
  screen.PlaceCursor(2, 1);
  screen.Write("       1st Qtr     2nd Qtr     3rd Qtr     4th Qtr              Full Year");
  for (int row = 1; row <= 3; ++row) {
    screen.PlaceCursor(row + 2, 1);
    screen.SetColour(10);
    screen.Write(kLabels[row - 1]);
    screen.SetColour(7);
    // The mask holds one 12-cell field and serves all four quarters in turn.
    screen.Write(FormatWithMask("########.## ", QuarterFigures(state, row)));
    screen.PlaceCursor(row + 2, 64);
    screen.SetColour(1, 7);
    screen.Write(FormatWithMask("########.##", {FullYear(state, row)}));
    screen.SetColour(7, 0);
  }
  for (int quarter = 1; quarter <= 4; ++quarter) {
    // The blocks start at rows 7, 11, 15 and 19, each with a row of names and three of figures, so
    // the last one ends on row 22.
    const int top = 7 + 4 * (quarter - 1);
    screen.PlaceCursor(top, 1);
    screen.SetColour(10);
    screen.Write(FormatWithMask("           \\ \\         ytd         \\ \\         ytd         \\ \\         ytd",
                                QuarterMonthNames(state, quarter)));
    for (int row = 1; row <= 3; ++row) {
      screen.PlaceCursor(top + row, 1);
      screen.SetColour(10);
      screen.Write(kLabels[row - 1]);
      screen.SetColour(7);
      // Six fields of 12 cells after the 3-cell label end at column 75.
      screen.Write(FormatWithMask("########.## ", MonthFigures(state, row, quarter)));
    }
  }
  screen.SetColour(7, 0);
  // Any key leaves the summary; the cursor hidden at the start is turned on again afterwards.
  screen.WaitKey();
  screen.ShowCursor(true);
}

void WritePLSummary(const ReportRun& run) {
  static const char* const kLabels[] = {"I ", "E ", "P "};
  const LedgerState& state = run.state;
  // One page, whatever the books hold.
  const PageWriter page(run, 0, [&](int) {
    // Runs once, while the writer is being built. The lines below go straight to run and no page
    // check is made, so the starting count of 0 has no effect.
    PrintCompanyHeading(run);
    run.Line(HeadingDateLine(run, "Month/Qtr/YTD P/L Summary Report", "Page 1"));
  });
  run.Line("");
  run.Line("");
  run.Line("       1st Qtr      2nd Qtr      3rd Qtr      4th Qtr                 Full Year");
  const std::string dashes(12, '-');
  // The dashes follow the figure rows: a 2-character label, then 12-character amounts one space
  // apart, starting at columns 3, 16, 29 and 42. The 14 spaces bring the year's rule to column 68,
  // where the year's amount begins.
  run.Line(LineBuilder()
               .At(3, dashes + " " + dashes + " " + dashes + " " + dashes)
               .Add(std::string(14, ' '))
               .Add(dashes)
               .Text());
  for (int row = 1; row <= 3; ++row)
    run.Line(std::string(kLabels[row - 1]) + FormatWithMask("########,.## ", QuarterFigures(state, row)) +
             FormatWithMask("             ########,.##", {FullYear(state, row)}));
  for (int quarter = 1; quarter <= 4; ++quarter) {
    run.Line("");
    run.Line("");
    run.Line(FormatWithMask("           \\ \\          ytd          \\ \\          ytd          \\ \\          ytd",
                            QuarterMonthNames(state, quarter)));
    LineBuilder rule;
    rule.At(3, "");
    // Five rules with a gap after each and a sixth without, one for each month or year-to-date
    // figure.
    for (int i = 0; i < 5; ++i) rule.Add(dashes + " ");
    run.Line(rule.Add(dashes).Text());
    // Each row is 80 characters long: the 2-character label and six 13-character fields.
    for (int row = 1; row <= 3; ++row)
      run.Line(std::string(kLabels[row - 1]) + FormatWithMask(" ########,.##", MonthFigures(state, row, quarter)));
  }
  page.End();
}

void PrintPLSummary(Program& program) { PrintFromMenu(program, WritePLSummary); }

}  // namespace tallimon
