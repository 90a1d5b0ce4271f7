// Start-up, the main menu and quitting.
#include "shell/main_menu.h"

#include <functional>
#include <string>
#include <string_view>

#include "console/menu_loop.h"
#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "month/new_year_setup.h"
#include "ledgers/entry_menus.h"
#include "books/month_end_totals.h"
#include "month/working_month.h"
#include "quicksi/quick_si_menu.h"
#include "reports/reports_menus.h"
#include "shell/error_trap.h"
#include "books/version.h"

namespace tallimon {
namespace {

constexpr MenuLayout kMainLayout{6, 15, 40, 8, 1};

// Every page cleared in turn while page 0 stays on show; page 0 is then
// active and visible.
void ClearAllPages(Program& program, int first, int second, int third) {
  TextScreen& screen = program.screen;
  for (int page : {first, second, third}) {
    screen.SetPages(page, 0);
    screen.ClearPage();
  }
  screen.SetPages(0, 0);
}

void ShowSplash(TextScreen& screen) {
  screen.ClearPage();
  DrawBox(screen, 2, 5, 70, 23);
  screen.SetColour(3);
  screen.ShowCursor(false);
  for (int row = 3; row <= 23; ++row) {
    screen.PlaceCursor(row, 6);
    screen.Write(std::string(68, '\xB1'));
  }
  ClearBox(screen, 4, 10, 60, 19);
  DrawBox(screen, 4, 10, 60, 19);
  screen.SetColour(15);
  screen.PlaceCursor(7, 30);
  screen.Write("The");
  screen.PlaceCursor(8, 30);
  screen.Write("Tallimon");
  screen.PlaceCursor(9, 30);
  screen.Write(kVersion);
  screen.SetColour(14);
  screen.PlaceCursor(12, 24);
  screen.Write("An Easy Accounting System");
  screen.PlaceCursor(13, 27);
  screen.Write("For Small Businesses");
  screen.SetColour(7);
}

void DrawTitleRows(Program& program) {
  TextScreen& screen = program.screen;
  const LedgerState& state = program.state;
  screen.PlaceCursor(1, 15);
  screen.SetColour(1, 7);
  screen.WriteLine(std::string("       The Tallimon     Ver: ") + kVersion + "             ");
  screen.SetColour(7, 0);
  screen.PlaceCursor(2, 15);
  screen.Write("Company Name: ");
  // The name and year come from a file and may be longer than the set-up
  // writes them: the name is cut to its 20 cells (29..48) and the year to
  // the end of the row, so neither runs into the next field or row.
  screen.SetColour(15);
  screen.Write(std::string_view(state.CompanyName).substr(0, kCompanyWidth));
  screen.PlaceCursor(2, 49);
  screen.SetColour(7);
  screen.Write(" Starting: ");
  screen.SetColour(15);
  const std::string starting = state.MonthNames(1) + ", " + state.CurrentYear;
  screen.WriteLine(std::string_view(starting).substr(0, kScreenCols - 60 + 1));
  screen.SetColour(14);
  screen.PlaceCursor(3, 15);
  screen.WriteLine("Main Menu ");
  screen.SetColour(7);
  screen.PlaceCursor(3, 49);
  screen.Write(" Working Month:");
  screen.SetColour(0, 7);
  screen.WriteLine(" " + state.WorkingMonth + " ");
  screen.SetColour(7, 0);
}

void PleaseSelectWorkingMonth(TextScreen& screen) {
  screen.Beep();
  DrawBox(screen, 20, 20, 40, 4);
  screen.ShowCursor(false);
  screen.SetColour(7, 0);
  screen.PlaceCursor(21, 25);
  screen.Write("Please select working month");
  screen.PlaceCursor(22, 25);
  screen.Write("Hit any key to continue");
  screen.WaitKey();
  ClearBox(screen, 20, 20, 40, 4);
}

void Quit(Program& program) {
  program.screen.SetColour(7, 0);
  SaveWorkingMonth(program, "Quit");
  ClearAllPages(program, 0, 1, 2);
}

// Opens an entry or reports menu; a failure inside it reopens it.
void OpenMenu(Program& program, void (*menu)(Program&)) {
  RunMenuFromMain(program, [&] { menu(program); });
}

void OpenReportsMenu(Program& program, void (*menu)(Program&)) {
  TextScreen& screen = program.screen;
  screen.PlaceCursor(22, 60, false);
  screen.SetColour(23);
  screen.Write("Creating Reports...");
  screen.SetColour(7);
  screen.Refresh();
  MonthEndTotals(program.state);
  OpenMenu(program, menu);
}

// Lines 2 to 6 need a working month; without one they say so and the menu
// is drawn again.
MenuNext WithWorkingMonth(Program& program, const std::function<void()>& open) {
  if (!program.state.HasWorkingMonth()) {
    PleaseSelectWorkingMonth(program.screen);
    return MenuNext::kDrawAgain;
  }
  open();
  program.screen.ClearPage();
  return MenuNext::kDrawAgain;
}

Menu MainMenuLines(Program& program) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  auto opens = [&](void (*menu)(Program&)) {
    return [&program, menu] { return WithWorkingMonth(program, [&] { OpenMenu(program, menu); }); };
  };
  auto reports = [&](void (*menu)(Program&)) {
    return [&program, menu] { return WithWorkingMonth(program, [&] { OpenReportsMenu(program, menu); }); };
  };
  Menu menu;
  menu.layout = kMainLayout;
  menu.returnLine = 8;
  menu.escLeaves = false;
  menu.recalls = RecallUnless({0, 1});
  menu.drawAround = [&](int) {
    DrawTitleRows(program);
    DrawBox(screen, 4, 11, 61, 14);
  };
  menu.items = {
      // The dialog clears the screen itself.
      {1, 1, "1. Select a New Working Month",
       [&] {
         SelectWorkingMonth(program);
         return MenuNext::kDrawAgain;
       }},
      {2, 1, "2. Purchases/Expenses Menu", opens(PurchasesExpensesMenu)},
      {3, 1, "3. Detailed Sales/Income Menu", opens(DetailedSalesIncomeMenu)},
      {4, 1, "4. Quick Sales/Income Menu", opens(QuickSIMenu)},
      {5, 1, "5. Screen Reports Menu", reports(ScreenReportsMenu)},
      {6, 1, "6. Printed Reports Menu", reports(PrintedReportsMenu)},
      {7, 1, "7. Create Monthly Files for a New Year",
       [&] {
         NewYearSetUp(program);
         BuildMonthNames(state);
         if (state.HasWorkingMonth()) state.MonthColumn = 2 * MonthIndex(state, state.WorkingMonth);
         screen.ClearPage();
         return MenuNext::kDrawAgain;
       }},
      {8, 1, "R. Return to DOS/Quit",
       [&] {
         Quit(program);
         return MenuNext::kLeave;
       }},
  };
  return menu;
}

}  // namespace

