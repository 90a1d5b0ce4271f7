// The P/E month/YTD screen table. All three pages are drawn whenever a
// month is shown, so paging only switches the visible page.
#include "reports/screen_tables.h"

#include <array>

#include "console/amounts.h"
#include "console/menu_box.h"

namespace tallimon {

namespace {

constexpr int kAccountsPerPage = 20;
constexpr int kLastMonthColumn = 24;

MonthYtdSums SumMonth(const LedgerState& state, int monthColumn) {
  MonthYtdSums sums;
  for (int a = 1; a <= kPEAccounts; ++a) {
    const double current = state.PETotals(a, monthColumn);
    const double prior = state.PETotals(a, monthColumn - 1);
    if (a <= kPLAccounts) {
      sums.priorPL += prior;
      sums.currentPL += current;
    } else {
      sums.priorPayments += prior;
      sums.currentPayments += current;
    }
  }
  return sums;
}

void WriteBusyMark(TextScreen& screen) {
  screen.SetColour(23, 4);
  screen.PlaceCursor(2, 71);
  screen.Write("Wait ");
  screen.SetColour(7, 0);
}

// The visible page first, then the two behind it; page v ends active and
// visible with the busy mark gone.
void DrawAllPages(Program& program, int v, const std::array<int, 3>& firstAccounts, int monthColumn, bool busy) {
  TextScreen& screen = program.screen;
  const MonthYtdSums sums = SumMonth(program.state, monthColumn);
  screen.SetPages(v, v);
  DrawMonthYtdPage(program, firstAccounts[0], monthColumn, sums, busy);
  screen.SetPages((v + 1) % 3, v);
  DrawMonthYtdPage(program, firstAccounts[1], monthColumn, sums, false);
  screen.SetPages((v + 2) % 3, v);
  DrawMonthYtdPage(program, firstAccounts[2], monthColumn, sums, false);
  screen.SetPages(v, v);
  screen.PlaceCursor(2, 71);
  screen.Write("     ");
}

}  // namespace

void DrawMonthYtdPage(Program& program, int firstAccount, int monthColumn, const MonthYtdSums& sums, bool busy) {
  TextScreen& screen = program.screen;
  const LedgerState& state = program.state;
  // A figure too wide for its field runs on past the row's usual end; the
  // page is blanked first so no trace of another month's figures is left.
  screen.SetColour(7, 0);
  screen.ClearPage();
  screen.SetColour(10);
  screen.PlaceCursor(1, 1);
  screen.Write("##   Account             Current          Prior   Year-to-Date   Month");
  screen.SetColour(0, 7);
  screen.WriteLine(" " + state.MonthNames(monthColumn / 2) + " ");
  if (busy) {
    WriteBusyMark(screen);
    screen.PlaceCursor(2, 1);
  }

  for (int a = firstAccount; a < firstAccount + kAccountsPerPage; ++a) {
    const double current = state.PETotals(a, monthColumn);
    const double prior = state.PETotals(a, monthColumn - 1);
    screen.SetColour(a < kFirstPaymentAccount ? 15 : 12, 0);
    screen.Write(FormatWithMask("##.  \\            \\", {static_cast<double>(a), state.PETitles(a)}));
    screen.SetColour(7);
    screen.WriteLine(FormatWithMask("  ########.##    ########.##    ########.##", {current, prior, prior + current}));
  }

  screen.SetColour(1, 7);
  screen.PlaceCursor(22, 6);
  screen.Write(FormatWithMask("Total  1-48     ########.##    ########.##    ########.##",
                              {sums.currentPL, sums.priorPL, sums.currentPL + sums.priorPL}));
  screen.PlaceCursor(23, 6);
  screen.Write(FormatWithMask("Total 49-60     ########.##    ########.##    ########.##",
                              {sums.currentPayments, sums.priorPayments, sums.currentPayments + sums.priorPayments}));
  screen.PlaceCursor(24, 6);
  screen.Write(FormatWithMask(
      "Total  1-60     ########.##    ########.##    ########.##",
      {sums.currentPL + sums.currentPayments, sums.priorPL + sums.priorPayments,
       sums.currentPL + sums.currentPayments + sums.priorPL + sums.priorPayments}));
  screen.SetColour(7, 0);
}

void ShowMonthYtdTable(Program& program, int monthColumn) {
  TextScreen& screen = program.screen;
  screen.ClearPage();
  int mc = monthColumn;
  int v = 0;
  std::array<int, 3> firstAccounts{1, 21, 41};
  bool busy = false;

  for (;;) {
    DrawAllPages(program, v, firstAccounts, mc, busy);
    busy = false;

    bool redraw = false;
    while (!redraw) {
      std::string key = screen.WaitKey();
      // An extended key acts by its scan code, so the capital letters with
      // the same codes (H, I, K, M, P, Q) act as those keys.
      const int code = static_cast<unsigned char>(keys::IsExtended(key) ? key[1] : key[0]);
      switch (code) {
        case 13:
        case 27:
          ClearDisplayPages(screen, v);
          return;
        case 80:
        case 81:
          v = (v + 1) % 3;
          firstAccounts = {firstAccounts[1], firstAccounts[2], firstAccounts[0]};
          screen.SetPages(v, v);
          break;
        case 72:
        case 73:
          v = (v + 2) % 3;
          screen.SetPages(v, v);
          firstAccounts = {firstAccounts[2], firstAccounts[0], firstAccounts[1]};
          break;
        case 75:
        case 77:
          mc += code == 75 ? -2 : 2;
          if (mc < 1) mc = kLastMonthColumn;
          if (mc > kLastMonthColumn) mc = 2;
          busy = true;
          WriteBusyMark(screen);
          // The redraw runs before the next key is read; show the mark now.
          screen.Refresh();
          redraw = true;
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace tallimon
