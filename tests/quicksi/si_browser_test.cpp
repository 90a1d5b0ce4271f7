// The S/I browser and its two pages: which item each display page holds
// while the user steps, the busy mark, and the pages left behind.
#include "quicksi/si_browser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "quick_books.h"
#include "quicksi/si_pages.h"

namespace tallimon::testing {
namespace {

// Reads from column 41 on, where the account number stands in the page title. stoi skips leading
// blanks and stops at the title that follows; a page without a number there makes it throw, which
// fails the test.
int AccountOn(const Page& page) { return std::stoi(RowOf(page, 1).substr(40)); }
// The month name begins in column 66 on the month/YTD pages. The quick account page has it two
// columns further left, so this is not for use there.
std::string MonthOn(const Page& page) { return TextAt(page, 1, 66, 3); }

// Looks at characters and ignores colours, so a page of coloured blanks still counts as blank.
bool Blank(const Page& page) {
  for (const auto& row : page)
    for (const Cell& cell : row)
      if (cell.ch != ' ') return false;
  return true;
}

// Compares the rows as text; a change of colour alone goes unnoticed.
bool SameText(const Page& a, const Page& b) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (RowOf(a, row) != RowOf(b, row)) return false;
  return true;
}

// One day of the quick account page: day, comment cut to 10, amount.
std::string DayCell(int day, const char* comment, const char* amount) {
  // The cell comes to 28 characters, and a long comment is cut: "Opening day rush" appears as
  // "Opening da".
  char text[64];
  std::snprintf(text, sizeof text, "%3d  %-10.10s %11s ", day, comment, amount);
  return text;
}

// One account line of the month/YTD page with the test books' titles.
std::string MonthRow(int account, double current, double prior) {
  // The year-to-date figure is worked out here as current plus prior, so a page that took it from
  // elsewhere would be caught.
  char text[96];
  std::snprintf(text, sizeof text, "%2d. %-14s   %11.2f  %11.2f  %11.2f  ", account,
                ("Income " + std::to_string(account)).c_str(), current, prior, current + prior);
  return text;
}

bool ShowsBusyMark(const Page& page) {
  const Cell& cell = CellOf(page, 1, 70);
  return TextAt(page, 1, 70, 5) == "Wait " && cell.fg == 23 && cell.bg == 4;
}

// The browser keeps three display pages: the item shown, and one prepared on either side or the
// other way round. A step shows a prepared page at once and then redraws just the page that no
// longer fits.
TEST(BrowseSIPages, AccountsStepBothWaysWithPreparedPages) {
  QuickBooks books;
  books.terminal.recordWaits = true;
  books.terminal.Keys({keys::kUp, keys::kDown, keys::kPgDn, keys::kEsc});
  BrowseSIPages(books.program, 1, 15);
  const auto& waits = books.terminal.waits;
  // A snapshot is taken at each wait for a key, so waits[0] is the opening state and waits[n] the
  // state after n keys.
  ASSERT_EQ(waits.size(), 4u);

  // Opened on account 1, with 2 ahead and 15 behind.
  EXPECT_EQ(waits[0].visible, 1);
  EXPECT_EQ(waits[0].active, 1);
  EXPECT_EQ(AccountOn(waits[0].pages[1]), 1);
  EXPECT_EQ(AccountOn(waits[0].pages[2]), 2);
  EXPECT_EQ(AccountOn(waits[0].pages[0]), 15);
  EXPECT_FALSE(waits[0].cursor.visible);

  // Up shows the prepared 15 and draws 14 on the page behind; the other
  // two pages keep their text.
  EXPECT_EQ(waits[1].visible, 0);
  EXPECT_EQ(AccountOn(waits[1].pages[0]), 15);
  EXPECT_EQ(AccountOn(waits[1].pages[2]), 14);
  EXPECT_TRUE(SameText(waits[1].pages[0], waits[0].pages[0]));
  EXPECT_TRUE(SameText(waits[1].pages[1], waits[0].pages[1]));

  // Down from 15 shows 1 again and prepares 2.
  EXPECT_EQ(waits[2].visible, 1);
  EXPECT_EQ(AccountOn(waits[2].pages[1]), 1);
  EXPECT_EQ(AccountOn(waits[2].pages[2]), 2);
  EXPECT_EQ(AccountOn(waits[2].pages[0]), 15);

  // Page Down steps forward like Down. Page 2 already holds account 2, so page 0 is the one
  // redrawn, from 15 to 3.
  EXPECT_EQ(waits[3].visible, 2);
  EXPECT_EQ(AccountOn(waits[3].pages[2]), 2);
  EXPECT_EQ(AccountOn(waits[3].pages[0]), 3);
  EXPECT_EQ(books.terminal.beeps, 0);
}

TEST(BrowseSIPages, ForwardWrapsFromTheLastAccount) {
  QuickBooks books;
  books.terminal.recordWaits = true;
  // Down and Right alternate, so both have to step forward.
  for (int n = 0; n < 15; ++n) books.terminal.Keys({n % 2 ? keys::kRight : keys::kDown});
  books.terminal.Keys({keys::kEnter});
  BrowseSIPages(books.program, 1, 15);
  const auto& waits = books.terminal.waits;
  ASSERT_EQ(waits.size(), 16u);
  // The first wait shows account 1, the fifteenth account 15, and the sixteenth account 1 again.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(AccountOn(waits[n].pages[waits[n].visible]), n % 15 + 1);
}

TEST(BrowseSIPages, BusyMarkBlinksOnTheShownPageWhileTheNextIsDrawn) {
  QuickBooks books;
  books.terminal.recordWaits = true;
  books.terminal.Keys({keys::kDown, keys::kLeft, keys::kEsc});
  BrowseSIPages(books.program, 1, 15);
  const auto& waits = books.terminal.waits;
  const auto& shown = books.terminal.shown;
  ASSERT_EQ(waits.size(), 3u);
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    int marked = 0;
    // presentsBefore tells how many frames had been presented when a wait began, so this range
    // holds the frames drawn in answer to one key.
    for (std::size_t i = waits[step].presentsBefore; i < waits[step + 1].presentsBefore; ++i) {
      if (!ShowsBusyMark(shown[i])) continue;
      ++marked;
      // The mark stands on the page being left.
      EXPECT_EQ(AccountOn(shown[i]), step == 0 ? 1 : 2);
    }
    // The mark has to appear in exactly one frame for each step, forward with Down and back with
    // Left.
    EXPECT_EQ(marked, 1);
    // The last frame before the next wait is what the user is left looking at, so the mark must be
    // gone from it.
    EXPECT_EQ(TextAt(shown[waits[step + 1].presentsBefore - 1], 1, 70, 5), "     ");
  }
}

