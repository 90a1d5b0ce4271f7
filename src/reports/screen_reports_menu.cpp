// The screen reports menu and its two selected-entries sub-menus. Most
// choices hand over to the screens that show the books elsewhere; the
// P/E month/YTD table is drawn here (screen_tables.cpp).
#include <string>

#include "console/menu_chooser.h"
#include "ledgers/entry_list.h"
#include "month/working_month.h"
#include "quicksi/si_browser.h"
#include "reports/pl_summary.h"
#include "reports/reports_menus.h"
#include "reports/screen_tables.h"
#include "reports/selected_entries.h"

namespace tallimon {

namespace {

// The title of the menu or sub-menu in colour 14, then the working month
// in a black-on-white bar.
void DrawTitleRow(Program& program, const std::string& title) {
  TextScreen& screen = program.screen;
  screen.SetColour(7, 0);
  screen.ClearPage();
  screen.SetColour(14);
  screen.PlaceCursor(3, 15);
  screen.Write(title);
  screen.SetColour(7);
  screen.PlaceCursor(3, 50);
  screen.Write("Working Month:");
  screen.SetColour(0, 7);
  screen.Write(" " + program.state.WorkingMonth + " ");
  screen.SetColour(7, 0);
}

// The sub-menu's memory lives while the reports menu is open.
struct SubMenuMemory {
  MenuCursor saved;
  int lastChoice = 0;
};

// tableKind 2: P/E entries, 1: detailed S/I entries.
void SearchSubMenu(Program& program, int tableKind, SubMenuMemory& memory) {
  TextScreen& screen = program.screen;
  const MenuLayout layout{6, 15, 35, 3, 1};
  bool done = false;
  while (!done) {
    DrawTitleRow(program, "Screen Reports Menu");
    DrawBox(screen, 4, 11, 61, 10);
    screen.SetColour(14);
    screen.PlaceCursor(5, 15);
    screen.Write(tableKind == 2 ? "Selected P/E Entries" : "Selected Detailed S/I Entries");
    screen.SetColour(7, 0);

    MenuText text;
    text.Clear();
    text(1, 1) = "1. Search for Acct #";
    text(2, 1) = "2. Search for Name ";
    text(3, 1) = "R. Return to Screen Reports Menu";
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    if (memory.lastChoice == 2) cursor = memory.saved;
    int choice = 0;
    do {
      choice = MenuChooser(screen, layout, text, cursor);
    } while (choice < -1 || choice > 3);
    memory.saved = cursor;
    memory.lastChoice = choice;

    switch (choice) {
      case 1:
      case 2:
        ShowSelectedEntries(program, choice, tableKind);
        break;
      default:
        done = true;
        break;
    }
  }
}

}  // namespace

void ScreenReportsMenu(Program& program) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  const MenuLayout layout{6, 15, 35, 10, 1};
  MenuCursor saved;
  int lastChoice = 0;
  SubMenuMemory searchMemory;

  for (;;) {
    DrawTitleRow(program, "Screen Reports Menu ");
    DrawBox(screen, 4, 11, 61, 14);
    MenuText text;
    text.Clear();
    text(1, 1) = "1. Select a New Working Month";
    text(2, 1) = "2. P/E - Month/YTD Report ";
    text(3, 1) = "3. P/E - All Entries";
    text(4, 1) = "4. S/I - Month/YTD Report";
    text(5, 1) = "5. S/I - All Detailed Entries";
    text(6, 1) = "6. S/I - All Quick Entries";
    text(7, 1) = "7. P/L - Monthly/Qtrly/Year Summary";
    text(8, 1) = "R. Return to Main Menu";
    text(9, 1) = "9. P/E - Selected Entries";
    text(10, 1) = "0. S/I - Selected Entries";
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    if (lastChoice != 0 && lastChoice != 1) cursor = saved;
    int choice = 0;
    do {
      choice = MenuChooser(screen, layout, text, cursor);
    } while (choice < -1 || choice > 10);
    saved = cursor;
    lastChoice = choice;

    switch (choice) {
      case 1:
        SelectWorkingMonth(program);
        break;
      case 2:
        ShowMonthYtdTable(program, state.MonthColumn);
        break;
      case 3:
        ShowEntryList(program, state.PEEntries);
        break;
      case 4:
        BrowseSIPages(program, 2, 12);
        break;
      case 5:
        ShowEntryList(program, state.DetailedSIEntries);
        break;
      case 6:
        BrowseSIPages(program, 1, 15);
        break;
      case 7:
        ShowPLSummary(program);
        break;
      case 9:
        SearchSubMenu(program, 2, searchMemory);
        break;
      case 10:
        SearchSubMenu(program, 1, searchMemory);
        break;
      default:  // 0, 8 and -1: "R", Enter on the R line, Esc
        return;
    }
  }
}

}  // namespace tallimon
