// TextScreen and the boxes on the scripted terminal: pages, writing,
// colours, keys, pauses, the Esc trap, DrawBox and ClearBox.
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ScriptedTerminal;

// The members are built in the order they stand and destroyed in reverse, so the terminal must
// come first: the screen is constructed on it and must not outlive it. Each test makes a Fixture
// of its own, so no text, colours or queued keys carry over from one test to the next.
struct Fixture {
  ScriptedTerminal terminal;
  TextScreen screen{terminal};
};

// n must not be negative, since the cast would turn it into an enormous length. The parentheses
// matter too: braces would pick the constructor that takes a list of characters.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

TEST(TextScreenTest, ThreePagesWithSeparateActiveAndVisiblePage) {
  Fixture f;
  f.screen.SetPages(1, 0);
  f.screen.PlaceCursor(3, 5);
  f.screen.Write("on page one");
  // With two arguments RowText takes the page first, then the row; with one, as on the next line,
  // it reads the visible page, here 0, although page 1 is active. Rows count from 1 but the string
  // from 0, so column 5 is index 4.
  EXPECT_EQ(f.screen.RowText(1, 3).substr(4, 11), "on page one");
  EXPECT_EQ(f.screen.RowText(3), Blanks(80));  // page 0 is on show
  f.screen.Refresh();
  EXPECT_EQ(f.terminal.lastShown, f.screen.PageCells(0));
  // The cursor belongs to the active page, so it is not shown over page 0.
  EXPECT_FALSE(f.terminal.lastCursor.visible);

  f.screen.SetPages(2, 2);
  f.screen.SetColour(7, 4);
  f.screen.ClearPage();
  // No PlaceCursor is needed before this: ClearPage has put the cursor at row 1, column 1, which
  // is where the text is looked for below.
  f.screen.Write("two");
  EXPECT_EQ(f.screen.ActivePage(), 2);
  EXPECT_EQ(f.screen.VisiblePage(), 2);
  EXPECT_EQ(f.screen.RowText(1).substr(0, 3), "two");
  // Page 1 kept its text while it was neither active nor visible.
  EXPECT_EQ(f.screen.RowText(1, 3).substr(4, 11), "on page one");
  EXPECT_EQ(f.screen.RowText(0, 1), Blanks(80));

  f.screen.SetPages(1, 1);
  f.screen.Refresh();
  EXPECT_EQ(f.terminal.lastShown, f.screen.PageCells(1));
  EXPECT_TRUE(f.terminal.lastCursor.visible);
}

TEST(TextScreenTest, ClearPageUsesTheCurrentColoursAndHomesTheCursor) {
  Fixture f;
  f.screen.PlaceCursor(2, 2);
  f.screen.Write("old");
  f.screen.SetColour(14, 1);
  // Away from the top left, so that the checks on the cursor at the end can only pass if ClearPage
  // moved it.
  f.screen.PlaceCursor(12, 40);
  f.screen.ClearPage();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenCols; ++col) {
      EXPECT_EQ(f.screen.CellAt(row, col), (Cell{' ', 14, 1}));
    }
  }
  EXPECT_EQ(f.screen.Cursor().row, 1);
  EXPECT_EQ(f.screen.Cursor().col, 1);
}

TEST(TextScreenTest, WriteWrapsPastColumn80) {
  Fixture f;
  // Columns 78, 79 and 80 take A, B and C; D and E go on in columns 1 and 2 of row 4, which leaves
  // the cursor in column 3.
  f.screen.PlaceCursor(3, 78);
  f.screen.Write("ABCDE");
  EXPECT_EQ(f.screen.RowText(3).substr(77), "ABC");
  EXPECT_EQ(f.screen.RowText(4).substr(0, 3), "DE ");
  EXPECT_EQ(f.screen.Cursor().row, 4);
  EXPECT_EQ(f.screen.Cursor().col, 3);
}

TEST(TextScreenTest, WriteLineMovesToTheNextRowButNeverScrolls) {
  Fixture f;
  f.screen.PlaceCursor(5, 10);
  f.screen.WriteLine("row five");
  EXPECT_EQ(f.screen.Cursor().row, 6);
  EXPECT_EQ(f.screen.Cursor().col, 1);

  f.screen.PlaceCursor(24, 1);
  f.screen.WriteLine("row 24");
  // There is no row 26 to move to, so the cursor goes back to column 1 of row 25. Rows 5 and 24
  // are read afterwards because a scroll would have moved their text up by one.
  f.screen.WriteLine("row 25");
  EXPECT_EQ(f.screen.Cursor().row, 25);
  EXPECT_EQ(f.screen.Cursor().col, 1);
  EXPECT_EQ(f.screen.RowText(24).substr(0, 6), "row 24");
  EXPECT_EQ(f.screen.RowText(25).substr(0, 6), "row 25");
  EXPECT_EQ(f.screen.RowText(5).substr(9, 8), "row five");
}

