// The Quick Sales/Income menu: the 15 S/I accounts with their quick totals
// for the working month, and the actions that enter, delete and move the
// one amount each day holds per account.
//
// Every change goes through PostQuickAmount, so QuickMonthTotals(a) stays
// the sum of the account's 31 days and SITotals(a, MonthColumn) moves by
// the same amount (keeping the split into detailed and quick parts).
// Each accepted form is saved with the month's file and the summary before
// the next key is read.
#include "quicksi/quick_si_menu.h"

#include <cmath>
#include <string>

#include "console/amounts.h"
#include "console/field_editors.h"
#include "console/menu_loop.h"
#include "ledgers/ledger_titles.h"
#include "console/menu_box.h"
#include "month/titles_editor.h"
#include "month/working_month.h"
#include "quicksi/daily_comments.h"
#include "quicksi/quick_forms.h"
#include "quicksi/si_browser.h"

namespace tallimon {

namespace {

const MenuLayout kQuickMenuLayout{19, 5, 30, 4, 2};

enum Choice {
  kLeaveByKey = 0,
  kSelectMonth = 1,
  kEnterAmounts = 2,
  kDeleteAmounts = 3,
  kMoveAmounts = 4,
  kComments = 5,
  kDisplay = 6,
  kLeaveByLine = 7,
  kEditTitles = 8,
};

// Adds x (negative to take off) to one day's amount and carries it into the
// account's quick month total and its S/I total for the working month.
void PostQuickAmount(LedgerState& state, int day, int account, double x) {
  state.QuickAmounts(day, account) = SnapToZero(state.QuickAmounts(day, account) + x);
  state.QuickMonthTotals(account) = SnapToZero(state.QuickMonthTotals(account) + x);
  state.SITotals(account, state.MonthColumn) = SnapToZero(state.SITotals(account, state.MonthColumn) + x);
}

int Sign(double value) { return (value > 0) - (value < 0); }

// Whole cents: the held amount is a sum of two-decimal amounts and may carry
// binary residue, so 0.70 - 0.40 must still hold the 0.30 it shows.
long long Cents(double value) { return std::llround(std::fabs(value) * 100.0); }

// Whether x can be taken off a day holding q: not more than it holds and
// not of the other sign (0 counting as a sign of its own).
bool DayHolds(double q, double x) { return Sign(x) == Sign(q) && Cents(x) <= Cents(q); }

void RefuseTakeOff(Program& program, int day, int account, double held) {
  TextScreen& screen = program.screen;
  screen.Beep();
  screen.PlaceCursor(22, 18, false);
  screen.SetColour(12);
  screen.WriteLine(FormatWithMask("QUICK S/I Acct ## on day ## has only $######.##",
                                  {static_cast<double>(account), static_cast<double>(day), held}));
  screen.Pause(3);
  screen.SetColour(7, 0);
  screen.PlaceCursor(22, 18);
  screen.Write(std::string(50, ' '));
  screen.PlaceCursor(23, 18);
  screen.Write(std::string(50, ' '));
}

// The account's total at column 42; the cells up to column 59 (short of
// the "Total" panel) are its overflow room.
void ShowAccountTotal(Program& program, int account) {
  TextScreen& screen = program.screen;
  screen.PlaceCursor(account + 1, 42);
  screen.SetColour(0, 7);
  WriteFigure(screen, FormatWithMask("########.##", {program.state.QuickMonthTotals(account)}), 42, 59);
}

// The grand total at row 7, column 60, its overflow room up to column 80;
// the line ends there.
void ShowGrandTotal(Program& program, double grandTotal) {
  TextScreen& screen = program.screen;
  screen.PlaceCursor(7, 60);
  screen.SetColour(1, 15);
  WriteFigure(screen, FormatWithMask(" ########.##", {grandTotal}), 60, 80);
  screen.PlaceCursor(8, 1);
}

struct QuickForm {
  int day = 0;
  int account = 0;
  double amount = 0;
};

// One entry form at (19, col); false when it was abandoned.
bool ReadQuickForm(Program& program, int col, QuickForm& form) {
  std::string day(2, ' ');
  std::string account(2, ' ');
  std::string amount(9, ' ');
  int status = 0;
  QuickEntryForm(program, 19, col, day, account, amount, status);
  if (status == -1) return false;
  form.day = static_cast<int>(NumericValue(day));
  form.account = static_cast<int>(NumericValue(account));
  form.amount = NumericValue(amount);
  return true;
}

// Enter (deleting false) or Delete amounts, one form after another until a
// form is abandoned.
void BookAmounts(Program& program, double& grandTotal, bool deleting) {
  LedgerState& state = program.state;
  ShowActionHeading(program.screen, deleting ? "Deleting Quick S/I" : "Entering Quick S/I");
  for (;;) {
    ShowQuickFormLabels(program, 19, 25);
    QuickForm form;
    if (!ReadQuickForm(program, 34, form)) return;
    double change = form.amount;
    if (deleting) {
      const double held = state.QuickAmounts(form.day, form.account);
      if (!DayHolds(held, form.amount)) {
        RefuseTakeOff(program, form.day, form.account, held);
        continue;
      }
      change = -form.amount;
    }
    PostQuickAmount(state, form.day, form.account, change);
    grandTotal = SnapToZero(grandTotal + change);
    ShowAccountTotal(program, form.account);
    ShowGrandTotal(program, grandTotal);
    SaveWorkingMonth(program, "Quick S/I amounts");
  }
}

void MoveAmounts(Program& program) {
  LedgerState& state = program.state;
  TextScreen& screen = program.screen;
  ShowActionHeading(program.screen, "Moving Quick S/I");
  for (;;) {
    screen.PlaceCursor(19, 16);
    screen.Write("From : ");
    ShowQuickFormLabels(program, 19, 24);
    screen.PlaceCursor(19, 45);
    screen.Write("To : ");
    screen.PlaceCursor(19, 50);
    screen.WriteLine("Date    [  ]");
    screen.PlaceCursor(20, 50);
    screen.WriteLine("Acct #  [  ]");

    QuickForm from;
    if (!ReadQuickForm(program, 33, from)) return;
    const double held = state.QuickAmounts(from.day, from.account);
    if (!DayHolds(held, from.amount)) {
      RefuseTakeOff(program, from.day, from.account, held);
      continue;
    }

    std::string day(2, ' ');
    std::string account(2, ' ');
    int status = 0;
    QuickTargetForm(program, 19, 59, day, account, status);
    if (status == -1) return;
    const int toDay = static_cast<int>(NumericValue(day));
    const int toAccount = static_cast<int>(NumericValue(account));

    // A move onto the same day and account is no change; taking the amount
    // off and adding it back could leave a rounding trace.
    if (toDay != from.day || toAccount != from.account) {
      PostQuickAmount(state, from.day, from.account, -from.amount);
      PostQuickAmount(state, toDay, toAccount, from.amount);
    }
    ShowAccountTotal(program, from.account);
    ShowAccountTotal(program, toAccount);
    SaveWorkingMonth(program, "Quick S/I move");
  }
}

// Draws the titles, totals and the menu box; returns the grand total.
double DrawQuickScreen(Program& program, int lastChoice) {
  LedgerState& state = program.state;
  TextScreen& screen = program.screen;
  screen.SetColour(14, 0);
  screen.PlaceCursor(1, 1, false);
  screen.WriteLine("Quick Sales/Income  -   Titles         Quick Totals");

  double grandTotal = 0;
  for (int i = 1; i <= kSIAccounts; ++i) {
    DrawSITitleLine(program, i, state.QuickMonthTotals(i));
    grandTotal = SnapToZero(grandTotal + state.QuickMonthTotals(i));
  }

  screen.SetColour(15, 1);
  screen.PlaceCursor(5, 60);
  screen.Write("   Total    ");
  screen.PlaceCursor(6, 60);
  screen.Write("Quick Income");
  ShowGrandTotal(program, grandTotal);

  // The screen was cleared since the box was last drawn after these.
  RestoreMenuBox(screen,
                 lastChoice == kLeaveByKey || lastChoice == kSelectMonth || lastChoice == kComments ||
                     lastChoice == kDisplay,
                 lastChoice == kEditTitles);

  DrawMenuBoxHeader(screen, "Quick Sales/Income Menu", state.WorkingMonth);
  return grandTotal;
}

}  // namespace

void QuickSIMenu(Program& program) {
  TextScreen& screen = program.screen;
  MenuMemory memory;
  double grandTotal = 0;
  auto then = [](auto action) {
    return [action] {
      action();
      return MenuNext::kDrawAgain;
    };
  };
  Menu menu;
  menu.layout = kQuickMenuLayout;
  menu.returnLine = kLeaveByLine;
  menu.recalls = RecallUnless({kLeaveByKey, kSelectMonth});
  menu.drawAround = [&](int lastChoice) { grandTotal = DrawQuickScreen(program, lastChoice); };
  menu.items = {
      {1, 1, "1. Select a New Working Month", then([&] { SelectWorkingMonth(program); })},
      {2, 1, "2. Enter Quick Sales/Income", then([&] { BookAmounts(program, grandTotal, false); })},
      {3, 1, "3. Delete Quick Sales/Income", then([&] { BookAmounts(program, grandTotal, true); })},
      {4, 1, "4. Move Quick Sales/Income", then([&] { MoveAmounts(program); })},
      {1, 2, "5. Enter Daily Comment",
       then([&] {
         EditDailyComments(program);
         screen.SetColour(7, 0);
         screen.ClearPage();
       })},
      {2, 2, "6. Display Quick Sales/Income", then([&] { BrowseSIPages(program, 1, kSIAccounts); })},
      {3, 2, "R. Return to Main Menu", nullptr},
      {4, 2, "8. Edit Account Titles",
       then([&] {
         ShowActionHeading(screen, "Edit S/I Account Titles");
         EditSITitles(program);
       })},
  };
  screen.SetColour(7, 0);
  screen.ClearPage();
  RunMenu(screen, menu, memory);
}

}  // namespace tallimon
