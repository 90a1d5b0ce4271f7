// The printed reports menu and its two selected-entries sub-menus. The
// menu remembers its highlight only while it is open; a printer fault
// unwinds out of it and the main menu opens it afresh.
#include <string>

#include "console/menu_loop.h"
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
  auto prints = [](auto print) {
    return [print] {
      print();
      return MenuNext::kDrawAgain;
    };
  };
  auto search = [&](EntryKind entries) {
    return prints([&program, &screen, &searchMemory, entries] {
      SelectedEntriesSubMenu(program, "Printed Reports Menu", "R. Return to Printed Reports Menu", entries,
                             searchMemory, [&](SearchBy by) { PrintSelectedEntries(program, by, entries); });
      screen.SetColour(7, 0);
      screen.ClearPage();
    });
  };
  Menu menu;
  menu.layout = {6, 15, 35, 11, 1};
  menu.returnLine = 9;
  menu.recalls = RecallUnless({0, 1});
  menu.drawAround = [&](int) {
    DrawReportsTitleRow(program, "Printed Reports Menu ");
    DrawBox(screen, 4, 11, 61, 15);
  };
  menu.items = {
      {1, 1, "1. Select a New Working Month", prints([&] { SelectWorkingMonth(program); })},
      {2, 1, "2. P/E - Month/YTD Report ", prints([&] { PrintPEMonthYtdReport(program); })},
      {3, 1, "3. P/E - All Entries", prints([&] { PrintAllEntries(program, state.PEEntries, "P/E"); })},
      {4, 1, "4. S/I - Month/YTD Report", prints([&] { PrintSIMonthYtdReport(program); })},
      {5, 1, "5. S/I - All Detailed Entries",
       prints([&] { PrintAllEntries(program, state.DetailedSIEntries, "Detailed S/I"); })},
      {6, 1, "6. S/I - All Quick Entries",
       prints([&] {
         PrintQuickSIReport(program);
         screen.SetColour(7, 0);
         screen.ClearPage();
       })},
      {7, 1, "7. P/L - Monthly/Qtrly/Year Summary", prints([&] { PrintPLSummary(program); })},
      {8, 1, "8. P/L - Month/YTD Report", prints([&] { PrintPLMonthYtdReport(program); })},
      {9, 1, "R. Return to Main Menu",
       [&] {
         screen.SetEscTrap(false);
         return MenuNext::kLeave;
       }},
      // "0" opens the P/E search; the detailed S/I search has no key of its
      // own and is chosen with the highlight and Enter.
      {10, 1, "0. P/E - Selected Entries", search(EntryKind::PE)},
      {11, 1, "   S/I - Selected Entries (Enter)", search(EntryKind::DetailedSI)},
  };
  screen.SetColour(7, 0);
  screen.ClearPage();
  RunMenu(screen, menu, memory);
}

}  // namespace tallimon
