// The two read-only S/I screens the browser pages through. Each clears the
// active page and draws on it alone; the browser chooses the page.
#pragma once

#include "shell/program.h"

namespace tallimon {

// One S/I account's quick amounts for the 31 days of the working month,
// with the daily comments beside them and the month's total.
void DrawQuickAccountPage(Program& program, int account);

// Current, prior and year-to-date S/I totals of all 15 accounts for the
// month whose SITotals column is monthColumn (2 x its index in MonthNames).
void DrawSIMonthYtdPage(Program& program, int monthColumn);

}  // namespace tallimon
