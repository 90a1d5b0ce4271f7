// The three month/year-to-date reports of the printed reports menu: for
// each account the working month ("Current"), the year to date before it
// ("Prior") and the two added ("YTD").
#pragma once

#include <string_view>

#include "shell/program.h"

namespace tallimon {

// The seven heading lines of a month/YTD page; the title is followed by
// the working month. The page then holds 7 lines.
void PageHeading(Program& program, std::string_view title, int page);

void PrintPEMonthYtdReport(Program& program);
void PrintSIMonthYtdReport(Program& program);
void PrintPLMonthYtdReport(Program& program);

}  // namespace tallimon
