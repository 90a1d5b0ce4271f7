// The quick S/I account page and the S/I month/YTD page.
#include "quicksi/si_pages.h"

#include <string>

#include "console/amounts.h"

namespace tallimon {

// Paints two fixed screen layouts from the ledger: one account's 31 daily amounts, and the
// current, prior and year-to-date totals of the S/I accounts. Each routine resets the colour and
// clears the page first, then places its rows by absolute coordinates while adding up its own
// total, and ends with colour 7 on 0. The ledger is read through a const reference, so nothing is
// stored back. The page drawn on is whichever one the caller made active.
void DrawQuickAccountPage(Program& program, int account) {
  const LedgerState& state = program.state;
  TextScreen& screen = program.screen;
  screen.SetColour(7, 0);
  screen.ClearPage();
  screen.SetColour(14);
  screen.PlaceCursor(1, 20, false);
  screen.Write("Quick S/I   Account #" + PlainNumber(account) + " " + state.SITitles(account));
  screen.PlaceCursor(1, 63);
  screen.SetColour(0, 7);
  screen.WriteLine(" " + state.WorkingMonth + " ");

  screen.SetColour(10, 0);
  screen.PlaceCursor(2, 10);
  screen.WriteLine("Day  Comment         Amount    Day  Comment         Amount");

  const char* const dayMask = "  \\        \\ ########.## ";
  double total = 0;
  // Days 1-15 fill the left half and 16-30 the right, both on rows 3-17: i = 4 puts day 4 and day
  // 19 on row 6. Day 31 has no partner, so it is drawn after the loop on row 18.
  for (int i = 1; i <= 15; ++i) {
    const int late = i + 15;
    screen.PlaceCursor(i + 2, 10);
    screen.SetColour(15);
    screen.Write(FormatWithMask(" ##", {static_cast<double>(i)}));
    screen.SetColour(7);
    screen.Write(FormatWithMask(dayMask, {state.DailyComments(i), state.QuickAmounts(i, account)}));
    screen.PlaceCursor(i + 2, 41);
    screen.SetColour(15);
    screen.Write(FormatWithMask(" ##", {static_cast<double>(late)}));
    screen.SetColour(7);
    screen.WriteLine(FormatWithMask(dayMask, {state.DailyComments(late), state.QuickAmounts(late, account)}));
    total = SnapToZero(total + state.QuickAmounts(i, account) + state.QuickAmounts(late, account));
  }
  screen.PlaceCursor(18, 41);
  screen.SetColour(15);
  screen.Write(" 31");
  screen.SetColour(7);
  // The mask ends in a third field with no value: printing stops there.
  screen.WriteLine(FormatWithMask("  \\        \\ ########.## ##", {state.DailyComments(31), state.QuickAmounts(31, account)}));

  screen.PlaceCursor(21, 44);
  screen.SetColour(1, 7);
  // The loop total covers days 1-30 only, so day 31 has to be added here.
  screen.WriteLine(FormatWithMask("Total        ########.##", {SnapToZero(total + state.QuickAmounts(31, account))}));
  screen.SetColour(7, 0);
}

// monthColumn must be even, because k / 2 picks the name and k - 1 the prior column. For
// monthColumn 6 that is MonthNames(3), with current figures from SITotals column 6 and prior ones
// from column 5.
void DrawSIMonthYtdPage(Program& program, int monthColumn) {
  const LedgerState& state = program.state;
  TextScreen& screen = program.screen;
  const int k = monthColumn;
  screen.SetColour(7, 0);
  screen.ClearPage();
  screen.SetColour(14);
  screen.PlaceCursor(1, 26);
  screen.Write("Month/Year-to-Date Sales/Income        ");
  screen.SetColour(0, 7);
  screen.WriteLine(" " + state.MonthNames(k / 2) + " ");

  screen.SetColour(10, 0);
  screen.PlaceCursor(2, 10, false);
  screen.WriteLine("##  Account              Current        Prior          YTD     ");

  double prior = 0;
  double current = 0;
  for (int i = 1; i <= kSIAccounts; ++i) {
    const double monthTotal = state.SITotals(i, k);
    const double before = state.SITotals(i, k - 1);
    screen.PlaceCursor(i + 2, 10);
    screen.SetColour(15, 0);
    screen.Write(FormatWithMask("##. ", {static_cast<double>(i)}));
    screen.Write(FormatWithMask("\\            \\   ", {state.SITitles(i)}));
    screen.SetColour(7, 0);
    screen.WriteLine(FormatWithMask("########.##  ########.##  ########.##  ",
                                    {monthTotal, before, SnapToZero(monthTotal + before)}));
    prior = SnapToZero(prior + before);
    current = SnapToZero(current + monthTotal);
  }
  screen.PlaceCursor(18, 14);
  screen.SetColour(1, 7);
  screen.WriteLine(FormatWithMask("Total            ########.##  ########.##  ########.##",
                                  {current, prior, SnapToZero(prior + current)}));
  screen.SetColour(7, 0);
}

}  // namespace tallimon
