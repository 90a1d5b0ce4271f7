// The menu chooser on a one-column menu (the main menu's layout) and a
// two-column menu whose last cell is blank: where every movement key puts
// the highlight, and what every key returns.
#include "console/menu_chooser.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ScriptedTerminal;

const MenuLayout kMain{6, 15, 40, 8, 1};
// Each column has four cells on rows 19 to 22, so the blank cell (4, 2) lies on row 22 from column
// 42.
const MenuLayout kTwo{19, 5, 34, 4, 2};  // column 2 at 5 + 34 + 3 = 42

MenuText MainText() {
  MenuText text;
  text.Clear();
  const char* lines[] = {"1. Select a New Working Month", "2. Purchases/Expenses Menu", "3. Detailed Sales/Income",
                         "4. Quick Sales/Income",         "5. Screen Reports Menu",     "6. Printed Reports Menu",
                         "7. Create Monthly Files",       "R. Return to DOS/Quit"};
  // Cells are numbered from 1 and the array from 0, hence i - 1.
  for (int i = 1; i <= 8; ++i) text(i, 1) = lines[i - 1];
  return text;
}

// Seven lines: (1..4, 1) and (1..3, 2); cell (4, 2) is blank.
MenuText TwoText() {
  MenuText text;
  text.Clear();
  const char* lines[] = {"1. Select Month", "2. Enter", "3. Edit", "4. List", "5. Delete", "6. Sort", "7. Titles"};
  // Column 1 is filled before column 2: n = 4 goes to (4, 1), n = 5 to (1, 2) and n = 7 to (3, 2).
  // Cell (4, 2) gets nothing after Clear(), and the cases that skip the blank depend on that.
  for (int n = 1; n <= 7; ++n) text(n <= 4 ? n : n - 4, n <= 4 ? 1 : 2) = lines[n - 1];
  return text;
}

// The cursor a menu keeps between calls when the highlight is on (i, j).
MenuCursor At(const MenuLayout& layout, int i, int j) {
  const int c2 = layout.K == 2 ? layout.C0 + layout.W + 3 : layout.C0;
  // Both index pairs name the same cell between calls. At(kTwo, 2, 2) gives row 19 + 2 - 1 = 20,
  // column 42, then 2, 2, 2, 2. The tests compare the whole struct, so one stale member is enough
  // to fail them.
  return MenuCursor{layout.R0 + i - 1, j == 1 ? layout.C0 : c2, i, j, i, j};
}

struct Fixture {
  // Members are constructed in the order they are declared, so the terminal has to stand before
  // the screen built on it.
  ScriptedTerminal terminal;
  TextScreen screen{terminal};

  void Queue(const std::vector<std::string>& keys) {
    // Keys go behind those still waiting, so a test can queue more between two calls of the
    // chooser.
    for (const auto& key : keys) terminal.queue.push_back(key);
  }
};

// Every highlighted cell on the screen is exactly the text of cell (i, j)
// at its place, and the rest of every menu line is in normal colours.
void ExpectOnlyHighlighted(const TextScreen& screen, const MenuLayout& layout, const MenuText& text, int i, int j) {
  const MenuCursor at = At(layout, i, j);
  // The bar is as long as the text, not as wide as the layout: "2. Enter" at column 5 covers
  // columns 5 to 12 only.
  const int length = static_cast<int>(text(i, j).size());
  EXPECT_EQ(screen.RowText(at.SR).substr(at.SC - 1, length), text(i, j));
  // The whole screen is swept, not just the menu, so a bar left behind on the cell the highlight
  // came from is caught as well. This needs a screen that holds nothing but the menu in colours 7
  // on 0.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      const Cell& cell = screen.CellAt(row, col);
      const bool inBar = row == at.SR && col >= at.SC && col < at.SC + length;
      if (inBar) {
        EXPECT_EQ(cell.fg, 15) << "row " << row << " col " << col;
        EXPECT_EQ(cell.bg, 9) << "row " << row << " col " << col;
      } else {
        EXPECT_EQ(cell.bg, 0) << "row " << row << " col " << col;
        EXPECT_EQ(cell.fg, 7) << "row " << row << " col " << col;
      }
    }
  }
}

