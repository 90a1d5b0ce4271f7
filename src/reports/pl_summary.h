// The monthly/quarterly/yearly P/L summary, on the screen and on paper.
#pragma once

#include "reports/report_lines.h"

namespace tallimon {

void ShowPLSummary(Program& program);
// The printed summary: one page.
void WritePLSummary(const ReportRun& run);
// The same from the printed reports menu.
void PrintPLSummary(Program& program);

}  // namespace tallimon
