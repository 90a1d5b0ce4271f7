// The one menu loop: a menu's lines and what each does, given as data,
// drawn, chosen from with the highlight (MenuChooser) and acted on until a
// choice leaves; and the memory that brings the highlight back to where
// the user left it.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/menu_chooser.h"
#include "console/text_screen.h"

namespace tallimon {

// What a menu keeps between its visits: where the highlight stood after the
// last choice, and that choice (0 before the first).
struct MenuMemory {
  MenuCursor saved;
  int lastChoice = 0;
};

// What the menu does once a line's action is done.
enum class MenuNext {
  kChooseAgain,  // the lines still stand: choose again at once
  kDrawAgain,    // draw the menu (and what stands around it) again first
  kLeave,        // the menu is done
};

// One line of a menu: its place (row 1..N of column 1..K), its text and
// what choosing it does; no action leaves the menu.
struct MenuItem {
  int row = 0;
  int col = 1;
  std::string text;
  std::function<MenuNext()> act;
};

struct Menu {
  MenuLayout layout{};
  std::vector<MenuItem> items;
  // The "R" line: the R key (choice 0), and Esc where it leaves, do what
  // this line does.
  int returnLine = 0;
  // Whether Esc leaves (as the R line); otherwise it is no choice here.
  bool escLeaves = true;
  // Whether the highlight comes back to where it stood after the last
  // choice; otherwise the menu opens on its first line. None: always.
  std::function<bool(int lastChoice)> recalls;
  // Draws what stands around the lines, each time they are drawn.
  std::function<void(int lastChoice)> drawAround;
};

// The highlight comes back after any choice but these.
std::function<bool(int)> RecallUnless(std::initializer_list<int> choices);
// The highlight comes back only after these.
std::function<bool(int)> RecallAfter(std::initializer_list<int> choices);

// The line number a choice counts (column 2 counting on from N).
int MenuLineNumber(const MenuLayout& layout, const MenuItem& item);

// Runs the menu until a choice leaves it. Each choice, and where the
// highlight stood, is kept in memory before its action runs.
void RunMenu(TextScreen& screen, const Menu& menu, MenuMemory& memory);

}  // namespace tallimon
