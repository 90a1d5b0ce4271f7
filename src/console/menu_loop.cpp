// The one menu loop.
#include "console/menu_loop.h"

#include <algorithm>
#include <vector>

namespace tallimon {

std::function<bool(int)> RecallUnless(std::initializer_list<int> choices) {
  // The choices are copied into a vector the closure owns, since an initializer_list's array dies
  // with the call.
  return [fresh = std::vector<int>(choices)](int last) {
    return std::find(fresh.begin(), fresh.end(), last) == fresh.end();
  };
}

std::function<bool(int)> RecallAfter(std::initializer_list<int> choices) {
  return [kept = std::vector<int>(choices)](int last) {
    return std::find(kept.begin(), kept.end(), last) != kept.end();
  };
}

int MenuLineNumber(const MenuLayout& layout, const MenuItem& item) { return item.row + (item.col - 1) * layout.N; }

namespace {

const MenuItem* ItemOfLine(const Menu& menu, int line) {
  for (const MenuItem& item : menu.items)
    if (MenuLineNumber(menu.layout, item) == line) return &item;
  return nullptr;
}

}  // namespace

void RunMenu(TextScreen& screen, const Menu& menu, MenuMemory& memory) {
  MenuText text;
  text.Clear();
  int last = 0;
  for (const MenuItem& item : menu.items) {
    text(item.row, item.col) = item.text;
    // The highest line number, not a count, so gaps between lines are allowed.
    last = std::max(last, MenuLineNumber(menu.layout, item));
  }
  const int lowest = menu.escLeaves ? -1 : 0;
  for (;;) {
    if (menu.drawAround) menu.drawAround(memory.lastChoice);
    MenuCursor cursor;
    DrawMenu(screen, menu.layout, text, cursor);
    MenuNext next = MenuNext::kChooseAgain;
    while (next == MenuNext::kChooseAgain) {
      // Asked again on each kChooseAgain; on a no, the cursor stays where the chooser left it, as
      // only a redraw resets it.
      if (!menu.recalls || menu.recalls(memory.lastChoice)) cursor = memory.saved;
      int choice = 0;
      do {
        // With last = 5, a 7 or 20 is asked for again.
        choice = MenuChooser(screen, menu.layout, text, cursor);
      } while (choice < lowest || choice > last);
      memory.saved = cursor;
      // The raw choice is kept: recalls sees 0 or -1 for R or Esc, not returnLine.
      memory.lastChoice = choice;
      // The R key and Esc stand for the R line, as does a line left blank.
      const MenuItem* item = choice >= 1 ? ItemOfLine(menu, choice) : nullptr;
      if (item == nullptr) item = ItemOfLine(menu, menu.returnLine);
      // A returnLine of 0 matches no item, so the menu just leaves.
      next = item != nullptr && item->act ? item->act() : MenuNext::kLeave;
    }
    if (next == MenuNext::kLeave) return;
  }
}

}  // namespace tallimon