void StartUp(Program& program) {
  TextScreen& screen = program.screen;
  // The state is the Program's own, fresh: resetting it here would build a
  // second one (some seventy KB of zeros, all new memory) at every start.
  LedgerState& state = program.state;
  screen.SetEscTrap(false);
  ClearAllPages(program, 2, 1, 0);
  screen.SetColour(7, 0);
  ShowSplash(screen);
  // Under the books' lock, before anything is read: finish a save that was
  // killed after it was decided, and clear away what one killed earlier left.
  RetryStep(program, [&] { RecoverBooks(program.dataDir); });
  RetryStep(program, [&] { ReadTitlesFile(state, program.dataDir); });
  screen.Pause(2);
  RetryStep(program, [&] { ReadSummaryFile(state, program.dataDir); });
  BuildMonthNames(state);
  screen.ClearPage();
  SayIfNothingCanBeSaved(program);
}

void MainMenu(Program& program) {
  MenuMemory& memory = program.menus["main"];
  const Menu menu = MainMenuLines(program);
  for (;;) {
    try {
      RunMenu(program.screen, menu, memory);
      return;
    } catch (const EscAbortSignal&) {
      FinishEscAbort(program);
    }
  }
}

void SaveOnClose(Program& program) { SaveWorkingMonth(program, "the program closed", SaveWay::kScreenGone); }

int RunTallimon(Program& program) {
  try {
    StartUp(program);
    MainMenu(program);
    return 0;
  } catch (const TerminalClosed& closed) {
    // The window was closed or the program told to stop: keep what was
    // entered, as quitting would. There is no screen left to report on, so
    // a failing save goes up to main, which says so on the terminal.
    SaveOnClose(program);
    return 128 + closed.signal;
  } catch (DamagedFile& damaged) {
    // Ends the program as a missing file does (main gives it a non-zero
    // status), and says where the file is.
    NameTheFolder(program, damaged);
    throw;
  }
}

}  // namespace tallimon
