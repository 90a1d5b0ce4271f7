// The screen reports menu and its two selected-entries sub-menus. Most
// choices hand over to the screens that show the books elsewhere; the
// P/E month/YTD table is drawn here (screen_tables.cpp).
#include <string>

#include "console/menu_loop.h"
#include "ledgers/entry_list.h"
#include "month/working_month.h"
#include "quicksi/si_browser.h"
#include "reports/menu_parts.h"
#include "reports/pl_summary.h"
#include "reports/reports_menus.h"
#include "reports/screen_tables.h"
#include "reports/selected_entries.h"

namespace tallimon {

// Both searches share one searchMemory, and both memories last for a single call, so reopening
// this menu starts them afresh. The actions refer to locals of this function, which is sound
// because RunMenu finishes before it returns.
void ScreenReportsMenu(Program& program) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  MenuMemory memory;
  MenuMemory searchMemory;
  auto shows = [](auto show) {
    return [show] {
      show();
      return MenuNext::kDrawAgain;
    };
  };
  auto search = [&](EntryKind entries) {
    // The entry kind is captured by value: it is a parameter of search, gone by the time the menu
    // runs the action.
    return shows([&program, &searchMemory, entries] {
      SelectedEntriesSubMenu(program, "Screen Reports Menu", "R. Return to Screen Reports Menu", entries,
                             searchMemory, [&](SearchBy by) { ShowSelectedEntries(program, by, entries); });
    });
  };
  Menu menu;
  // The 10 here matches the ten items below, and returnLine is the number of the "R." item; keep
  // both in step when adding a line.
  menu.layout = {6, 15, 35, 10, 1};
  menu.returnLine = 8;
  menu.recalls = RecallUnless({0, 1});
  // The page is cleared here, before the title and box, so the actions need not clear up after
  // themselves.
  menu.drawAround = [&](int) {
    screen.SetColour(7, 0);
    screen.ClearPage();
    DrawReportsTitleRow(program, "Screen Reports Menu ");
    DrawBox(screen, 4, 11, 61, 14);
  };
  // The actions read the state when chosen, so a month picked with item 1 is the one item 2 then
  // opens on.
  menu.items = {
      {1, 1, "1. Select a New Working Month", shows([&] { SelectWorkingMonth(program); })},
      {2, 1, "2. P/E - Month/YTD Report ", shows([&] { ShowMonthYtdTable(program, state.MonthColumn); })},
      {3, 1, "3. P/E - All Entries", shows([&] { ShowEntryList(program, state.PEEntries); })},
      {4, 1, "4. S/I - Month/YTD Report", shows([&] { BrowseSIPages(program, 2, 12); })},
      {5, 1, "5. S/I - All Detailed Entries", shows([&] { ShowEntryList(program, state.DetailedSIEntries); })},
      {6, 1, "6. S/I - All Quick Entries", shows([&] { BrowseSIPages(program, 1, 15); })},
      {7, 1, "7. P/L - Monthly/Qtrly/Year Summary", shows([&] { ShowPLSummary(program); })},
      {8, 1, "R. Return to Main Menu", nullptr},
      {9, 1, "9. P/E - Selected Entries", search(EntryKind::PE)},
      {10, 1, "0. S/I - Selected Entries", search(EntryKind::DetailedSI)},
  };
  RunMenu(screen, menu, memory);
}

}  // namespace tallimon
