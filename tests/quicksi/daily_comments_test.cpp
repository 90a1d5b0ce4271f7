// The daily comments screen: where each day's comment is listed, what is
// stored, and how the two fields are left.
#include "quicksi/daily_comments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quick_books.h"

namespace tallimon::testing {
namespace {

// These tests queue keys, run EditDailyComments over a set of test books, and compare the comments
// held in the state with the text and colours on the page left on show. An entered comment takes
// two fields, the day and then the text; it is stored padded to ten characters and redrawn in a
// listing of three day columns. The keys must be queued before the call, and a script that runs
// out while the editor still waits throws ScriptExhausted, which one test uses to look at the open
// dialog.
TEST(DailyComments, ScreenLayout) {
  QuickBooks books;
  books.state.DailyComments(1) = "ABCDEFGHIJKLMNOPQRST";
  books.state.DailyComments(31) = "ABCDEFGHIJKLMNOPQRST";
  books.terminal.Keys({keys::kEsc});
  EditDailyComments(books.program);
  const Page& page = books.Shown();
  EXPECT_EQ(TextAt(page, 1, 25, 27), "Daily Sales/Income Comments");
  EXPECT_EQ(TextAt(page, 2, 25, 26), "----- ------------ -------");
  EXPECT_EQ(TextAt(page, 3, 1, 60), "        Day  Comment        Day  Comment        Day  Comment");
  // Texts loaded from a file are cut to the listing's width.
  EXPECT_EQ(RowOf(page, 4).substr(0, 53), "          1. ABCDEFGHIJKLMNO 11.                 21. ");
  // Day 31 gets one character less than the others: its text starts at column 54 and 14 letters
  // end at column 67, leaving column 68 blank.
  EXPECT_EQ(TextAt(page, 14, 45, 23), "     31. ABCDEFGHIJKLMN");
  EXPECT_EQ(TextAt(page, 14, 68, 1), " ");
  EXPECT_EQ(CellOf(page, 4, 11).fg, 15);
  EXPECT_EQ(CellOf(page, 4, 14).fg, 7);
  EXPECT_EQ(CellOf(page, 3, 9).fg, 10);
  EXPECT_EQ(TextAt(page, 17, 5, 23), "Quick Sales/Income Menu");
  EXPECT_EQ(TextAt(page, 17, 55, 19), "Working Month: JAN ");
  EXPECT_EQ(TextAt(page, 18, 5, 20), "Enter Daily Comments");
  EXPECT_EQ(TextAt(page, 20, 10, 22), "Date of Comment   [  ]");
}

TEST(DailyComments, StoredPaddedAndListedInPlace) {
  struct Case {
    int day;
    int row;
    int col;
  };
  // Ten days to a column, starting at row 4, with columns 20 apart: day 15 is the fifth of the
  // second column, so row 8, column 34. Day 31 goes below day 30, in row 14.
  const Case cases[] = {{1, 4, 14}, {10, 13, 14}, {11, 4, 34}, {15, 8, 34}, {20, 13, 34},
                        {21, 4, 54}, {30, 13, 54}, {31, 14, 54}};
  for (const Case& c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.day));
    QuickBooks books;
    books.Fields({std::to_string(c.day), "Fair"});
    // This last Enter meets the empty day field and leaves the editor.
    books.terminal.Keys({keys::kEnter});
    EditDailyComments(books.program);
    EXPECT_EQ(books.state.DailyComments(c.day), "Fair      ");
    const Page& page = books.Shown();
    EXPECT_EQ(TextAt(page, c.row, c.col, 4), "Fair");
    EXPECT_EQ(CellOf(page, c.row, c.col).fg, 7);
    // The dialog is ready for the next day.
    EXPECT_EQ(TextAt(page, 21, 10, 52), std::string(52, ' '));
    EXPECT_EQ(TextAt(page, 20, 10, 22), "Date of Comment   [  ]");
    EXPECT_TRUE(books.terminal.Empty());
  }
}

