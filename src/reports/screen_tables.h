// The P/E month/year-to-date table on the screen: 60 accounts laid over the
// three display pages, 20 a page, paged with Up/Down and stepped from month
// to month with Left/Right.
#pragma once

#include "shell/program.h"

namespace tallimon {

// Prior and Current of the P/L accounts 1-48 and of the payments 49-60 for
// the month shown: plain sums, shown as every page's three total lines.
struct MonthYtdSums {
  double priorPL = 0;
  double currentPL = 0;
  double priorPayments = 0;
  double currentPayments = 0;
};

// Shows the table from the given month column (2 x the month's index) until
// Enter or Esc; leaves all three pages blank, page 0 active and visible.
void ShowMonthYtdTable(Program& program, int monthColumn);

// Draws accounts firstAccount..firstAccount+19 and the totals on the active
// page; busy puts the "Wait " mark at row 2, column 71.
void DrawMonthYtdPage(Program& program, int firstAccount, int monthColumn, const MonthYtdSums& sums, bool busy);

}  // namespace tallimon
