// The reports menus' title row and the selected-entries sub-menu.
#include "reports/menu_parts.h"

#include <string>

namespace tallimon {

// Draws the reports title row and runs a small search menu in a loop. Each pass clears and redraws
// the page, takes a choice, stores it with the cursor in the caller's memory and hands 1 or 2 to
// the search callback; other choices end the loop.
void DrawReportsTitleRow(Program& program, std::string_view title) {
  TextScreen& screen = program.screen;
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

void SelectedEntriesSubMenu(Program& program, std::string_view menuTitle, std::string_view returnLine, int tableKind,
                            MenuMemory& memory, const std::function<void(int searchKind)>& search) {
  TextScreen& screen = program.screen;
  const MenuLayout layout{6, 15, 35, 3, 1};
  for (;;) {
    screen.SetColour(7, 0);
    screen.ClearPage();
    DrawReportsTitleRow(program, menuTitle);
    DrawBox(screen, 4, 11, 61, 10);
    screen.SetColour(14);
    screen.PlaceCursor(5, 15);
    screen.Write(tableKind == 2 ? "Selected P/E Entries" : "Selected Detailed S/I Entries");
    screen.SetColour(7, 0);
    MenuText text;
    text.Clear();
    text(1, 1) = "1. Search for Acct #";
    text(2, 1) = "2. Search for Name ";
    text(3, 1) = std::string(returnLine);
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    // The cursor is made anew on each pass, so without this line the highlight would start over
    // after a name search, as it does after an account search.
    if (memory.lastChoice == 2) cursor = memory.saved;
    const int choice = ChooseWithin(screen, layout, text, cursor, 3);
    // The memory is written before the exit test, so leaving overwrites a remembered 2 and the
    // next opening starts with a new cursor.
    memory.saved = cursor;
    memory.lastChoice = choice;
    if (choice != 1 && choice != 2) return;
    search(choice);
  }
}

}  // namespace tallimon