TEST(BrowseSIPages, OtherKeysBeep) {
  QuickBooks books;
  books.terminal.recordWaits = true;
  books.terminal.Keys({keys::kHome, keys::kEnd, keys::F(1), "a", " ", keys::kEsc});
  BrowseSIPages(books.program, 1, 15);
  // Five keys without a meaning here give five beeps. The Esc that follows leaves silently.
  EXPECT_EQ(books.terminal.beeps, 5);
  for (const auto& wait : books.terminal.waits) {
    EXPECT_EQ(wait.visible, 1);
    EXPECT_EQ(AccountOn(wait.pages[1]), 1);
  }
}

// Depending on the script, the browser is left while page 0, 1 or 2 is showing. Whichever it was,
// the caller must get back page 0 as both active and visible, with the cursor on again.
TEST(BrowseSIPages, LeavesThreeBlankPages) {
  const std::vector<std::vector<std::string>> scripts = {
      {keys::kEnter}, {keys::kEsc}, {keys::kUp, keys::kEsc}, {keys::kDown, keys::kDown, keys::kEnter}};
  for (int mode : {1, 2}) {
    for (const auto& script : scripts) {
      SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(script.size()) + " keys");
      QuickBooks books;
      for (const auto& key : script) books.terminal.Keys({key});
      // Mode 1 steps through the 15 accounts and mode 2 through the 12 months.
      BrowseSIPages(books.program, mode, mode == 1 ? 15 : 12);
      for (int page = 0; page < 3; ++page) EXPECT_TRUE(Blank(books.screen.PageCells(page))) << "page " << page;
      EXPECT_EQ(books.screen.ActivePage(), 0);
      EXPECT_EQ(books.screen.VisiblePage(), 0);
      EXPECT_TRUE(books.screen.Cursor().visible);
    }
  }
}

