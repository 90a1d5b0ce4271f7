// The entry list: slot rows for live, deleted and empty slots, the count and
// total, page turns over the three display pages, and a clean exit.
#include "ledgers/entry_list.h"

#include <gtest/gtest.h>

#include "ledger_fixture.h"

namespace tallimon::testing {
namespace {

// The slot number a page shows on its first slot row.
int FirstSlot(const ScreenShot& shot, int page) { return std::stoi(shot.Row(page, 2).substr(1, 3)); }

// One key is queued and one screen comes back, because the terminal keeps a shot for each wait for
// a key. So shots[0] is the list before any key has acted on it.
TEST(EntryList, EmptyTableShowsSlotNumbersAndZeroTotals) {
  LedgerProgram t;
  t.terminal.Keys({keys::kEsc});
  ShowEntryList(t.program, t.state.PEEntries);
  ASSERT_EQ(t.terminal.shots.size(), 1u);
  const ScreenShot& shot = t.terminal.shots[0];
  // The list opens on display page 1, not page 0; the page arithmetic in the tests below starts
  // from there.
  EXPECT_EQ(shot.visible, 1);
  EXPECT_EQ(shot.Row(1), "\xA9###  Date     Written to                       Check   Acct #    Amount \xAA      ");
  EXPECT_EQ(shot.At(1, 1).fg, 10);
  // Ten slots fill a page with two rows each: k = 0 gives slot 1 on rows 2 and 3, k = 9 gives slot
  // 10 on rows 20 and 21. An empty slot shows its number alone, and 1 + 3 + 76 characters make up
  // the full 80 columns.
  for (int k = 0; k < 10; ++k) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d", k + 1);
    EXPECT_EQ(shot.Row(2 + 2 * k), " " + std::string(number) + std::string(76, ' ')) << k;
    EXPECT_EQ(shot.Row(3 + 2 * k), std::string(80, ' ')) << k;
  }
  EXPECT_EQ(shot.Text(23, 7, 24), "Total No. of Entries   0");
  EXPECT_EQ(shot.Text(23, 54, 19), "Total          0.00");
  EXPECT_EQ(shot.At(23, 7).fg, 1);
  EXPECT_EQ(shot.At(23, 7).bg, 7);
}

TEST(EntryList, LiveDeletedAndEmptySlots) {
  LedgerProgram t;
  EntryTable& table = t.state.PEEntries;
  table.Count = 3;
  table(1) = Entry(4, "Acme Supply Company", 12, 1234.5, "1001", "office paper");
  // The deleted slot keeps its payee, amount and comment, so the rows checked below prove that the
  // list goes by the day marker and not by empty fields.
  table(2) = Entry(kDeletedDay, "Gone Payee", 33, 777.77, "555", "hidden comment");
  table(3) = Entry(28, "B", 7, -5, "", "");
  t.terminal.Keys({keys::kEnter});
  ShowEntryList(t.program, table);
  const ScreenShot& shot = t.terminal.shots.at(0);
  EXPECT_EQ(shot.Row(2), "   1  JAN  4   Acme Supply Company              1001      12     1234.50        ");
  EXPECT_EQ(shot.Row(3), "               office paper                                                     ");
  EXPECT_EQ(shot.At(2, 2).fg, 15);
  EXPECT_EQ(shot.At(2, 7).fg, 7);
  EXPECT_EQ(shot.Row(4), "   2           RECORD DELETED                                                   ");
  EXPECT_EQ(shot.At(4, 16).fg, 12);
  EXPECT_EQ(shot.Row(5), std::string(80, ' '));
  EXPECT_EQ(shot.Row(6), "   3  JAN 28   B                                           7       -5.00        ");
  // Slot 4 lies beyond Count and still shows its number, with no deleted notice.
  EXPECT_EQ(shot.Row(8).substr(0, 5), "   4 ");
  // The deleted entry counts among the entries but not in the total.
  EXPECT_EQ(shot.Text(23, 7, 24), "Total No. of Entries   3");
  // 1234.50 - 5.00 = 1229.50. With the deleted 777.77 it would read 2007.27.
  EXPECT_EQ(shot.Text(23, 54, 19), "Total       1229.50");
}

// The three display pages form a ring. With page c on view, page (c + 1) % 3 already holds the
// next ten slots and (c + 2) % 3 the previous ten, so a turn shows a ready page and then redraws
// just the one that has become stale. From 1..10 on page 1, a forward turn shows 11..20 on page 2
// and draws 21..30 on page 0, which held 191..200.
TEST(EntryList, PageTurnsShowAFinishedPageAndDrawOnlyAHiddenOne) {
  LedgerProgram t;
  // Down and PgDn alternate to show that they turn alike; Right joins them below, and Up, PgUp and
  // Left turn back.
  for (int i = 0; i < 20; ++i) t.terminal.Keys({i % 2 ? keys::kPgDn : keys::kDown});
  t.terminal.Keys({keys::kRight, keys::kUp, keys::kPgUp, keys::kLeft, keys::kEsc});
  ShowEntryList(t.program, t.state.PEEntries);
  const auto& shots = t.terminal.shots;
  ASSERT_EQ(shots.size(), 25u);
  // 200 slots at ten a page give first slots 1, 11, ... 191, and the list wraps at both ends.
  auto next = [](int s) { return s == 191 ? 1 : s + 10; };
  auto prev = [](int s) { return s == 1 ? 191 : s - 10; };
  int expected = 1;
  for (std::size_t i = 0; i < shots.size(); ++i) {
    const ScreenShot& shot = shots[i];
    const int c = shot.visible;
    EXPECT_EQ(shot.active, c) << i;
    EXPECT_EQ(FirstSlot(shot, c), expected) << i;
    EXPECT_EQ(FirstSlot(shot, (c + 1) % 3), next(expected)) << i;
    EXPECT_EQ(FirstSlot(shot, (c + 2) % 3), prev(expected)) << i;
    if (i > 0) {
      // The page shown before the turn was not drawn on.
      const ScreenShot& before = shots[i - 1];
      EXPECT_EQ(shot.pages[static_cast<std::size_t>(before.visible)], before.pages[static_cast<std::size_t>(before.visible)]) << i;
    }
    // Shot i is taken before key i acts. Keys 0 to 20 turn forward and keys 21 to 23 backward, so
    // the step made here is the one that shot i + 1 must show.
    if (i < 21) {
      expected = next(expected);
    } else {
      expected = prev(expected);
    }
  }
  // Twenty forward turns come back to slots 1..10.
  EXPECT_EQ(FirstSlot(shots[20], shots[20].visible), 1);
  EXPECT_EQ(FirstSlot(shots[21], shots[21].visible), 11);
  EXPECT_EQ(FirstSlot(shots[22], shots[22].visible), 1);
}

TEST(EntryList, OneBackwardTurnShowsTheLastSlots) {
  LedgerProgram t;
  t.terminal.Keys({keys::kUp, keys::kEsc});
  ShowEntryList(t.program, t.state.PEEntries);
  const ScreenShot& shot = t.terminal.shots.at(1);
  // Up from the first page wraps to 191..200; row 20 is the tenth slot's first row.
  EXPECT_EQ(shot.Row(2).substr(0, 4), " 191");
  EXPECT_EQ(shot.Row(20).substr(0, 4), " 200");
}

TEST(EntryList, DeletedSlotOverAnEarlierLiveEntryLeavesNoTrace) {
  // Page 1 first shows live slots 1..10; two turns later it is redrawn with
  // the deleted slots 31..40 and shown on the third turn. The amounts are
  // too wide for their field and run on to column 74.
  LedgerProgram t;
  EntryTable& table = t.state.PEEntries;
  table.Count = 40;
  for (int n = 1; n <= 40; ++n) {
    // Live days stay within 2..28 and 1, since n % 28 runs from 0 to 27. Long texts and amounts
    // fill the rows, so any cell the later redraw misses shows up.
    table(n) = Entry(n <= 30 ? 1 + n % 28 : kDeletedDay, std::string(30, 'P'), 60, -999999.99, "XXXXXX",
                     std::string(30, 'C'));
  }
  t.terminal.Keys({keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kEsc});
  ShowEntryList(t.program, table);
  const ScreenShot& shot = t.terminal.shots.at(3);
  ASSERT_EQ(shot.visible, 1);
  for (int k = 0; k < 10; ++k) {
    char number[16];
    std::snprintf(number, sizeof number, "%3d", 31 + k);
    // 1 + 3 + 25 + 51 = 80, so the whole row is compared, including the columns the wide amount
    // ran into.
    EXPECT_EQ(shot.Row(2 + 2 * k), " " + std::string(number) + "           RECORD DELETED" + std::string(51, ' ')) << k;
    EXPECT_EQ(shot.Row(3 + 2 * k), std::string(80, ' ')) << k;
  }
}

TEST(EntryList, OtherKeysBeepAndChangeNothing) {
  LedgerProgram t;
  t.terminal.Keys({keys::F(1), keys::kHome, keys::kTab, "a", keys::kEnd, keys::kEnter});
  ShowEntryList(t.program, t.state.PEEntries);
  // Five of the six keys beep; the closing Enter leaves the list silently.
  EXPECT_EQ(t.terminal.beeps, 5);
  const auto& shots = t.terminal.shots;
  for (const auto& shot : shots) {
    EXPECT_EQ(shot.visible, 1);
    // All three pages are compared, so a stray redraw of a hidden page fails too.
    EXPECT_EQ(shot.pages, shots[0].pages);
  }
}

TEST(EntryList, LeavesAllPagesBlankWithPageZeroShown) {
  for (const std::string& leave : {keys::kEsc, keys::kEnter}) {
    LedgerProgram t;
    t.state.PEEntries.Count = 1;
    t.state.PEEntries(1) = Entry(3, "Someone", 2, 10);
    // A colour other than 7 on 0 is set beforehand, so the blank cells expected below cannot owe
    // their colours to the caller's setting.
    t.screen.SetColour(14, 1);
    // Two turns go from page 1 over page 2 to page 0, so the page that must end up blank and shown
    // is one that was just displaying entries.
    t.terminal.Keys({keys::kPgDn, keys::kPgDn, leave});
    ShowEntryList(t.program, t.state.PEEntries);
    EXPECT_EQ(t.screen.ActivePage(), 0);
    EXPECT_EQ(t.screen.VisiblePage(), 0);
    const Cell blank{' ', 7, 0};
    for (int p = 0; p < 3; ++p)
      for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(t.screen.CellAt(p, row, col), blank) << p << "," << row << "," << col;
  }
}

}  // namespace
}  // namespace tallimon::testing
