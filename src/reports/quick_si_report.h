// The quick S/I report: a small form asks for up to four income accounts,
// then the working month's quick amounts are printed day by day.
#pragma once

#include <array>

#include "reports/report_lines.h"

namespace tallimon {

// The report's four columns, left to right: S/I account numbers 1..15, or
// 0 for a column left out (the other columns keep their places).
using QuickSIColumns = std::array<int, 4>;

// The one-page day table of the working month for those columns.
void WriteQuickSIReport(const ReportRun& run, const QuickSIColumns& accounts);

// The form, printing a report each time the four fields are filled in.
// Returns when the user leaves it (Esc, or Enter on an untouched blank
// first field). The caller clears the screen.
void PrintQuickSIReport(Program& program);

}  // namespace tallimon
