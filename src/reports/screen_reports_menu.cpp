// The screen reports menu and its two selected-entries sub-menus. Most
// choices hand over to the screens that show the books elsewhere; the
// P/E month/YTD table is drawn here (screen_tables.cpp).
#include <string>

#include "console/menu_chooser.h"
#include "ledgers/entry_list.h"
#include "month/working_month.h"
#include "quicksi/si_browser.h"
#include "reports/menu_parts.h"
#include "reports/pl_summary.h"
#include "reports/reports_menus.h"
#include "reports/screen_tables.h"
#include "reports/selected_entries.h"

namespace tallimon {

void ScreenReportsMenu(Program& program) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  const MenuLayout layout{6, 15, 35, 10, 1};
  MenuMemory memory;
  // Declared outside the loop and shared by choices 9 and 10, so what the sub-menu keeps in it
  // lasts until this menu is left.
  MenuMemory searchMemory;

  for (;;) {
    screen.SetColour(7, 0);
    screen.ClearPage();
    DrawReportsTitleRow(program, "Screen Reports Menu ");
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
    // The saved cursor is put back only after choices other than 1; on the first pass, where
    // nothing is saved yet, and after a new month, it stays as DrawMenu left it.
    if (memory.lastChoice != 0 && memory.lastChoice != 1) cursor = memory.saved;
    const int choice = ChooseWithin(screen, layout, text, cursor, 10);
    memory.saved = cursor;
    memory.lastChoice = choice;

    switch (choice) {
      case 1:
        SelectWorkingMonth(program);
        break;
      case 2:
        // The column is passed by value, so stepping through months in the table leaves the
        // working month unchanged.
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
      case 10: {
        const int tableKind = choice == 9 ? 2 : 1;
        SelectedEntriesSubMenu(program, "Screen Reports Menu", "R. Return to Screen Reports Menu", tableKind,
                               searchMemory,
                               [&](int searchKind) { ShowSelectedEntries(program, searchKind, tableKind); });
        break;
      }
      default:  // 0, 8 and -1: "R", Enter on the R line, Esc
        return;
    }
  }
}

}  // namespace tallimon