TEST(TextScreenTest, TabTo) {
  Fixture f;
  f.screen.PlaceCursor(7, 5);
  f.screen.TabTo(20);
  EXPECT_EQ(f.screen.Cursor().row, 7);
  EXPECT_EQ(f.screen.Cursor().col, 20);
  // Being in the wanted column already does not count as beyond it, so the cursor stays on row 7.
  // The x written next moves it to column 21, and only then is a tab to 10 a step back.
  f.screen.TabTo(20);
  EXPECT_EQ(f.screen.Cursor().row, 7);
  EXPECT_EQ(f.screen.Cursor().col, 20);
  f.screen.Write("x");
  f.screen.TabTo(10);  // already beyond: same column of the next row
  EXPECT_EQ(f.screen.Cursor().row, 8);
  EXPECT_EQ(f.screen.Cursor().col, 10);
}

TEST(TextScreenTest, SetColourWithOneArgumentKeepsTheBackground) {
  Fixture f;
  f.screen.SetColour(1, 15);
  f.screen.SetColour(12);
  f.screen.PlaceCursor(1, 1);
  f.screen.Write("x");
  EXPECT_EQ(f.screen.CellAt(1, 1), (Cell{'x', 12, 15}));
  f.screen.SetColour(28, 9);  // blinking light red on light blue
  f.screen.Write("y");
  // The cell keeps both numbers whole: 28 is 16 + 12, with the blink still part of the foreground,
  // and background 9 is not cut down to 0 to 7.
  EXPECT_EQ(f.screen.CellAt(1, 2), (Cell{'y', 28, 9}));
}

TEST(TextScreenTest, PlaceCursorAndShowCursorKeepWhatTheyAreNotGiven) {
  Fixture f;
  f.screen.PlaceCursor(4, 9, true, 0, 7);
  // Only the row and column are given, so the visible flag and the last two values must survive
  // from the call before.
  f.screen.PlaceCursor(5, 6);
  EXPECT_EQ(f.screen.Cursor(), (CursorState{5, 6, true, 0, 7}));
  f.screen.ShowCursor(false);
  EXPECT_EQ(f.screen.Cursor(), (CursorState{5, 6, false, 0, 7}));
  f.screen.ShowCursor(true, 7, 7);
  EXPECT_EQ(f.screen.Cursor(), (CursorState{5, 6, true, 7, 7}));
}

TEST(TextScreenTest, ReadKeyReturnsAtOnce) {
  Fixture f;
  EXPECT_EQ(f.screen.ReadKey(), "");
  f.terminal.Keys({"a", keys::kUp});
  EXPECT_EQ(f.screen.ReadKey(), "a");
  EXPECT_EQ(f.screen.ReadKey(), keys::kUp);
  EXPECT_EQ(f.screen.ReadKey(), "");
  // With the script used up, a wait throws instead of blocking, so a test that supplies too few
  // keys fails rather than hangs.
  EXPECT_THROW(f.screen.WaitKey(), testing::ScriptExhausted);
}

TEST(TextScreenTest, PauseEndsAtOnceAndLeavesAPressedKeyQueued) {
  Fixture f;
  f.screen.Pause(2);
  EXPECT_EQ(f.terminal.pauses, 1);

  // A key typed ahead ends it before it begins: the page it was to show
  // is not drawn, as nobody would see it.
  const int shown = f.terminal.presents;
  f.terminal.Keys({"x"});
  f.screen.Pause(2);
  EXPECT_EQ(f.terminal.pauses, 1);
  EXPECT_EQ(f.terminal.presents, shown);
  // A second pause ends at once on the key still waiting, without waiting.
  f.screen.Pause(2);
  EXPECT_EQ(f.terminal.pauses, 1);
  f.terminal.Keys({"y"});
  // Neither of the two pauses above took the x: it is still first in the queue, ahead of the y
  // typed later.
  EXPECT_EQ(f.screen.ReadKey(), "x");
  EXPECT_EQ(f.screen.WaitKey(), "y");
  EXPECT_EQ(f.screen.ReadKey(), "");
}

TEST(TextScreenTest, EscTrapAbortsOnlyWhileOn) {
  Fixture f;
  // Off: Esc is an ordinary key and the step boundary does nothing.
  f.terminal.Keys({keys::kEsc});
  f.screen.CheckEscTrap();
  EXPECT_EQ(f.screen.ReadKey(), keys::kEsc);

  // On: other keys typed before the Esc stay queued in order.
  f.screen.SetEscTrap(true);
  EXPECT_TRUE(f.screen.EscTrapOn());
  f.terminal.Keys({"a", keys::kEsc, "b"});
  // The check finds the Esc behind the a and removes it alone: a, Esc, b becomes a, b, as the
  // reads below show.
  EXPECT_THROW(f.screen.CheckEscTrap(), EscAbortSignal);
  f.screen.SetEscTrap(false);
  EXPECT_EQ(f.screen.ReadKey(), "a");
  EXPECT_EQ(f.screen.ReadKey(), "b");
  EXPECT_EQ(f.screen.ReadKey(), "");

  // On, with no Esc: nothing happens and the keys wait for ReadKey.
  f.screen.SetEscTrap(true);
  f.terminal.Keys({"1", "2"});
  EXPECT_NO_THROW(f.screen.CheckEscTrap());
  EXPECT_EQ(f.screen.ReadKey(), "1");
  EXPECT_EQ(f.screen.ReadKey(), "2");

  // An Esc seen by a pause is caught at the next step boundary too.
  f.terminal.Keys({keys::kEsc});
  // The trap is still on here, yet the pause itself must not throw; the abort comes from
  // CheckEscTrap, which also takes the Esc off the queue.
  f.screen.Pause(1);
  EXPECT_THROW(f.screen.CheckEscTrap(), EscAbortSignal);
  EXPECT_EQ(f.screen.ReadKey(), "");
}