TEST(DrawMenuTest, PrintsEveryLineInNormalColoursAndResetsTheCursor) {
  Fixture f;
  const MenuText text = TwoText();
  // The cursor starts away from the expected {19, 5, 1, 1, 1, 1} in every member, so a member
  // DrawMenu failed to reset would show.
  MenuCursor cursor{1, 2, 3, 2, 3, 2};
  DrawMenu(f.screen, kTwo, text, cursor);
  EXPECT_EQ(cursor, At(kTwo, 1, 1));
  EXPECT_EQ(f.screen.RowText(19).substr(4, 15), "1. Select Month");
  // RowText counts from 0 and the screen from 1: offset 41 is column 42, where column 2 starts.
  EXPECT_EQ(f.screen.RowText(19).substr(41, 9), "5. Delete");
  EXPECT_EQ(f.screen.RowText(21).substr(41, 9), "7. Titles");
  // Row 22 holds the blank cell; from column 42 to column 80 there are 80 - 41 = 39 blanks.
  EXPECT_EQ(f.screen.RowText(22).substr(41), std::string(39, ' '));
  EXPECT_FALSE(f.screen.Cursor().visible);
  // The highlight is not drawn until the chooser runs.
  EXPECT_EQ(f.screen.CellAt(19, 5).bg, 0);
}

struct MoveCase {
  const char* name;
  bool twoColumns;
  std::vector<std::string> keys;  // ended by Esc, so the chooser returns -1
  int i, j;                       // where the highlight ends up
};

