// The Quick S/I menu driven through the scripted terminal: its screen, the
// Enter, Delete and Move actions and what they do to the books.
#include "quicksi/quick_si_menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "quick_books.h"

namespace tallimon::testing {
namespace {

// Account n is listed on screen row n + 1, so account 3 is read from row 4. Its total fills the 11
// columns from 42 to 52.
std::string TotalAt(const Page& page, int account) { return TextAt(page, account + 1, 42, 11); }
std::string GrandTotal(const Page& page) { return TextAt(page, 7, 60, 12); }

// Runs the menu until the script runs out inside it.
void RunUntilScriptEnds(QuickBooks& books) { EXPECT_THROW(QuickSIMenu(books.program), ScriptExhausted); }

// Accounts 3 and 15 hold amounts and the others nothing, so the list shows a positive, a negative
// and a zero figure. "R" leaves the menu, and the page it leaves behind is what gets checked.
TEST(QuickSIMenuScreen, ListsAccountsTotalsAndMenu) {
  QuickBooks books;
  books.Hold(5, 3, 25);
  books.Hold(9, 15, -4.5);
  books.terminal.Keys({"R"});
  QuickSIMenu(books.program);
  const Page& page = books.Shown();

  EXPECT_EQ(TextAt(page, 1, 1, 51), "Quick Sales/Income  -   Titles         Quick Totals");
  EXPECT_EQ(TextAt(page, 4, 20, 33), "  3. Income 3               25.00");
  EXPECT_EQ(TextAt(page, 16, 20, 33), " 15. Income 15              -4.50");
  // Account 1 holds nothing and is still listed with 0.00 rather than a blank.
  EXPECT_EQ(TextAt(page, 2, 40, 13), "         0.00");
  // Number, title and amount on one account line each have their own colours, so one cell of each
  // part is sampled.
  EXPECT_EQ(CellOf(page, 4, 20).fg, 15);
  EXPECT_EQ(CellOf(page, 4, 25).fg, 10);
  EXPECT_EQ(CellOf(page, 4, 50).fg, 0);
  EXPECT_EQ(CellOf(page, 4, 50).bg, 7);

  EXPECT_EQ(TextAt(page, 5, 60, 12), "   Total    ");
  EXPECT_EQ(TextAt(page, 6, 60, 12), "Quick Income");
  // The grand total adds the accounts with their signs: 25.00 - 4.50 = 20.50.
  EXPECT_EQ(GrandTotal(page), "       20.50");
  EXPECT_EQ(CellOf(page, 7, 70).fg, 1);
  EXPECT_EQ(CellOf(page, 7, 70).bg, 15);

  EXPECT_EQ(TextAt(page, 17, 5, 23), "Quick Sales/Income Menu");
  EXPECT_EQ(TextAt(page, 17, 55, 19), "Working Month: JAN ");
  EXPECT_EQ(TextAt(page, 19, 5, 29), "1. Select a New Working Month");
  EXPECT_EQ(TextAt(page, 22, 5, 26), "4. Move Quick Sales/Income");
  EXPECT_EQ(TextAt(page, 19, 38, 22), "5. Enter Daily Comment");
  EXPECT_EQ(TextAt(page, 21, 38, 22), "R. Return to Main Menu");
  EXPECT_EQ(TextAt(page, 22, 38, 22), "8. Edit Account Titles");
}

// The entry form opens again after each accepted entry, so "2" is chosen once for both entries.
// The script then runs out inside a third, empty form, which is why the dialog heading and its
// labels are still on the screen.
TEST(QuickSIMenuEnter, SameDayAndAccountAddUp) {
  QuickBooks books;
  books.Hold(1, 1, 100);
  books.Detailed(3, 40);
  books.terminal.Keys({"2"});
  books.Fields({"5", "3", "12.50"});
  books.Fields({"5", "3", "12.50"});
  RunUntilScriptEnds(books);

  EXPECT_EQ(books.state.QuickAmounts(5, 3), 25.0);
  EXPECT_EQ(books.state.QuickMonthTotals(3), 25.0);
  // The S/I total for the month covers both kinds of income: 40.00 detailed plus 25.00 quick.
  // Column 2 belongs to the working month, January, and the detailed part must stay at 40.00.
  EXPECT_EQ(books.state.SITotals(3, 2), 65.0);
  EXPECT_EQ(books.state.DetailedMonthTotals(3), 40.0);
  const Page& page = books.Shown();
  EXPECT_EQ(TotalAt(page, 3), "      25.00");
  // Account 1 holds 100.00 from the setup, so the grand total must be 125.00 and not just the
  // account that was changed.
  EXPECT_EQ(GrandTotal(page), "      125.00");
  EXPECT_EQ(TextAt(page, 18, 5, 18), "Entering Quick S/I");
  EXPECT_EQ(TextAt(page, 19, 25, 12), "Date    [  ]");
  EXPECT_EQ(books.terminal.beeps, 0);
}

// Entering has no check against what the day holds, unlike Delete and Move: 25 - 30 leaves the day
// at -5.00, and the month's S/I total follows it below zero.
TEST(QuickSIMenuEnter, NegativeAmountReduces) {
  QuickBooks books;
  books.Hold(5, 3, 25);
  books.terminal.Keys({"2"});
  books.Fields({"5", "3", "-30"});
  RunUntilScriptEnds(books);
  EXPECT_EQ(books.state.QuickAmounts(5, 3), -5.0);
  EXPECT_EQ(books.state.SITotals(3, 2), -5.0);
  EXPECT_EQ(TotalAt(books.Shown(), 3), "      -5.00");
}

// A total of nine integer digits is shown with a "%" and runs past its
// field; once it fits again no digit of the wide figure may stay behind.
TEST(QuickSIMenuEnter, AFigureThatFitsAgainLeavesNoTraceOfTheWideOne) {
  QuickBooks books;
  books.Hold(1, 1, 100000000.5);
  books.terminal.Keys({"2"});
  books.Fields({"1", "1", "-1"});
  RunUntilScriptEnds(books);
  const Page& page = books.Shown();
  // The account's figure ends in column 52 and the grand total's in column 71. Both reads go on
  // past the field, by seven and nine columns, because leftover digits would stand there.
  EXPECT_EQ(TextAt(page, 2, 40, 20), "  99999999.50       ");
  EXPECT_EQ(TextAt(page, 7, 60, 21), " 99999999.50         ");
}

// An amount can be taken off when it has the same sign as the held amount and is no larger in
// size. Zero counts as a sign of its own, so it is refused against 25 but accepted against 0. From
// -20, taking -5 leaves -15, while taking 5 is refused.
TEST(QuickSIMenuDelete, TakesOffOnlyWhatTheDayHolds) {
  struct Case {
    const char* name;
    double held;
    const char* typed;
    bool refused;
    double after;
    const char* message;
  };
  const Case cases[] = {
      {"more than held", 25, "30", true, 25, "QUICK S/I Acct  3 on day  5 has only $    25.00"},
      {"part of it", 25, "10", false, 15, nullptr},
      {"all of it", 25, "25", false, 0, nullptr},
      {"zero from an amount", 25, "0", true, 25, "QUICK S/I Acct  3 on day  5 has only $    25.00"},
      {"zero from nothing", 0, "0", false, 0, nullptr},
      {"other sign", 25, "-5", true, 25, "QUICK S/I Acct  3 on day  5 has only $    25.00"},
      {"from a negative", -20, "-5", false, -15, nullptr},
      {"positive from a negative", -20, "5", true, -20, "QUICK S/I Acct  3 on day  5 has only $   -20.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickBooks books;
    // A second account with 100.00 shows that the deletion leaves other accounts alone and that
    // the grand total covers them.
    books.Hold(1, 1, 100);
    books.Hold(5, 3, c.held);
    books.Detailed(3, 40);
    books.terminal.Keys({"3"});
    books.Fields({"5", "3", c.typed});
    RunUntilScriptEnds(books);

    EXPECT_EQ(books.state.QuickAmounts(5, 3), c.after);
    EXPECT_EQ(books.state.QuickMonthTotals(3), c.after);
    // The 40.00 of detailed income is not open to this action, so deleting 10 from 25 must leave
    // 40 + 15 = 55.00 in the S/I total.
    EXPECT_EQ(books.state.SITotals(3, 2), 40 + c.after);
    const Page& page = books.Shown();
    EXPECT_EQ(TextAt(page, 18, 5, 18), "Deleting Quick S/I");
    // The refusal is 47 characters long and has to be gone once the pause is over; the 50 blanks
    // checked reach a little past its end.
    EXPECT_EQ(TextAt(page, 22, 18, 50), std::string(50, ' '));
    if (c.refused) {
      // The message can be read just from the frame kept at the pause, since the final page no
      // longer shows it. The size is asserted first because the next line indexes the frame.
      ASSERT_EQ(books.terminal.pauseFrames.size(), 1u);
      const Page& shown = books.terminal.pauseFrames[0];
      EXPECT_EQ(TextAt(shown, 22, 18, 47), c.message);
      EXPECT_EQ(CellOf(shown, 22, 18).fg, 12);
      EXPECT_EQ(books.terminal.beeps, 1);
    } else {
      EXPECT_TRUE(books.terminal.pauseFrames.empty());
      EXPECT_EQ(books.terminal.beeps, 0);
      char expected[16];
      std::snprintf(expected, sizeof expected, "%11.2f", c.after);
      EXPECT_EQ(TotalAt(page, 3), expected);
      // After 10 is taken from 25, the account shows 15.00 and the grand total 115.00, with the
      // 100.00 of account 1 included.
      std::snprintf(expected, sizeof expected, "%12.2f", 100 + c.after);
      EXPECT_EQ(GrandTotal(page), expected);
    }
  }
}

// The held amount is a sum of cents with binary residue (0.70 - 0.40 is
// 0.29999999999999993): the 0.30 it shows can still be taken off.
TEST(QuickSIMenuDelete, HeldAmountIsComparedInCents) {
  QuickBooks books;
  books.terminal.Keys({"2"});
  books.Fields({"5", "3", "0.70"});
  books.Fields({"5", "3", "-0.40"});
  // Enter on the untouched day abandons the entry form that opened after the second entry, and "3"
  // is then read by the menu as its Delete choice.
  books.terminal.Keys({keys::kEnter, "3"});
  books.Fields({"5", "3", "0.30"});
  RunUntilScriptEnds(books);
  EXPECT_TRUE(books.terminal.pauseFrames.empty());
  // The comparison is exact. Plainly subtracting 0.30 from 0.29999999999999993 would leave about
  // -5.6e-17, so the result has to be brought to zero as well as the deletion allowed.
  EXPECT_EQ(books.state.QuickAmounts(5, 3), 0.0);
  EXPECT_EQ(books.state.QuickMonthTotals(3), 0.0);
  EXPECT_EQ(books.state.SITotals(3, 2), 0.0);
}

// A day holding 0.1 + 0.2 (0.30000000000000004) and all of it taken off
// again by each action: the day, the account's quick month total and its
// S/I total for the month come out exactly 0, not a residue of 5.6e-17.
TEST(QuickSIMenuActions, TakingAllOffLeavesExactZeros) {
  // The fields list everything the action asks for in order. For the move that is the source day,
  // account and amount, followed by the target day and account.
  struct Case {
    const char* name;
    const char* choice;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"enter the negative", "2", {"5", "3", "-0.30"}},
      {"delete", "3", {"5", "3", "0.30"}},
      {"move to another account", "4", {"5", "3", "0.30", "6", "4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickBooks books;
    books.Hold(5, 3, 0.1);
    books.Hold(5, 3, 0.2);
    books.terminal.Keys({c.choice});
    for (const auto& field : c.fields) books.Fields({field});
    RunUntilScriptEnds(books);
    // A refusal would pause with a message, so an empty list shows that 0.30 was accepted against
    // the slightly larger held sum.
    EXPECT_TRUE(books.terminal.pauseFrames.empty());
    EXPECT_EQ(books.state.QuickAmounts(5, 3), 0.0);
    EXPECT_EQ(books.state.QuickMonthTotals(3), 0.0);
    EXPECT_EQ(books.state.SITotals(3, 2), 0.0);
  }
}

// Moving 15 of 25 from day 5, account 3 to day 6, account 4 must change both accounts' quick and
// S/I totals. Source and target differ in day as well as account, so a mix-up of either would
// show.
TEST(QuickSIMenuMove, MovesBetweenDaysAndAccounts) {
  QuickBooks books;
  books.Hold(5, 3, 25);
  books.Detailed(3, 40);
  books.Detailed(4, 7);
  books.terminal.Keys({"4"});
  books.Fields({"5", "3", "15"});
  books.Fields({"6", "4"});
  RunUntilScriptEnds(books);

  const LedgerState& state = books.state;
  EXPECT_EQ(state.QuickAmounts(5, 3), 10.0);
  EXPECT_EQ(state.QuickAmounts(6, 4), 15.0);
  EXPECT_EQ(state.QuickMonthTotals(3), 10.0);
  EXPECT_EQ(state.QuickMonthTotals(4), 15.0);
  // Each account keeps its own detailed income: 40 + 10 = 50 for the source and 7 + 15 = 22 for
  // the target.
  EXPECT_EQ(state.SITotals(3, 2), 50.0);
  EXPECT_EQ(state.SITotals(4, 2), 22.0);
  const Page& page = books.Shown();
  EXPECT_EQ(TotalAt(page, 3), "      10.00");
  EXPECT_EQ(TotalAt(page, 4), "      15.00");
  // A move shifts income between accounts without creating any, so the grand total stays at the
  // 25.00 it had before.
  EXPECT_EQ(GrandTotal(page), "       25.00");
  EXPECT_EQ(TextAt(page, 18, 5, 16), "Moving Quick S/I");
  // After the move the dialog is drawn again for the next one, with the source half starting at
  // column 16 and the target half at column 45.
  EXPECT_EQ(TextAt(page, 19, 16, 20), "From :  Date    [  ]");
  EXPECT_EQ(TextAt(page, 19, 45, 17), "To : Date    [  ]");
  EXPECT_EQ(TextAt(page, 20, 50, 12), "Acct #  [  ]");
}

TEST(QuickSIMenuMove, SameDayAndAccountChangesNothing) {
  QuickBooks books;
  books.Hold(5, 3, 0.1);
  books.Hold(5, 3, 0.2);  // 0.30000000000000004: a move off and back would not restore it
  // The figures are saved as the books hold them, residue included, because the checks below ask
  // for exactly the same doubles and not for values close to 0.30.
  const double held = books.state.QuickAmounts(5, 3);
  const double month = books.state.QuickMonthTotals(3);
  const double total = books.state.SITotals(3, 2);
  books.terminal.Keys({"4"});
  books.Fields({"5", "3", "0.30"});
  books.Fields({"5", "3"});
  RunUntilScriptEnds(books);
  EXPECT_EQ(books.state.QuickAmounts(5, 3), held);
  EXPECT_EQ(books.state.QuickMonthTotals(3), month);
  EXPECT_EQ(books.state.SITotals(3, 2), total);
  // Naming the source again as target is accepted without a beep; it is a move with no effect, not
  // a refused one.
  EXPECT_EQ(books.terminal.beeps, 0);
}

// The amount is checked as soon as the source form is complete. Asking for a target first would
// let the user fill in a second form for a move that cannot happen.
TEST(QuickSIMenuMove, MoreThanHeldIsRefusedBeforeTheTarget) {
  QuickBooks books;
  books.Hold(5, 3, 10);
  books.terminal.Keys({"4"});
  books.Fields({"5", "3", "15"});
  RunUntilScriptEnds(books);
  ASSERT_EQ(books.terminal.pauseFrames.size(), 1u);
  EXPECT_EQ(TextAt(books.terminal.pauseFrames[0], 22, 18, 47), "QUICK S/I Acct  3 on day  5 has only $    10.00");
  EXPECT_EQ(books.state.QuickAmounts(5, 3), 10.0);
  // The next source form is waiting: the target form never opened.
  EXPECT_EQ(books.screen.Cursor().row, 19);
  // Column 33 is the day field of the source half, whose label starts at column 16. The target's
  // day field would put the cursor in column 59.
  EXPECT_EQ(books.screen.Cursor().col, 33);
}

TEST(QuickSIMenuMove, UntouchedTargetDayBeeps) {
  QuickBooks books;
  books.Hold(5, 3, 10);
  books.terminal.Keys({"4"});
  books.Fields({"5", "3", "4"});
  // This Enter reaches the untouched target day. It beeps and the form waits, so the following
  // fields still complete the same move.
  books.terminal.Keys({keys::kEnter});
  books.Fields({"7", "3"});
  RunUntilScriptEnds(books);
  EXPECT_EQ(books.terminal.beeps, 1);
  EXPECT_EQ(books.state.QuickAmounts(5, 3), 6.0);
  EXPECT_EQ(books.state.QuickAmounts(7, 3), 4.0);
  // Both days belong to account 3, so the day amounts become 6.00 and 4.00 while the month total
  // stays at 10.00.
  EXPECT_EQ(books.state.QuickMonthTotals(3), 10.0);
}

TEST(QuickSIMenuChoices, LeavingKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"R", {"R"}},
      {"r", {"r"}},
      {"Esc", {keys::kEsc}},
      {"Enter on the R line",
       {keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter}},
      {"ignored keys first", {"9", "0", keys::kInsert, "R"}},
      {"an abandoned action first", {"2", keys::kEnter, "3", keys::kEsc, "4", keys::kEnter, "R"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickBooks books;
    for (const auto& key : c.keys) books.terminal.Keys({key});
    // If a key failed to leave the menu, the script would run out at the next wait and throw, so a
    // plain return is the proof.
    EXPECT_NO_THROW(QuickSIMenu(books.program));
    EXPECT_TRUE(books.terminal.Empty());
    EXPECT_EQ(books.terminal.beeps, 0);
    // Row 18 carries the heading of an action's dialog. It has to be blank after an abandoned
    // action too.
    EXPECT_EQ(TextAt(books.Shown(), 18, 5, 20), std::string(20, ' '));
  }
}

TEST(QuickSIMenuChoices, HighlightReturnsToTheLastLineUntilTheMenuIsLeft) {
  QuickBooks books;
  // Down to line 6 and Enter: a digit would choose without moving the bar.
  books.terminal.Keys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter, keys::kEsc});
  RunUntilScriptEnds(books);
  EXPECT_EQ(TextAt(books.Shown(), 20, 38, 29), "6. Display Quick Sales/Income");
  EXPECT_EQ(books.screen.CellAt(20, 38).fg, 15);
  EXPECT_EQ(books.screen.CellAt(20, 38).bg, 9);
  EXPECT_EQ(books.screen.CellAt(19, 5).bg, 0);

  // Opened afresh, the menu starts on line 1.
  RunUntilScriptEnds(books);
  EXPECT_EQ(books.screen.CellAt(19, 5).bg, 9);
  EXPECT_EQ(books.screen.CellAt(20, 38).bg, 0);

  // After selecting a month (here left with Esc) the highlight starts on
  // line 1 again, not on the line it stood on when "1" was typed.
  QuickBooks again;
  again.terminal.Keys({keys::kDown, keys::kDown, "1", keys::kEsc});
  RunUntilScriptEnds(again);
  EXPECT_EQ(again.screen.CellAt(19, 5).bg, 9);
  EXPECT_EQ(again.screen.CellAt(21, 5).bg, 0);
}

// Day 3 gets a comment, Esc leaves the comments screen, and the menu has to be drawn afresh before
// "R" leaves it. The stored comment is padded to its ten places.
TEST(QuickSIMenuChoices, CommentsScreenThenMenuAgain) {
  QuickBooks books;
  books.terminal.Keys({"5"});
  books.Fields({"3", "rain"});
  books.terminal.Keys({keys::kEsc, "R"});
  QuickSIMenu(books.program);
  EXPECT_EQ(books.state.DailyComments(3), "rain      ");
  EXPECT_EQ(TextAt(books.Shown(), 1, 1, 18), "Quick Sales/Income");
  // These columns lie to the left of the account list, so text left over from the comments screen
  // would show here.
  EXPECT_EQ(TextAt(books.Shown(), 4, 1, 19), std::string(19, ' '));
}

TEST(QuickSIMenuChoices, LineEightOpensTheTitlesEditor) {
  {
    // With no keys after "8" the script ends at the account prompt, which lets the editor's
    // opening dialog be checked before anything is entered.
    QuickBooks books;
    books.terminal.Keys({"8"});
    RunUntilScriptEnds(books);
    EXPECT_EQ(TextAt(books.Shown(), 18, 5, 23), "Edit S/I Account Titles");
    EXPECT_EQ(books.screen.CellAt(18, 5).bg, 7);
    EXPECT_EQ(TextAt(books.Shown(), 20, 10, 23), "Account # for editing [");
  }
  QuickBooks books;
  books.terminal.Keys({"8"});
  books.Fields({"3", "Catering"});
  // Enter without an account number closes the editor, and "R" then goes to the menu.
  books.terminal.Keys({keys::kEnter, "R"});
  QuickSIMenu(books.program);
  EXPECT_EQ(books.state.SITitles(3), "Catering      ");
  // The new title has to reach the disk as well as the state, so the titles file must exist in the
  // books' own directory by the time the menu is left.
  EXPECT_TRUE(std::filesystem::exists(books.dir.Path() / "ACCTNAME.TMD"));
  // The menu drawn again shows no trace of the editor's dialog.
  const Page& page = books.Shown();
  EXPECT_EQ(TextAt(page, 4, 25, 14), "Catering      ");
  EXPECT_EQ(TextAt(page, 18, 5, 23), std::string(23, ' '));
  // The menu line is 27 characters long and the six blanks after it run up to the second menu
  // column at 38. The editor's prompt stood on this same row.
  EXPECT_EQ(TextAt(page, 20, 5, 33), "2. Enter Quick Sales/Income" + std::string(6, ' '));
}

}  // namespace
}  // namespace tallimon::testing
