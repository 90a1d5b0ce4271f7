// Pieces of the screens that show the account titles above a menu box
// (the two ledger menus and the quick S/I menu): the box and its header
// row, the bounded menu choice, the heading of the action running inside
// the box, figures that may run on past their field, and leaving the three
// display pages after a paged screen. The reports menus use some of them.
#pragma once

#include <string>

#include "console/menu_chooser.h"
#include "console/text_screen.h"

namespace tallimon {

// Row 17: the menu's title from column 5 in colour 14, then from column 55
// "Working Month:" and the month in a black-on-white bar; colours 7 on 0.
void DrawMenuBoxHeader(TextScreen& screen, const char* title, const std::string& workingMonth);

// Makes the menu box (rows 17..25, columns 2..76) ready for the menu
// lines again after an action. boxGone: the page was cleared since the box
// was drawn, so it is drawn afresh. Otherwise the box still stands and only
// its inside (rows 18..24) is blanked. The titles editor is the exception:
// it leaves its heading and dialog lines inside the box, which would show
// through the menu lines, so after it both are done.
void RestoreMenuBox(TextScreen& screen, bool boxGone, bool afterTitlesEditor);

// Asks the chooser until it gives a result from -1 to last.
int ChooseWithin(TextScreen& screen, const MenuLayout& layout, const MenuText& text, MenuCursor& cursor, int last);

// Blanks rows 19..24 inside the box and shows the heading black on white
// at row 18, column 5; colours 7 on 0.
void ShowActionHeading(TextScreen& screen, const char* heading);

// Writes a figure at the cursor (column col) and blanks the cells after it
// up to lastCol in colours 7 on 0. A figure too wide for its mask is shown
// whole with a "%" and runs on past the field; the blanks wipe what such a
// figure left once a narrower one replaces it.
void WriteFigure(TextScreen& screen, const std::string& figure, int col, int lastCol);

// Blanks the three display pages, the shown one first, and leaves page 0
// active and visible; shown must be the active and visible page.
void ClearDisplayPages(TextScreen& screen, int shown);

}  // namespace tallimon
