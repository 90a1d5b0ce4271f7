// The printed reports menu and its two selected-entries sub-menus. The
// menu remembers its highlight only while it is open; a printer fault
// unwinds out of it and the main menu opens it afresh.
#include <string>

#include "console/menu_chooser.h"
#include "month/working_month.h"
#include "reports/entries_report.h"
#include "reports/menu_parts.h"
#include "reports/month_ytd_reports.h"
#include "reports/pl_summary.h"
#include "reports/quick_si_report.h"
#include "reports/reports_menus.h"
#include "reports/selected_entries.h"

namespace tallimon {

void PrintedReportsMenu(Program& program) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  MenuMemory memory;
  MenuMemory searchMemory;
  screen.SetColour(7, 0);
  screen.ClearPage();
  for (;;) {
    DrawReportsTitleRow(program, "Printed Reports Menu ");
    DrawBox(screen, 4, 11, 61, 15);
    MenuText text;
    text.Clear();
    text(1, 1) = "1. Select a New Working Month";
    text(2, 1) = "2. P/E - Month/YTD Report ";
    text(3, 1) = "3. P/E - All Entries";
    text(4, 1) = "4. S/I - Month/YTD Report";
    text(5, 1) = "5. S/I - All Detailed Entries";
    text(6, 1) = "6. S/I - All Quick Entries";
    text(7, 1) = "7. P/L - Monthly/Qtrly/Year Summary";
    text(8, 1) = "8. P/L - Month/YTD Report";
    text(9, 1) = "R. Return to Main Menu";
    // "0" opens the P/E search; the detailed S/I search has no key of its
    // own and is chosen with the highlight and Enter.
    text(10, 1) = "0. P/E - Selected Entries";
    text(11, 1) = "   S/I - Selected Entries (Enter)";
    const MenuLayout layout{6, 15, 35, 11, 1};
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    if (memory.lastChoice != 0 && memory.lastChoice != 1) cursor = memory.saved;
    const int choice = ChooseWithin(screen, layout, text, cursor, 11);
    memory.saved = cursor;
    memory.lastChoice = choice;
    switch (choice) {
      case 1:
        SelectWorkingMonth(program);
        break;
      case 2:
        PrintPEMonthYtdReport(program);
        break;
      case 3:
        PrintAllEntries(program, state.PEEntries, "P/E");
        break;
      case 4:
        PrintSIMonthYtdReport(program);
        break;
      case 5:
        PrintAllEntries(program, state.DetailedSIEntries, "Detailed S/I");
        break;
      case 6:
        PrintQuickSIReport(program);
        screen.SetColour(7, 0);
        screen.ClearPage();
        break;
      case 7:
        PrintPLSummary(program);
        break;
      case 8:
        PrintPLMonthYtdReport(program);
        break;
      case 10:
      case 11: {
        const int tableKind = choice == 10 ? 2 : 1;
        const std::string kindName = tableKind == 2 ? "P/E" : "Detailed S/I";
        SelectedEntriesSubMenu(program, "Printed Reports Menu", "R. Return to Printed Reports Menu", tableKind,
                               searchMemory, [&](int searchKind) {
                                 PrintSelectedEntries(program, searchKind, tableKind, kindName);
                               });
        screen.SetColour(7, 0);
        screen.ClearPage();
        break;
      }
      default:  // 0, 9, -1: "R", Enter on the R line, Esc
        screen.SetEscTrap(false);
        return;
    }
  }
}

}  // namespace tallimon
