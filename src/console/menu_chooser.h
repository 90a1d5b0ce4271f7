// The menu chooser: numbered lines in one or two columns with a highlight
// bar (15 on 9). The caller owns the text table, the layout and the cursor,
// so a menu reopens with the highlight where the user left it.
#pragma once

#include <array>
#include <string>

#include "console/text_screen.h"

namespace tallimon {

// Rows 0..11 by columns 0..2; menus use rows 1..11 and columns 1..2.
struct MenuText {
  std::array<std::array<std::string, 3>, 12> cells;
  std::string& operator()(int row, int col) { return cells[row][col]; }
  const std::string& operator()(int row, int col) const { return cells[row][col]; }
  void Clear() {
    for (auto& row : cells) row.fill(std::string());
  }
};

struct MenuLayout {
  int R0;  // screen row of line 1
  int C0;  // screen column of column 1
  int W;   // column width: column 2 starts at C0 + W + 3
  int N;   // lines per column, 1..11
  int K;   // columns, 1 or 2
};

struct MenuCursor {
  int SR = 0;  // highlight screen row
  int SC = 0;  // highlight screen column
  int I = 1;   // item row
  int J = 1;   // item column
  int CI = 1;  // candidate row
  int CJ = 1;  // candidate column
  bool operator==(const MenuCursor&) const = default;
};

// Prints every non-blank line in 7 on 0 and puts the cursor on line 1.
void DrawMenu(TextScreen& screen, const MenuLayout& layout, const MenuText& text, MenuCursor& cursor);

// Shows the highlight and handles keys until one ends the choice:
// Enter -> line number (column 2 counts on from N), "1".."9" -> 1..9,
// "0" -> 10, "R"/"r" -> 0, Esc -> -1, some extended keys -> 20.
int MenuChooser(TextScreen& screen, const MenuLayout& layout, const MenuText& text, MenuCursor& cursor);

}  // namespace tallimon