void ExpectBoxColours(const TextScreen& screen, int row, int col) {
  EXPECT_EQ(screen.CellAt(row, col).fg, 11);
  EXPECT_EQ(screen.CellAt(row, col).bg, 0);
}

TEST(DrawBoxTest, HeightTwoIsTopAndBottomOnly) {
  Fixture f;
  // The arguments are row, column, width and height, so this box covers rows 10 and 11, columns 20
  // to 25, with width - 2 = 4 characters between the corners.
  DrawBox(f.screen, 10, 20, 6, 2);
  EXPECT_EQ(f.screen.RowText(10).substr(19, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(f.screen.RowText(11).substr(19, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
  EXPECT_EQ(f.screen.RowText(9), Blanks(80));
  EXPECT_EQ(f.screen.RowText(12), Blanks(80));
  EXPECT_EQ(f.screen.RowText(10).substr(25), Blanks(55));
  ExpectBoxColours(f.screen, 10, 20);
  ExpectBoxColours(f.screen, 11, 25);
}

TEST(DrawBoxTest, HeightThreeHasOneRowOfSidesAndLeavesTheInside) {
  Fixture f;
  f.screen.SetColour(14, 1);
  f.screen.PlaceCursor(6, 1);
  f.screen.Write(std::string(80, 'x'));
  f.screen.ShowCursor(true);
  DrawBox(f.screen, 5, 10, 8, 3);
  EXPECT_EQ(f.screen.RowText(5).substr(9, 8), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  // Columns 10 and 17 are the sides: 9 + 1 + 6 + 1 + 63 = 80, so the x's on both sides of each
  // edge are untouched.
  EXPECT_EQ(f.screen.RowText(6), std::string(9, 'x') + "\xBA" + std::string(6, 'x') + "\xBA" + std::string(63, 'x'));
  EXPECT_EQ(f.screen.RowText(7).substr(9, 8), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  ExpectBoxColours(f.screen, 6, 10);
  ExpectBoxColours(f.screen, 6, 17);
  // The text inside keeps its own colours.
  EXPECT_EQ(f.screen.CellAt(6, 11), (Cell{'x', 14, 1}));
  // DrawBox does not restore the 14 on 1 set above, nor the cursor turned on before the call:
  // callers are left with 7 on 0 and a hidden cursor.
  EXPECT_EQ(f.screen.Foreground(), 7);
  EXPECT_EQ(f.screen.Background(), 0);
  EXPECT_FALSE(f.screen.Cursor().visible);
}

TEST(DrawBoxTest, TallerBoxHasSidesOnEveryInnerRow) {
  Fixture f;
  DrawBox(f.screen, 1, 1, 80, 25);
  for (int row = 2; row <= 24; ++row) {
    EXPECT_EQ(f.screen.RowText(row), "\xBA" + Blanks(78) + "\xBA") << "row " << row;
  }
  // The box fills the page down to row 25, column 80. Finding the top edge still in row 1 shows
  // that writing that last corner did not scroll.
  EXPECT_EQ(f.screen.RowText(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(f.screen.RowText(25), "\xC8" + std::string(78, '\xCD') + "\xBC");
}

TEST(ClearBoxTest, BlanksTheRectangleOnlyInNormalColours) {
  Fixture f;
  f.screen.SetColour(14, 4);
  for (int row = 1; row <= 6; ++row) {
    f.screen.PlaceCursor(row, 1);
    f.screen.Write(std::string(20, '#'));
  }
  f.screen.ShowCursor(true);
  // Rows 2 to 4 and columns 3 to 7 are blanked, so column 8 is the first cell on the right that
  // must keep its # in 14 on 4.
  ClearBox(f.screen, 2, 3, 5, 3);
  EXPECT_EQ(f.screen.RowText(1).substr(0, 20), std::string(20, '#'));
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(f.screen.RowText(row).substr(0, 20), "##" + Blanks(5) + std::string(13, '#')) << "row " << row;
    EXPECT_EQ(f.screen.CellAt(row, 3), (Cell{' ', 7, 0}));
    EXPECT_EQ(f.screen.CellAt(row, 8), (Cell{'#', 14, 4}));
  }
  EXPECT_EQ(f.screen.RowText(5).substr(0, 20), std::string(20, '#'));
  EXPECT_EQ(f.screen.Foreground(), 7);
  EXPECT_EQ(f.screen.Background(), 0);
  EXPECT_FALSE(f.screen.Cursor().visible);
}

}  // namespace
}  // namespace tallimon
