// The menu box and its header, the bounded menu choice, the action heading,
// run-on figures and page clearing shared by the titles-and-menu screens.
#include "console/menu_box.h"

namespace tallimon {

void DrawMenuBoxHeader(TextScreen& screen, const char* title, const std::string& workingMonth) {
  screen.PlaceCursor(17, 5);
  screen.SetColour(14);
  screen.WriteLine(title);
  screen.PlaceCursor(17, 55);
  screen.SetColour(7);
  screen.Write("Working Month:");
  screen.SetColour(0, 7);
  screen.WriteLine(" " + workingMonth + " ");
  screen.SetColour(7, 0);
}

void RestoreMenuBox(TextScreen& screen, bool boxGone, bool afterTitlesEditor) {
  if (boxGone || afterTitlesEditor) {
    // The frame is 75 by 9 from row 17, column 2, so its inside is 73 by 7 from row 18, column 3.
    if (afterTitlesEditor) ClearBox(screen, 18, 3, 73, 7);
    DrawBox(screen, 17, 2, 75, 9);
  } else {
    ClearBox(screen, 18, 3, 73, 7);
  }
}

// Out-of-range results are dropped silently: with last = 8, "0" (10) and the extended keys that
// give 20 ask again. The highlight stays put, as the cursor is the caller's.
int ChooseWithin(TextScreen& screen, const MenuLayout& layout, const MenuText& text, MenuCursor& cursor, int last) {
  for (;;) {
    const int choice = MenuChooser(screen, layout, text, cursor);
    if (choice >= -1 && choice <= last) return choice;
  }
}

void ShowActionHeading(TextScreen& screen, const char* heading) {
  ClearBox(screen, 19, 3, 73, 6);
  screen.PlaceCursor(18, 5);
  screen.SetColour(0, 7);
  screen.Write(heading);
  screen.SetColour(7, 0);
}

void WriteFigure(TextScreen& screen, const std::string& figure, int col, int lastCol) {
  screen.Write(figure);
  // Last column the figure fills: 8 characters from column 40 end at 47, so lastCol 50 leaves 3
  // blanks. The test below also keeps a negative count from becoming a huge size_t.
  const int end = col + static_cast<int>(figure.size()) - 1;
  // Set only after the figure, which keeps the caller's colours.
  screen.SetColour(7, 0);
  if (end < lastCol) screen.Write(std::string(static_cast<std::size_t>(lastCol - end), ' '));
}

void ClearDisplayPages(TextScreen& screen, int shown) {
  screen.SetColour(7, 0);
  screen.ClearPage();
  // The remaining pages are cleared while the blanked one stays visible; shown = 2 takes 0, then
  // 1.
  screen.SetPages((shown + 1) % 3, shown);
  screen.ClearPage();
  screen.SetPages((shown + 2) % 3, shown);
  screen.ClearPage();
  screen.SetPages(0, 0);
}

}  // namespace tallimon