TEST(MenuChooserTest, MovementKeysPlaceTheHighlight) {
  using namespace keys;
  const std::string D = kDown, U = kUp, L = kLeft, R = kRight;
  // Down runs through column 1 and on into column 2: from (1, 1) the third Down reaches (4, 1),
  // the fourth (1, 2), the sixth (3, 2), and the seventh passes the blank (4, 2) and wraps to (1,
  // 1). PgUp and PgDn stay within the column, while Home and End go to the first and last filled
  // cell of the whole menu.
  const std::vector<MoveCase> cases = {
      {"one column: Down runs to line 8", false, {D, D, D, D, D, D, D, kEsc}, 8, 1},
      {"one column: Down on line 8 wraps to line 1", false, {D, D, D, D, D, D, D, D, kEsc}, 1, 1},
      {"one column: Up on line 1 wraps to line 8", false, {U, kEsc}, 8, 1},
      {"one column: End goes to line 8", false, {kEnd, kEsc}, 8, 1},
      {"one column: Left and Right stay", false, {D, D, L, R, R, kEsc}, 3, 1},
      {"one column: Home goes to line 1", false, {D, D, D, D, kHome, kEsc}, 1, 1},
      {"one column: PgDn goes to line 8", false, {kPgDn, kEsc}, 8, 1},
      {"one column: PgUp from line 6", false, {D, D, D, D, D, kPgUp, kEsc}, 1, 1},
      {"two columns: Down from (4,1) into column 2", true, {D, D, D, D, kEsc}, 1, 2},
      {"two columns: Down from (3,2) skips the blank cell", true, {D, D, D, D, D, D, D, kEsc}, 1, 1},
      {"two columns: Up from (1,1) skips the blank cell", true, {U, kEsc}, 3, 2},
      {"two columns: Up from (1,2) back to (4,1)", true, {R, U, kEsc}, 4, 1},
      {"two columns: Up from (3,2) to (2,2)", true, {U, U, kEsc}, 2, 2},
      {"two columns: Right from (4,1) onto the blank does nothing", true, {D, D, D, R, kEsc}, 4, 1},
      {"two columns: Right on row 2", true, {D, R, kEsc}, 2, 2},
      {"two columns: Left from (2,2)", true, {D, R, L, kEsc}, 2, 1},
      {"two columns: End stops above the blank cell", true, {kEnd, kEsc}, 3, 2},
      {"two columns: PgDn in column 2", true, {R, kPgDn, kEsc}, 3, 2},
      {"two columns: PgDn in column 1", true, {kPgDn, kEsc}, 4, 1},
      {"two columns: PgUp in column 2", true, {kEnd, kPgUp, kEsc}, 1, 2},
      {"two columns: Home from column 2", true, {kEnd, kHome, kEsc}, 1, 1},
      {"two columns: F1, Delete and plain letters are ignored", true, {D, F(1), kDelete, "x", " ", kEsc}, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const MenuLayout& layout = c.twoColumns ? kTwo : kMain;
    const MenuText text = c.twoColumns ? TwoText() : MainText();
    MenuCursor cursor;
    // DrawMenu has to come before the chooser, as it puts the text on the screen and sets the
    // cursor to (1, 1), where each key sequence is counted from.
    DrawMenu(f.screen, layout, text, cursor);
    f.Queue(c.keys);
    EXPECT_EQ(MenuChooser(f.screen, layout, text, cursor), -1);
    // An empty queue shows that no earlier key ended the choice and that the closing Esc was read.
    EXPECT_TRUE(f.terminal.Empty());
    EXPECT_EQ(cursor, At(layout, c.i, c.j));
    ExpectOnlyHighlighted(f.screen, layout, text, c.i, c.j);
    // The bar is drawn in 15 on 9, yet the current colours must be back at 7 on 0 for whatever is
    // written next.
    EXPECT_EQ(f.screen.Foreground(), 7);
    EXPECT_EQ(f.screen.Background(), 0);
  }
}

struct ResultCase {
  const char* name;
  std::vector<std::string> keys;
  int result;
  int i, j;  // highlight after the choice
};

TEST(MenuChooserTest, KeysThatEndTheChoice) {
  using namespace keys;
  const std::string D = kDown;
  // Enter returns the line's number counted down the columns: (3, 2) gives 4 + 3 = 7. A digit
  // returns its own value wherever the highlight is, 0 standing for 10, and is not checked against
  // the menu: 9 comes back though there are seven lines, so the caller must expect numbers no line
  // has.
  const std::vector<ResultCase> cases = {
      {"Enter on (2,1)", {D, kEnter}, 2, 2, 1},
      {"Enter on (3,2) counts on from column 1", {kEnd, kEnter}, 7, 3, 2},
      {"Enter on (1,2)", {D, D, D, D, kEnter}, 5, 1, 2},
      {"a digit returns at once and leaves the highlight", {D, "7"}, 7, 2, 1},
      {"a digit beyond the menu is still returned", {"9"}, 9, 1, 1},
      {"1", {"1"}, 1, 1, 1},
      {"0 is 10", {"0"}, 10, 1, 1},
      {"r", {D, "r"}, 0, 2, 1},
      {"R", {"R"}, 0, 1, 1},
      {"Esc", {kEsc}, -1, 1, 1},
      {"Insert", {D, kInsert}, 20, 2, 1},
      {"extended scan 114", {Extended(114)}, 20, 1, 1},
      {"extended scan 13", {Extended(13)}, 20, 1, 1},
      {"F1 and Delete keep waiting", {F(1), kDelete, Extended(133), "3"}, 3, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    const MenuText text = TwoText();
    MenuCursor cursor;
    DrawMenu(f.screen, kTwo, text, cursor);
    f.Queue(c.keys);
    EXPECT_EQ(MenuChooser(f.screen, kTwo, text, cursor), c.result);
    EXPECT_TRUE(f.terminal.Empty());
    EXPECT_EQ(cursor, At(kTwo, c.i, c.j));
    ExpectOnlyHighlighted(f.screen, kTwo, text, c.i, c.j);
    EXPECT_EQ(f.screen.Foreground(), 7);
    EXPECT_EQ(f.screen.Background(), 0);
  }
}

// The line labelled R is the eighth, so Enter on it returns 8, while the key R returns 0. A caller
// has to handle both results.
TEST(MenuChooserTest, MainMenuEnterOnLastLineAndRDiffer) {
  Fixture f;
  const MenuText text = MainText();
  MenuCursor cursor;
  DrawMenu(f.screen, kMain, text, cursor);
  f.Queue({keys::kEnd, keys::kEnter});
  EXPECT_EQ(MenuChooser(f.screen, kMain, text, cursor), 8);
  f.Queue({"R"});
  EXPECT_EQ(MenuChooser(f.screen, kMain, text, cursor), 0);
}

TEST(MenuChooserTest, ASecondCallContinuesFromTheKeptCursor) {
  Fixture f;
  const MenuText text = TwoText();
  MenuCursor cursor;
  DrawMenu(f.screen, kTwo, text, cursor);
  // Two Downs reach (3, 1), and the 9 ends the call without moving the highlight. The next call's
  // single Down therefore lands on (4, 1), and Enter returns 4; starting afresh it would have
  // returned 2.
  f.Queue({keys::kDown, keys::kDown, "9"});
  EXPECT_EQ(MenuChooser(f.screen, kTwo, text, cursor), 9);
  f.Queue({keys::kDown, keys::kEnter});
  EXPECT_EQ(MenuChooser(f.screen, kTwo, text, cursor), 4);
  ExpectOnlyHighlighted(f.screen, kTwo, text, 4, 1);
}

TEST(MenuChooserTest, ARestoredCursorOpensTheHighlightThere) {
  Fixture f;
  const MenuText text = TwoText();
  MenuCursor cursor;
  DrawMenu(f.screen, kTwo, text, cursor);
  // The cursor is replaced after DrawMenu, which would otherwise reset it to (1, 1). Enter on (2,
  // 2) then returns 4 + 2 = 6.
  cursor = At(kTwo, 2, 2);
  f.Queue({keys::kEnter});
  EXPECT_EQ(MenuChooser(f.screen, kTwo, text, cursor), 6);
  ExpectOnlyHighlighted(f.screen, kTwo, text, 2, 2);
}

}  // namespace
}  // namespace tallimon
