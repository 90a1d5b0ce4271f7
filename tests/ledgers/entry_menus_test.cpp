// The two ledger menus: their screens, entering, deleting and editing
// entries with the totals on screen and in the books kept in step, the
// full table, the highlight, and leaving and reselecting the month.
#include "ledgers/entry_menus.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include <gtest/gtest.h>

#include "ledger_fixture.h"
#include "books/entry_tables.h"

namespace tallimon::testing {
namespace {

using keys::kEnter;
using keys::kEsc;

// The keys of one entry in the form, ending with Enter on the amount.
void TypeEntry(SnoopingTerminal& terminal, const std::string& day, const std::string& paidTo,
               const std::string& account, const std::string& amount) {
  terminal.Type(day);
  terminal.Keys({kEnter});
  terminal.Type(paidTo);
  terminal.Keys({kEnter, kEnter, kEnter});
  terminal.Type(account);
  terminal.Keys({kEnter});
  terminal.Type(amount);
  terminal.Keys({kEnter});
}

void FillSlots(LedgerState& state, EntryKind kind, int count) {
  for (int n = 1; n <= count; ++n) AppendEntry(state, kind, Entry(1 + n % 28, "Filler", 1, 1.00));
}

TEST(PurchasesExpensesMenu, OpensWithTitlesBoxAndTheHighlightOnLineOne) {
  LedgerProgram t;
  for (int a = 1; a <= kPEAccounts; ++a) t.state.PETitles(a) = PadTo("Title " + std::to_string(a), kTitleWidth);
  t.terminal.Keys({"r"});
  PurchasesExpensesMenu(t.program);
  const ScreenShot& shot = t.terminal.shots.at(0);
  EXPECT_EQ(shot.Text(1, 25, 31), "Purchase/Expense Account Titles");
  EXPECT_EQ(shot.Row(2), "  1. Title 1         16. Title 16        31. Title 31        46. Title 46       ");
  EXPECT_EQ(shot.Text(3, 61, 19), " 47. Title 47      ");
  EXPECT_EQ(shot.At(3, 66).fg, 10);
  EXPECT_EQ(shot.At(5, 66).fg, 12);  // account 49
  EXPECT_EQ(shot.At(16, 46).fg, 10);  // account 45
  EXPECT_EQ(shot.At(3, 62).fg, 15);
  EXPECT_EQ(shot.Text(17, 2, 3), "\xC9\xCD\xCD");
  EXPECT_EQ(shot.Text(17, 5, 21), "Purchase/Expense Menu");
  EXPECT_EQ(shot.Text(17, 55, 19), "Working Month: JAN ");
  EXPECT_EQ(shot.At(17, 70).bg, 7);
  EXPECT_EQ(shot.Text(22, 42, 22), "8. Edit Account Titles");
  EXPECT_EQ(shot.Text(20, 42, 33), "6. Display All Purchases/Expenses");
  EXPECT_EQ(shot.At(19, 5).fg, 15);
  EXPECT_EQ(shot.At(19, 5).bg, 9);
  EXPECT_EQ(shot.At(20, 5).bg, 0);
}

TEST(PurchasesExpensesMenu, EntersARunOfEntriesUntilAnEmptyDay) {
  LedgerProgram t;
  t.terminal.Keys({"2"});
  TypeEntry(t.terminal, "5", "Paper Co", "3", ".10");
  TypeEntry(t.terminal, "6", "Ink Co", "3", ".20");
  t.terminal.Keys({kEnter, "6", kEsc, "r"});
  PurchasesExpensesMenu(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_TRUE(t.Showed(18, 5, "Entering P/E"));
  EXPECT_TRUE(t.Showed(19, 5, "Expense #  1 "));
  EXPECT_TRUE(t.Showed(19, 5, "Expense #  2 "));
  EXPECT_TRUE(t.Showed(19, 5, "Expense #  3 "));
  const EntryTable& table = t.state.PEEntries;
  ASSERT_EQ(table.Count, 2);
  EXPECT_EQ(table(1).PaidTo, PadTo("Paper Co", kPaidToWidth));
  EXPECT_EQ(table(2).Day, 6);
  EXPECT_EQ(t.state.PETotals(3, 2), 0.1 + 0.2);
  // The list's total agrees with the books to the cent.
  EXPECT_TRUE(t.Showed(23, 54, "Total          0.30"));
  EXPECT_TRUE(t.Showed(23, 7, "Total No. of Entries   2"));
}

TEST(PurchasesExpensesMenu, TheLastFreeSlotIsTakenThenTheTableIsFull) {
  LedgerProgram t;
  FillSlots(t.state, EntryKind::PE, 199);
  t.terminal.Keys({"2"});
  TypeEntry(t.terminal, "9", "Last One", "4", "12.34");
  t.terminal.Keys({"x", "r"});
  PurchasesExpensesMenu(t.program);
  EXPECT_TRUE(t.Showed(19, 5, "Expense #  200 "));
  EXPECT_EQ(t.state.PEEntries.Count, 200);
  EXPECT_EQ(t.state.PEEntries(200).PaidTo, PadTo("Last One", kPaidToWidth));
  EXPECT_EQ(t.state.PETotals(4, 2), 12.34);
  EXPECT_TRUE(t.Showed(20, 5, "All 200 entries of the month are in use"));
  EXPECT_TRUE(t.Showed(21, 5, "Hit any key to continue"));
  EXPECT_EQ(t.terminal.beeps, 1);
  EXPECT_FALSE(t.Showed(19, 5, "Expense #  201"));
}

TEST(PurchasesExpensesMenu, TheFullTableNoticeStandsAloneInTheBox) {
  LedgerProgram t;
  FillSlots(t.state, EntryKind::PE, 199);
  t.terminal.Keys({"2"});
  TypeEntry(t.terminal, "9", "A payee of thirty characters..", "4", "12.34");
  t.terminal.Keys({"x", "r"});
  PurchasesExpensesMenu(t.program);
  auto notice = std::find_if(t.terminal.shots.begin(), t.terminal.shots.end(), [](const ScreenShot& s) {
    return s.Text(20, 5, 39) == "All 200 entries of the month are in use";
  });
  ASSERT_NE(notice, t.terminal.shots.end());
  // Nothing of the form of the last entry stands beside or below the notice.
  EXPECT_EQ(notice->Text(18, 3, 73), PadTo("  Entering P/E", 73));
  EXPECT_EQ(notice->Text(19, 3, 73), std::string(73, ' '));
  EXPECT_EQ(notice->Text(20, 3, 73), PadTo("  All 200 entries of the month are in use", 73));
  EXPECT_EQ(notice->Text(21, 3, 73), PadTo("  Hit any key to continue", 73));
  for (int row = 22; row <= 24; ++row) EXPECT_EQ(notice->Text(row, 3, 73), std::string(73, ' ')) << row;
}

TEST(DetailedSalesIncomeMenu, AFullTableStoresNothing) {
  LedgerProgram t;
  FillSlots(t.state, EntryKind::DetailedSI, 200);
  const double before = t.state.SITotals(1, 2);
  t.terminal.Keys({"2", "5", "r"});
  DetailedSalesIncomeMenu(t.program);
  EXPECT_EQ(t.terminal.beeps, 1);
  EXPECT_TRUE(t.Showed(20, 5, "All 200 entries of the month are in use"));
  EXPECT_EQ(t.state.DetailedSIEntries.Count, 200);
  EXPECT_EQ(t.state.SITotals(1, 2), before);
  EXPECT_FALSE(t.Showed(19, 5, "Income # "));
  // The key that ended the notice was not taken as a menu choice.
  EXPECT_FALSE(t.Showed(18, 5, "Sorting"));
}

TEST(PurchasesExpensesMenu, DeletedEntryIsRefusedThenGoneAfterTheMonthIsReselected) {
  LedgerProgram t;
  AppendEntry(t.state, EntryKind::PE, Entry(3, "First", 1, 10.00));
  AppendEntry(t.state, EntryKind::PE, Entry(4, "Second", 2, 20.00));
  AppendEntry(t.state, EntryKind::PE, Entry(5, "Third", 2, 0.30));
  t.terminal.Keys({"3", "2", kEnter});
  t.terminal.Keys({"Y"});
  t.terminal.Keys({"2", kEnter, "9", kEnter, kEnter});  // deleted, then out of range, then done
  t.terminal.Keys({"6", kEsc});
  t.terminal.Keys({"1"});
  t.terminal.Type("jan");
  t.terminal.Keys({kEnter, "6", kEsc, "r"});
  PurchasesExpensesMenu(t.program);
  EXPECT_TRUE(t.terminal.Empty());

  // The number prompt, the verify lines and the notice.
  EXPECT_TRUE(t.Showed(19, 5, "Expense # [2  ]"));
  EXPECT_TRUE(t.Showed(20, 37, "Second"));
  EXPECT_TRUE(t.Showed(24, 37, "20.00    "));
  EXPECT_TRUE(t.Showed(20, 10, "Verify..."));
  bool notice = false;
  for (const auto& shot : t.terminal.shots) {
    if (shot.Text(21, 10, 6) == "Record" && shot.Text(22, 10, 7) == "Deleted" && shot.At(21, 10).fg == 12) notice = true;
  }
  EXPECT_TRUE(notice);
  EXPECT_EQ(t.terminal.beeps, 2);  // the deleted entry and number 9

  // Before leaving the month: still three slots, the second shown deleted.
  EXPECT_TRUE(t.Showed(4, 2, "  2           RECORD DELETED"));
  EXPECT_TRUE(t.Showed(23, 54, "Total         10.30"));

  // After reselecting: two entries numbered 1 and 2.
  const EntryTable& table = t.state.PEEntries;
  EXPECT_EQ(table.Count, 2);
  EXPECT_EQ(table.Deleted, 0);
  EXPECT_EQ(table(2).PaidTo, PadTo("Third", kPaidToWidth));
  EXPECT_TRUE(t.Showed(2, 2, "  1  JAN  3   First"));
  EXPECT_TRUE(t.Showed(4, 2, "  2  JAN  5   Third"));
  EXPECT_TRUE(t.Showed(6, 1, "   3    "));
  EXPECT_NEAR(t.state.PETotals(2, 2), 0.30, 1e-9);
  EXPECT_TRUE(std::filesystem::exists(t.dir.Path() / "JAN.TMD"));
}

TEST(PurchasesExpensesMenu, DeleteCancelAndEsc) {
  LedgerProgram t;
  FillSlots(t.state, EntryKind::PE, 4);
  t.terminal.Keys({"3", "5", kEnter, "1", kEnter, "q", "n", "1", kEnter, kEsc, "r"});
  PurchasesExpensesMenu(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_EQ(t.terminal.beeps, 1);  // number 5 of 4
  EXPECT_EQ(t.state.PEEntries.Deleted, 0);
  EXPECT_EQ(t.state.PETotals(1, 2), 4.0);
}

// An amount with finer cents can only come from a file; the form shows it
// rounded, but deleting it takes off the slot's own amount, so the month
// total is left exactly as if the entry had never been made.
TEST(LedgerMenus, DeletingAnEntryWithFinerCentsLeavesNoResidue) {
  for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
    SCOPED_TRACE(kind == EntryKind::PE ? "P/E" : "S/I");
    LedgerProgram t;
    AppendEntry(t.state, kind, Entry(2, "Odd", 4, 12.345));
    t.terminal.Keys({"3", "1", kEnter, "y", kEnter, "r"});
    if (kind == EntryKind::PE) {
      PurchasesExpensesMenu(t.program);
      EXPECT_EQ(t.state.PETotals(4, 2), 0.0);
    } else {
      DetailedSalesIncomeMenu(t.program);
      EXPECT_EQ(t.state.SITotals(4, 2), 0.0);
      EXPECT_EQ(t.state.DetailedMonthTotals(4), 0.0);
      EXPECT_EQ(t.terminal.shots.back().Text(7, 60, 15), "           0.00");
    }
    EXPECT_TRUE(t.terminal.Empty());
    EXPECT_EQ(t.state.Entries(kind)(1).Day, kDeletedDay);
  }
}

TEST(PurchasesExpensesMenu, EditingAnEntryMovesItsAmountAndEscChangesNothing) {
  LedgerProgram t;
  AppendEntry(t.state, EntryKind::PE, Entry(1, "One", 3, 10.00));
  AppendEntry(t.state, EntryKind::PE, Entry(2, "Two", 3, 10.00));
  // Entry 2: on to the account, 7 over the 3, amount 12.50.
  t.terminal.Keys({"4", "2", kEnter, kEnter, kEnter, kEnter, kEnter, "7", kEnter});
  t.terminal.Type("12.50");
  // Entry 1 abandoned with Esc ends the action.
  t.terminal.Keys({kEnter, "1", kEnter, kEnter, "Q", kEsc, "r"});
  PurchasesExpensesMenu(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_TRUE(t.Showed(18, 5, "Editing P/E"));
  EXPECT_EQ(t.state.PETotals(3, 2), 10.00);
  EXPECT_EQ(t.state.PETotals(7, 2), 12.50);
  EXPECT_EQ(t.state.PEEntries(2).Account, 7);
  EXPECT_EQ(t.state.PEEntries(1).PaidTo, PadTo("One", kPaidToWidth));
}

TEST(PurchasesExpensesMenu, HighlightComesBackWhereTheChoiceWasMade) {
  LedgerProgram t;
  // Enter on line 4, abandoned at once; then "9" and "0" are ignored; "2"
  // pressed with the highlight on line 4 leaves it there.
  t.terminal.Keys({keys::kDown, keys::kDown, keys::kDown, kEnter, kEnter, "9", "0", "2", kEnter, "r"});
  PurchasesExpensesMenu(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  const auto& shots = t.terminal.shots;
  // Every menu wait after the first choice shows the highlight on line 4.
  int menuWaits = 0;
  for (const auto& shot : shots) {
    if (shot.Text(18, 5, 12) != std::string(12, ' ')) continue;
    if (shot.At(22, 5).bg != 9) continue;
    ++menuWaits;
  }
  EXPECT_EQ(menuWaits, 5);  // before Enter; after Edit, "9", "0" and "2"
  EXPECT_EQ(t.terminal.beeps, 0);
}

// "8" opens the titles editor; left from its title field with Esc, its
// heading and dialog lines are still on the screen, and the menu that comes
// back must not show them through its own lines or under the next heading.
TEST(LedgerMenus, TheTitlesEditorLeavesNothingBehindInTheBox) {
  struct Case {
    void (*menu)(Program&);
    const char* heading;
    const char* sortHeading;
    int secondColumn;
    std::array<const char*, 8> lines;
  };
  const Case cases[] = {
      {PurchasesExpensesMenu, "Edit P/E Account Titles", "Sorting P/E", 42,
       {"1. Select a new working month", "2. Enter a Purchase/Expense", "3. Delete a Purchase/Expense",
        "4. Edit a Purchase/Expense", "5. Sort entries", "6. Display All Purchases/Expenses",
        "R. Return to Main Menu", "8. Edit Account Titles"}},
      {DetailedSalesIncomeMenu, "Edit S/I Account Titles", "Sorting Detailed S/I", 38,
       {"1. Select a new working month", "2. Enter Detailed Sales/Income", "3. Delete Detailed Sales/Income",
        "4. Edit Detailed Sales/Income", "5. Sort entries", "6. Display Detailed Sales/Income",
        "R. Return to Main Menu", "8. Edit Account Titles"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    LedgerProgram t;
    t.terminal.Keys({"8", "1", "2", kEnter, kEsc, "5", "r", "r"});
    c.menu(t.program);
    EXPECT_TRUE(t.terminal.Empty());
    EXPECT_TRUE(t.Showed(18, 5, c.heading));
    EXPECT_TRUE(std::filesystem::exists(t.dir.Path() / "ACCTNAME.TMD"));
    // The wait in the title field, then the menu's, then the sort menu's.
    const auto& shots = t.terminal.shots;
    auto back = std::find_if(shots.begin(), shots.end(),
                             [](const ScreenShot& s) { return s.Text(21, 10, 15) == "Current Title :"; });
    ASSERT_GE(shots.end() - back, 3);
    const ScreenShot& menu = *(back + 1);
    EXPECT_EQ(menu.Text(17, 2, 1), "\xC9");
    EXPECT_EQ(menu.Text(18, 3, 73), std::string(73, ' '));
    for (int i = 0; i < 4; ++i) {
      std::string row(73, ' ');
      row.replace(2, std::string(c.lines[i]).size(), c.lines[i]);
      row.replace(static_cast<std::size_t>(c.secondColumn - 3), std::string(c.lines[i + 4]).size(), c.lines[i + 4]);
      EXPECT_EQ(menu.Text(19 + i, 3, 73), row) << "row " << 19 + i;
    }
    EXPECT_EQ(menu.Text(23, 3, 73), std::string(73, ' '));
    const ScreenShot& sort = *(back + 2);
    EXPECT_EQ(sort.Text(18, 3, 73), PadTo(std::string("  ") + c.sortHeading, 73));
  }
}

TEST(DetailedSalesIncomeMenu, TotalsOnScreenFollowEveryChange) {
  LedgerProgram t;
  t.state.SITitles(3) = PadTo("Repairs", kTitleWidth);
  // Quick amounts are in SITotals but not in the detailed part.
  t.state.SITotals(1, 2) = 500;
  t.state.QuickMonthTotals(1) = 500;
  t.terminal.Keys({"2"});
  TypeEntry(t.terminal, "4", "Client", "3", "25");
  t.terminal.Keys({kEsc, "4", "1", kEnter, kEnter, kEnter, kEnter, kEnter, keys::kDelete, "5", kEnter});
  t.terminal.Type("30");
  t.terminal.Keys({kEnter, kEsc, "3", "1", kEnter, "y", kEsc, "r"});
  DetailedSalesIncomeMenu(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  const auto& shots = t.terminal.shots;

  const ScreenShot& opening = shots.at(0);
  EXPECT_EQ(opening.Text(1, 1, 53), "Detailed Sales/Income - Titles        Detailed Totals");
  EXPECT_EQ(opening.Text(4, 20, 33), "  3. Repairs                 0.00");
  EXPECT_EQ(opening.Text(2, 42, 11), "       0.00");
  EXPECT_EQ(opening.At(4, 42).bg, 7);
  EXPECT_EQ(opening.Text(5, 60, 15), "     Total     ");
  EXPECT_EQ(opening.Text(6, 60, 15), "Detailed Income");
  EXPECT_EQ(opening.Text(7, 60, 15), "           0.00");
  EXPECT_EQ(opening.At(7, 60).fg, 1);
  EXPECT_EQ(opening.Text(17, 5, 26), "Detailed Sales/Income Menu");
  EXPECT_EQ(opening.Text(20, 38, 32), "6. Display Detailed Sales/Income");

  // After the entry: the form waits for the next one with the figures new.
  auto afterEntry = std::find_if(shots.begin(), shots.end(),
                                 [](const ScreenShot& s) { return s.Text(19, 5, 12) == "Income #  2 "; });
  ASSERT_NE(afterEntry, shots.end());
  EXPECT_EQ(afterEntry->Text(4, 42, 11), "      25.00");
  EXPECT_EQ(afterEntry->Text(7, 60, 15), "          25.00");

  // After the edit to account 5 and 30.00: both rows and the sum.
  EXPECT_TRUE(t.Showed(19, 5, "Income  # [   ]"));
  EXPECT_TRUE(t.Showed(4, 42, "       0.00"));
  EXPECT_TRUE(t.Showed(6, 42, "      30.00"));
  EXPECT_TRUE(t.Showed(7, 60, "          30.00"));
  // After deleting it: all back to 0.
  const ScreenShot& last = shots.back();
  EXPECT_EQ(last.Text(6, 42, 11), "       0.00");
  EXPECT_EQ(last.Text(7, 60, 15), "           0.00");

  EXPECT_EQ(t.state.SITotals(1, 2), 500);
  EXPECT_EQ(t.state.SITotals(3, 2), 0.0);
  EXPECT_EQ(t.state.SITotals(5, 2), 0.0);
  EXPECT_EQ(t.state.DetailedMonthTotals(5), 0.0);
}

TEST(DetailedSalesIncomeMenu, AFigureTooWideForItsMaskLeavesNoDigitsBehind) {
  LedgerProgram t;
  // An entry of -99999999 (the form takes it: there is no lower bound) makes
  // the account's figure and the sum overflow their masks.
  t.terminal.Keys({"2"});
  TypeEntry(t.terminal, "4", "Refund", "2", "-99999999");
  t.terminal.Keys({kEsc, "3", "1", kEnter, "y", kEsc, "r"});
  DetailedSalesIncomeMenu(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_TRUE(t.Showed(3, 40, "  %-99999999.00"));
  EXPECT_TRUE(t.Showed(7, 60, "    %-99999999.00"));
  // Waiting for the next number after the deletion, and the menu's next pass.
  const auto& shots = t.terminal.shots;
  ASSERT_GE(shots.size(), 2u);
  for (const ScreenShot* shot : {&shots[shots.size() - 2], &shots.back()}) {
    EXPECT_EQ(shot->Text(3, 40, 20), "         0.00       ");
    EXPECT_EQ(shot->Text(7, 60, 21), "           0.00      ");
  }
  EXPECT_EQ(t.state.SITotals(2, 2), 0.0);
}

TEST(DetailedSalesIncomeMenu, AccountSixteenIsRefused) {
  LedgerProgram t;
  t.terminal.Keys({"2", "4", kEnter, kEnter, kEnter, kEnter, "1", "6", kEnter, "1", "5", kEnter, "8", kEnter, kEsc,
                   "r"});
  DetailedSalesIncomeMenu(t.program);
  EXPECT_EQ(t.terminal.beeps, 1);
  EXPECT_EQ(t.state.DetailedSIEntries(1).Account, 15);
  EXPECT_EQ(t.state.DetailedMonthTotals(15), 8);
  EXPECT_TRUE(t.Showed(16, 42, "       8.00"));
}

}  // namespace
}  // namespace tallimon::testing
