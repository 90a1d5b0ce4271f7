// The three month/year-to-date reports of the printed reports menu: for
// each account the working month ("Current"), the year to date before it
// ("Prior") and the two added ("YTD"). Each report reads the working month
// and the month-end totals from the books.
#pragma once

#include <string_view>

#include "reports/report_lines.h"

namespace tallimon {

// The seven heading lines of a month/YTD page; the title is followed by
// the working month. The page then holds 7 lines.
void PageHeading(const ReportRun& run, std::string_view title, int page);

void WritePEMonthYtdReport(const ReportRun& run);
void WriteSIMonthYtdReport(const ReportRun& run);
void WritePLMonthYtdReport(const ReportRun& run);

// The same from the printed reports menu (the Esc key trap armed).
void PrintPEMonthYtdReport(Program& program);
void PrintSIMonthYtdReport(Program& program);
void PrintPLMonthYtdReport(Program& program);

}  // namespace tallimon