// A comment read from a file may fill its whole listing column; the one
// that replaces it blanks the column, so no character of the old one stays,
// and nothing beside the column is touched.
TEST(DailyComments, AReplacedLongCommentLeavesNothingInItsColumn) {
  struct Case {
    int day;
    int row;
    int col;
    int width;
  };
  const Case cases[] = {{1, 4, 14, 15}, {15, 8, 34, 15}, {30, 13, 54, 15}, {31, 14, 54, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE("day " + std::to_string(c.day));
    QuickBooks books;
    // Every day is filled, so that damage to a neighbouring comment would show too.
    for (int d = 1; d <= kDays; ++d) books.state.DailyComments(d) = "ABCDEFGHIJKLMNOPQRST";
    books.Fields({std::to_string(c.day), "Fair"});
    books.terminal.Keys({keys::kEnter});
    EditDailyComments(books.program);
    const Page& page = books.Shown();
    // The stored text is only 10 long while the column is up to 15 wide, so drawing the text alone
    // would leave the old letters K to O standing.
    EXPECT_EQ(TextAt(page, c.row, c.col, c.width), "Fair" + std::string(static_cast<std::size_t>(c.width - 4), ' '));
    EXPECT_EQ(TextAt(page, c.row, c.col - 1, 1), " ");
    EXPECT_EQ(TextAt(page, c.row, c.col + c.width, 1), " ");
    // The neighbouring days' comments stand as they were.
    if (c.day <= 30) {
      // Checks the day below, or the day above for a comment in row 13: under day 30 stands day
      // 31, whose text is cut to 14 and would not match.
      EXPECT_EQ(TextAt(page, c.row + 1 <= 13 ? c.row + 1 : c.row - 1, c.col, 15), "ABCDEFGHIJKLMNO");
    }
  }
}

TEST(DailyComments, EnterOnTheUntouchedCommentErasesIt) {
  QuickBooks books;
  books.state.DailyComments(7) = "old note  ";
  // The empty text queues just its Enter, so the comment field is left untouched.
  books.Fields({"7", ""});
  books.terminal.Keys({keys::kEnter});
  EditDailyComments(books.program);
  // Erasing stores ten blanks, not an empty string.
  EXPECT_EQ(books.state.DailyComments(7), std::string(10, ' '));
  EXPECT_EQ(TextAt(books.Shown(), 10, 14, 10), std::string(10, ' '));
}

TEST(DailyComments, UpKeepsTheOldCommentAndTheDay) {
  QuickBooks books;
  books.state.DailyComments(7) = "old note  ";
  books.Fields({"7"});
  books.terminal.Type("new");
  books.terminal.Keys({keys::kUp});
  // No key follows the Up, so the editor runs out of script at the day field and the dialog can be
  // checked as it stood there.
  EXPECT_THROW(EditDailyComments(books.program), ScriptExhausted);
  EXPECT_EQ(books.state.DailyComments(7), "old note  ");
  EXPECT_EQ(TextAt(books.Shown(), 20, 10, 22), "Date of Comment   [7 ]");
  EXPECT_EQ(TextAt(books.Shown(), 21, 10, 29), "Current comment :  old note  ");
}

TEST(DailyComments, RefusedDaysAndLeaving) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int beeps;
  };
  // Each row ends with a key that leaves the editor, since the script must be used up exactly.
  // Enter leaves from an empty day, but Up and Down there are refused.
  const Case cases[] = {
      {"Enter on the empty day leaves", {keys::kEnter}, 0},
      {"Esc on the day leaves", {keys::kEsc}, 0},
      {"Down on the empty day beeps", {keys::kDown, keys::kEnter}, 1},
      {"Up on the empty day beeps", {keys::kUp, keys::kEsc}, 1},
      {"day 32 beeps", {"3", "2", keys::kEnter, keys::kEsc}, 1},
      {"day 0 beeps", {"0", keys::kEnter, keys::kEsc}, 1},
      {"Esc in the comment leaves", {"4", keys::kEnter, "x", keys::kEsc}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickBooks books;
    // Day 4 is the one opened by the last case, whose typed "x" must not replace this text.
    books.state.DailyComments(4) = "kept      ";
    for (const auto& key : c.keys) books.terminal.Keys({key});
    EditDailyComments(books.program);
    EXPECT_EQ(books.terminal.beeps, c.beeps);
    EXPECT_TRUE(books.terminal.Empty());
    EXPECT_EQ(books.state.DailyComments(4), "kept      ");
  }
}

TEST(DailyComments, EscKeepsCommentsStoredBefore) {
  QuickBooks books;
  books.Fields({"2", "one"});
  books.Fields({"3"});
  books.terminal.Type("two");
  books.terminal.Keys({keys::kEsc});
  EditDailyComments(books.program);
  EXPECT_EQ(books.state.DailyComments(2), "one       ");
  // Still the empty string: had Esc stored anything, even an empty field, the comment would be ten
  // characters long.
  EXPECT_EQ(books.state.DailyComments(3), "");
}

}  // namespace
}  // namespace tallimon::testing