// Month columns are even and count from the start month, so column 2 is the first month and column
// 24 the twelfth. With a year starting in July, column 14 is the seventh month, January. The
// neighbours wrap at both ends of the twelve.
TEST(BrowseSIPages, MonthsOpenOnTheWorkingMonthWithNeighbours) {
  struct Case {
    int startMonth;
    int monthColumn;
    const char* shown;
    const char* next;
    const char* previous;
  };
  const Case cases[] = {
      {1, 2, "JAN", "FEB", "DEC"}, {1, 24, "DEC", "JAN", "NOV"}, {7, 2, "JUL", "AUG", "JUN"}, {7, 14, "JAN", "FEB", "DEC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    QuickBooks books;
    books.state.StartMonth = c.startMonth;
    // The names depend on the start month and have to be rebuilt after it is changed, before the
    // browser draws any page.
    BuildMonthNames(books.state);
    books.state.MonthColumn = c.monthColumn;
    books.terminal.recordWaits = true;
    books.terminal.Keys({keys::kEsc});
    BrowseSIPages(books.program, 2, 12);
    ASSERT_EQ(books.terminal.waits.size(), 1u);
    const WaitSnapshot& wait = books.terminal.waits[0];
    EXPECT_EQ(wait.visible, 1);
    EXPECT_EQ(MonthOn(wait.pages[1]), c.shown);
    EXPECT_EQ(MonthOn(wait.pages[2]), c.next);
    EXPECT_EQ(MonthOn(wait.pages[0]), c.previous);
  }
}

TEST(SIPages, QuickAccountPage) {
  QuickBooks books;
  LedgerState& state = books.state;
  state.DailyComments(1) = "Opening day rush";
  state.DailyComments(16) = "Fair";
  state.QuickAmounts(1, 3) = 12.5;
  state.QuickAmounts(16, 3) = 100;
  state.QuickAmounts(31, 3) = -2.25;
  // This amount belongs to account 4. Day 2 of account 3 must still show 0.00, and the total must
  // not include it.
  state.QuickAmounts(2, 4) = 999;
  // Page 2 is made both active and visible so that the drawing goes there; page 0 is later checked
  // to be untouched.
  books.screen.SetPages(2, 2);
  DrawQuickAccountPage(books.program, 3);
  const Page& page = books.screen.PageCells(2);

  EXPECT_EQ(TextAt(page, 1, 20, 48), std::string("Quick S/I   Account # 3  Income 3      ") + "    " + " JAN ");
  EXPECT_EQ(CellOf(page, 1, 20).fg, 14);
  EXPECT_EQ(CellOf(page, 1, 64).bg, 7);
  EXPECT_EQ(TextAt(page, 2, 10, 58), "Day  Comment         Amount    Day  Comment         Amount");
  // Days 1 to 15 run down the left half and 16 to 30 down the right, so day 1 shares row 3 with
  // day 16. Two cells of 28 characters and a gap of three make up the 59.
  EXPECT_EQ(TextAt(page, 3, 10, 59), DayCell(1, "Opening day rush", "12.50") + "   " + DayCell(16, "Fair", "100.00"));
  EXPECT_EQ(TextAt(page, 4, 10, 59), DayCell(2, "", "0.00") + "   " + DayCell(17, "", "0.00"));
  EXPECT_EQ(TextAt(page, 17, 41, 28), DayCell(30, "", "0.00"));
  // Day 31 has no partner on the left and stands alone on row 18, in the right half.
  EXPECT_EQ(RowOf(page, 18).substr(40), DayCell(31, "", "-2.25") + std::string(12, ' '));
  // The total comes from the day amounts: 12.50 + 100.00 - 2.25 = 110.25. The account's month
  // total was not set in this test.
  EXPECT_EQ(TextAt(page, 21, 44, 24), "Total             110.25");
  EXPECT_EQ(CellOf(page, 21, 44).fg, 1);
  EXPECT_EQ(CellOf(page, 21, 44).bg, 7);
  EXPECT_EQ(CellOf(page, 3, 10).fg, 15);
  EXPECT_EQ(CellOf(page, 3, 15).fg, 7);
  EXPECT_TRUE(Blank(books.screen.PageCells(0)));

  // Account 5 is drawn over account 3 on the same page, and page refers to those live cells. The
  // old 12.50 and 110.25 must be fully replaced.
  DrawQuickAccountPage(books.program, 5);
  EXPECT_EQ(TextAt(page, 3, 26, 11), "       0.00");
  EXPECT_EQ(TextAt(page, 21, 44, 24), "Total               0.00");
}

TEST(SIPages, MonthYtdPage) {
  QuickBooks books;
  LedgerState& state = books.state;
  // Column 4 is February's current figure and column 3, just before it, the prior one. Account 3
  // therefore shows 300.00, 120.50 and 420.50 for the year to date.
  state.SITotals(3, 4) = 300;
  state.SITotals(3, 3) = 120.5;
  state.SITotals(1, 4) = 10;
  state.SITotals(1, 2) = 99;  // another month: not on this page
  DrawSIMonthYtdPage(books.program, 4);
  const Page& page = books.screen.PageCells(0);
  EXPECT_EQ(TextAt(page, 1, 26, 44), "Month/Year-to-Date Sales/Income         FEB ");
  EXPECT_EQ(TextAt(page, 2, 10, 63), "##  Account              Current        Prior          YTD     ");
  EXPECT_EQ(TextAt(page, 3, 10, 60), MonthRow(1, 10, 0));
  // Account n stands on row n + 2, so account 3 is on row 5 and account 15 on row 17, directly
  // above the total.
  EXPECT_EQ(TextAt(page, 5, 10, 60), MonthRow(3, 300, 120.5));
  EXPECT_EQ(TextAt(page, 17, 10, 60), MonthRow(15, 0, 0));
  char total[64];
  // The totals add each column down the page: 300 + 10 = 310 current, 120.50 prior, and 430.50
  // together.
  std::snprintf(total, sizeof total, "Total            %11.2f  %11.2f  %11.2f", 310.0, 120.5, 430.5);
  EXPECT_EQ(TextAt(page, 18, 14, 54), total);
  EXPECT_EQ(CellOf(page, 5, 10).fg, 15);
  EXPECT_EQ(CellOf(page, 5, 40).fg, 7);
  EXPECT_EQ(CellOf(page, 18, 14).bg, 7);
}

}  // namespace
}  // namespace tallimon::testing
