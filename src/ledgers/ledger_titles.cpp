// The titles screens of the P/E and detailed S/I menus. The detailed
// totals may be too wide for their mask and run on to the right; the cells
// they may take, short of the total box at column 60, are blanked after
// each figure so a narrower one leaves none of the wider one's digits.
#include "ledgers/ledger_titles.h"

#include "console/amounts.h"
#include "console/menu_box.h"

namespace tallimon {

namespace {

constexpr int kLastFigureCol = 59;  // the total box starts at column 60

}  // namespace

void DrawPETitlesScreen(Program& program) {
  TextScreen& screen = program.screen;
  const LedgerState& state = program.state;
  screen.SetColour(14, 0);
  screen.PlaceCursor(1, 25, false);
  screen.WriteLine("Purchase/Expense Account Titles");
  for (int i = 1; i <= 15; ++i) {
    for (int group = 0; group < 4; ++group) {
      const int account = i + 15 * group;
      screen.SetColour(15);
      screen.Write(FormatWithMask(" ##. ", {static_cast<double>(account)}));
      // Accounts 49..60 stay out of the profit/loss figures.
      screen.SetColour(account > kPLAccounts ? 12 : 10);
      if (group < 3) {
        screen.Write(FormatWithMask("\\             \\", {state.PETitles(account)}));
      } else {
        screen.WriteLine(FormatWithMask("\\            \\", {state.PETitles(account)}));
      }
    }
  }
  screen.SetColour(7, 0);
}

void DrawSITitleLine(Program& program, int account, double figure) {
  TextScreen& screen = program.screen;
  screen.PlaceCursor(account + 1, 20);
  screen.SetColour(15);
  screen.Write(FormatWithMask(" ##. ", {static_cast<double>(account)}));
  screen.SetColour(10);
  screen.Write(FormatWithMask("\\             \\", {program.state.SITitles(account)}));
  screen.SetColour(0, 7);
  WriteFigure(screen, FormatWithMask("  ########.##", {figure}), 40, kLastFigureCol);
}

double DrawDetailedTitlesScreen(Program& program) {
  TextScreen& screen = program.screen;
  const LedgerState& state = program.state;
  screen.SetColour(14, 0);
  screen.PlaceCursor(1, 1, false);
  screen.WriteLine("Detailed Sales/Income - Titles        Detailed Totals");
  double sum = 0;
  for (int i = 1; i <= kSIAccounts; ++i) {
    DrawSITitleLine(program, i, state.DetailedMonthTotals(i));
    sum += state.DetailedMonthTotals(i);
  }
  screen.SetColour(15, 1);
  screen.PlaceCursor(5, 60);
  screen.Write("     Total     ");
  screen.PlaceCursor(6, 60);
  screen.Write("Detailed Income");
  ShowDetailedSum(screen, sum);
  return sum;
}

void ShowDetailedAccount(Program& program, int account) {
  if (account < 1 || account > kSIAccounts) return;
  TextScreen& screen = program.screen;
  screen.PlaceCursor(account + 1, 42);
  screen.SetColour(0, 7);
  WriteFigure(screen, FormatWithMask("########.##", {program.state.DetailedMonthTotals(account)}), 42,
              kLastFigureCol);
}

void ShowDetailedSum(TextScreen& screen, double sum) {
  screen.PlaceCursor(7, 60);
  screen.SetColour(1, 15);
  WriteFigure(screen, FormatWithMask("    ########.##", {sum}), 60, kScreenCols);
  screen.PlaceCursor(8, 1);
}

}  // namespace tallimon
