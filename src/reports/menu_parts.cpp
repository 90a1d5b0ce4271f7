// The reports menus' title row and the selected-entries sub-menu.
#include "reports/menu_parts.h"

#include <string>

#include "reports/year_entries.h"

namespace tallimon {

void DrawReportsTitleRow(Program& program, std::string_view title) {
  TextScreen& screen = program.screen;
  screen.SetColour(14);
  screen.PlaceCursor(3, 15);
  screen.Write(title);
  screen.SetColour(7);
  screen.PlaceCursor(3, 50);
  screen.Write("Working Month:");
  screen.SetColour(0, 7);
  // The spaces on both sides are written in the bar's colours and widen it by a cell at each end.
  screen.Write(" " + program.state.WorkingMonth + " ");
  screen.SetColour(7, 0);
}

void SelectedEntriesSubMenu(Program& program, std::string_view menuTitle, std::string_view returnLine,
                            EntryKind entries, MenuMemory& memory, const std::function<void(SearchBy by)>& search) {
  TextScreen& screen = program.screen;
  // Builds the action of one search line. The kind is captured by value because the parameter is
  // gone once this lambda returns; the search function belongs to the caller and outlives RunMenu,
  // so a reference is enough.
  auto searches = [&](SearchBy by) {
    return [&search, by] {
      search(by);
      return MenuNext::kDrawAgain;
    };
  };
  Menu menu;
  menu.layout = {6, 15, 35, 3, 1};
  // Must stay the number of the third item below, the one without an action.
  menu.returnLine = 3;
  menu.recalls = RecallAfter({2});
  // Clears and redraws everything around the menu, since a search may have left its own screen
  // behind.
  menu.drawAround = [&](int) {
    screen.SetColour(7, 0);
    screen.ClearPage();
    DrawReportsTitleRow(program, menuTitle);
    DrawBox(screen, 4, 11, 61, 10);
    screen.SetColour(14);
    screen.PlaceCursor(5, 15);
    screen.Write("Selected " + EntriesName(entries) + " Entries");
    screen.SetColour(7, 0);
  };
  menu.items = {
      {1, 1, "1. Search for Acct #", searches(SearchBy::kAccount)},
      {2, 1, "2. Search for Name ", searches(SearchBy::kName)},
      {3, 1, std::string(returnLine), nullptr},
  };
  RunMenu(screen, menu, memory);
}

}  // namespace tallimon
