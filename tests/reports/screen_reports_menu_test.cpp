// The screen reports menu: its lines, leaving it, the month/YTD table and
// the two selected-entries sub-menus reached through it.
#include <gtest/gtest.h>

#include "reports/reports_menus.h"
#include "reports/selected_books.h"

namespace tallimon::testing {
namespace {

// WriteSearchBooks must come first, because it writes all twelve month files empty and would wipe
// the MAR entries. MAR holds one P/E and one S/I entry, both on account 4, so the same search
// tells the two tables apart by payee. The working month JAN has no entries in memory.
void MenuBooks(TestProgram& t) {
  WriteSearchBooks(t);
  WriteMonth(t, "MAR", {Entry(5, "Paper Mill", "reams", "201", 4, 12.00)},
             {Entry(6, "Corner Shop", "cards", "", 4, 33.00)});
  SetWorkingMonth(t, "JAN", {});
}

// Colour 15 on 9 marks the chosen line. Column 15 is where a menu line's text begins, so one cell
// is enough to tell which row is lit.
bool Highlighted(TestProgram& t, int row) {
  return t.screen.CellAt(row, 15).fg == 15 && t.screen.CellAt(row, 15).bg == 9;
}

TEST(ScreenReportsMenu, DrawsItsTitleAndTenLines) {
  TestProgram t;
  MenuBooks(t);
  // With no keys queued, the menu draws itself and throws at its first wait. The exception stops
  // the otherwise endless menu loop and leaves the screen as the user would see it.
  EXPECT_THROW(ScreenReportsMenu(t.program), ScriptExhausted);
  EXPECT_EQ(Cut(t.screen.RowText(3), 15, 20), "Screen Reports Menu ");
  EXPECT_EQ(t.screen.CellAt(3, 15).fg, 14);
  EXPECT_EQ(Cut(t.screen.RowText(3), 50, 19), "Working Month: JAN ");
  // The label "Working Month: " takes 15 columns from column 50, so column 65 is the first letter
  // of the month.
  EXPECT_EQ(t.screen.CellAt(3, 65).bg, 7);
  EXPECT_EQ(t.screen.CellAt(4, 11).ch, 0xC9);
  EXPECT_EQ(t.screen.CellAt(17, 71).ch, 0xBC);
  const char* const lines[] = {"1. Select a New Working Month",
                               "2. P/E - Month/YTD Report ",
                               "3. P/E - All Entries",
                               "4. S/I - Month/YTD Report",
                               "5. S/I - All Detailed Entries",
                               "6. S/I - All Quick Entries",
                               "7. P/L - Monthly/Qtrly/Year Summary",
                               "R. Return to Main Menu",
                               "9. P/E - Selected Entries",
                               "0. S/I - Selected Entries"};
  for (int i = 0; i < 10; ++i) {
    const std::string line = lines[i];
    // The comparison covers just the length of the expected text, so what follows a line on its
    // row is not tested. Line i stands on row 6 + i, which puts R on row 13 and 9 on row 14.
    EXPECT_EQ(Cut(t.screen.RowText(6 + i), 15, static_cast<int>(line.size())), line);
  }
  EXPECT_TRUE(Highlighted(t, 6));
}

TEST(ScreenReportsMenu, LeavesOnREscOrEnterOnTheRLine) {
  const std::vector<std::vector<std::string>> ways = {
      {"R"},
      {"r"},
      {keys::kEsc},
      {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter},
  };
  // Seven Downs take the highlight from row 6 to row 13, the R line. Each way gets a new program,
  // so no highlight or key is carried over.
  for (const auto& way : ways) {
    TestProgram t;
    MenuBooks(t);
    for (const auto& key : way) t.terminal.queue.push_back(key);
    // The call has to return by itself: a menu that stayed open would ask for another key and
    // throw ScriptExhausted.
    ScreenReportsMenu(t.program);
    EXPECT_TRUE(t.terminal.Empty());
  }
}

TEST(ScreenReportsMenu, TheMonthTableOpensOnTheWorkingMonthAndTheHighlightComesBack) {
  TestProgram t;
  MenuBooks(t);
  // Column 2 is JAN's Current figure, so the 7 appears in the table only if it opens on the
  // working month's column.
  t.state.PETotals(1, 2) = 7.0;
  t.terminal.Keys({"2"});
  EXPECT_THROW(ScreenReportsMenu(t.program), ScriptExhausted);
  EXPECT_EQ(Cut(t.screen.RowText(1), 71, 5), " JAN ");
  EXPECT_EQ(Cut(t.screen.RowText(2), 1, 30), " 1.  Expense 1              7.");

  TestProgram again;
  MenuBooks(again);
  // Down and Enter open the table from row 7, and the second Enter closes it. The highlight must
  // then be on row 7 again and not back on row 6.
  again.terminal.Keys({keys::kDown, keys::kEnter, keys::kEnter});
  EXPECT_THROW(ScreenReportsMenu(again.program), ScriptExhausted);
  EXPECT_EQ(Cut(again.screen.RowText(3), 15, 20), "Screen Reports Menu ");
  EXPECT_TRUE(Highlighted(again, 7));
}

TEST(ScreenReportsMenu, NineAndZeroOpenTheSearchSubMenus) {
  struct Case {
    std::string key;
    std::string title;
    std::string found;  // the payee the account-4 search finds in MAR
  };
  const Case cases[] = {
      {"9", "Selected P/E Entries", "Paper Mill"},
      {"0", "Selected Detailed S/I Entries", "Corner Shop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    {
      TestProgram t;
      MenuBooks(t);
      t.terminal.Keys({c.key});
      EXPECT_THROW(ScreenReportsMenu(t.program), ScriptExhausted);
      // The reports menu's title stays on row 3 while the sub-menu puts its own title on row 5.
      EXPECT_EQ(Cut(t.screen.RowText(3), 15, 20), "Screen Reports Menu ");
      EXPECT_EQ(Cut(t.screen.RowText(5), 15, static_cast<int>(c.title.size())), c.title);
      EXPECT_EQ(t.screen.CellAt(5, 15).fg, 14);
      EXPECT_EQ(Cut(t.screen.RowText(6), 15, 20), "1. Search for Acct #");
      EXPECT_EQ(Cut(t.screen.RowText(7), 15, 19), "2. Search for Name ");
      EXPECT_EQ(Cut(t.screen.RowText(8), 15, 32), "R. Return to Screen Reports Menu");
      EXPECT_EQ(t.screen.CellAt(13, 71).ch, 0xBC);
    }
    {
      // Through the sub-menu to a search, stopped at its last wait.
      TestProgram t;
      MenuBooks(t);
      // The keys choose the account search, then give account 4 and MAR as both start and end
      // month. The script ends while the results are on screen, so they can be read before a key
      // dismisses them.
      t.terminal.Keys({c.key, "1", "4", keys::kEnter, "m", "a", "r", keys::kEnter, "m", "a", "r", keys::kEnter});
      EXPECT_THROW(ScreenReportsMenu(t.program), ScriptExhausted);
      EXPECT_EQ(Cut(t.screen.RowText(2), 15, static_cast<int>(c.found.size())), c.found);
      EXPECT_EQ(Cut(t.screen.RowText(23), 8, 20), "No. of Matches     1");
    }
    {
      // After a name search chosen on its line the sub-menu opens there.
      TestProgram t;
      MenuBooks(t);
      // Esc leaves the name form before anything is searched, and the sub-menu comes back lit on
      // row 7, its second line.
      t.terminal.Keys({c.key, keys::kDown, keys::kEnter, keys::kEsc});
      EXPECT_THROW(ScreenReportsMenu(t.program), ScriptExhausted);
      EXPECT_TRUE(Highlighted(t, 7));
    }
  }
}

TEST(ScreenReportsMenu, LeavingTheSubMenuReturnsToTheReportsMenu) {
  TestProgram t;
  MenuBooks(t);
  // Eight Downs reach row 14, past the R line. That row lies below the sub-menu's box, which ends
  // on row 13, so finding its text there shows that the longer menu was drawn again.
  for (int i = 0; i < 8; ++i) t.terminal.Keys({keys::kDown});
  t.terminal.Keys({keys::kEnter, "R"});
  EXPECT_THROW(ScreenReportsMenu(t.program), ScriptExhausted);
  EXPECT_EQ(Cut(t.screen.RowText(14), 15, 25), "9. P/E - Selected Entries");
  EXPECT_TRUE(Highlighted(t, 14));
}

}  // namespace
}  // namespace tallimon::testing
