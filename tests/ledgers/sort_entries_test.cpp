// Sorting entries: the gap passes and the order they leave, each key's
// comparison, and the sort menu's stars and list.
#include "ledgers/sort_entries.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "ledger_fixture.h"
#include "ledgers/entry_menus.h"

namespace tallimon::testing {
namespace {

// Pre-incrementing Count inside the index fills slots from 1 up, so the table stays 1-based and
// Count ends as the number of records.
EntryTable TableOf(const std::vector<EntryRecord>& records) {
  EntryTable table;
  for (const auto& record : records) table(++table.Count) = record;
  return table;
}

std::vector<int> Days(const EntryTable& table) {
  std::vector<int> days;
  for (int n = 1; n <= table.Count; ++n) days.push_back(table(n).Day);
  return days;
}

// Entry pads each name with spaces, which are cut here so tests can compare plain names. For an
// all-blank name find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole text is
// erased.
std::vector<std::string> Payees(const EntryTable& table) {
  std::vector<std::string> names;
  for (int n = 1; n <= table.Count; ++n) {
    std::string name = table(n).PaidTo;
    name.erase(name.find_last_not_of(' ') + 1);
    names.push_back(name);
  }
  return names;
}

TEST(SortEntries, GapTwoPassThenGapOne) {
  EntryTable table = TableOf({Entry(5, "a", 1, 1), Entry(3, "b", 1, 1), Entry(9, "c", 1, 1), Entry(1, "d", 1, 1),
                              Entry(7, "e", 1, 1)});
  SortPass(sortkey::kDate, 5, 2, table);
  // Gap 2 orders two interleaved chains apart: slots 1, 3, 5 go from 5, 9, 7 to 5, 7, 9 and slots
  // 2, 4 go from 3, 1 to 1, 3.
  EXPECT_EQ(Days(table), (std::vector<int>{5, 1, 7, 3, 9}));
  SortPass(sortkey::kDate, 5, 1, table);
  EXPECT_EQ(Days(table), (std::vector<int>{1, 3, 5, 7, 9}));

  EntryTable again = TableOf({Entry(5, "a", 1, 1), Entry(3, "b", 1, 1), Entry(9, "c", 1, 1), Entry(1, "d", 1, 1),
                              Entry(7, "e", 1, 1)});
  // The full sort of the same records must end where the two hand-made passes did.
  SortEntries(sortkey::kDate, 5, again);
  EXPECT_EQ(Days(again), (std::vector<int>{1, 3, 5, 7, 9}));
  // Records travel whole.
  EXPECT_EQ(Payees(again), (std::vector<std::string>{"d", "b", "a", "e", "c"}));
}

// Pins that the sort is not stable, so a change of algorithm that reorders ties shows up here.
TEST(SortEntries, EqualKeysEndInTheOrderThePassesLeave) {
  // The gap-2 pass carries the second day-2 entry ahead of the first.
  EntryTable table = TableOf({Entry(2, "first", 1, 1), Entry(2, "second", 1, 1), Entry(1, "one", 1, 1),
                              Entry(3, "three", 1, 1)});
  // Slots 1 and 3 trade places (day 2 against day 1), giving one, second, first, three. The gap-1
  // pass then finds nothing out of order and leaves the tie reversed.
  SortEntries(sortkey::kDate, 4, table);
  EXPECT_EQ(Payees(table), (std::vector<std::string>{"one", "second", "first", "three"}));
}

TEST(SortEntries, EachKeyComparesItsOwnWay) {
  // The records' PaidTo doubles as a label, so one list of names can state the expected order for
  // whichever key is sorted.
  struct Case {
    const char* name;
    int key;
    std::vector<EntryRecord> records;
    std::vector<std::string> order;
  };
  // The check case separates value from text order: as text "101" would come before "99A" and
  // "CASH" would come last. By value 99A ranks below 101, and blank and CASH rank below "1 2".
  const Case cases[] = {
      {"deleted after live by date", sortkey::kDate,
       {Entry(kDeletedDay, "gone", 1, 1), Entry(31, "late", 1, 1), Entry(kDeletedDay, "gone2", 1, 1), Entry(2, "early", 1, 1)},
       {"early", "late", "gone", "gone2"}},
      {"upper case before lower case", sortkey::kPaidTo,
       {Entry(1, "alpha", 1, 1), Entry(1, "Zeta", 1, 1), Entry(1, "ABCD", 1, 1), Entry(1, "ABC", 1, 1), Entry(1, "9 lives", 1, 1)},
       {"9 lives", "ABC", "ABCD", "Zeta", "alpha"}},
      {"comment", sortkey::kComment,
       {Entry(1, "x", 1, 1, "", "b"), Entry(1, "y", 1, 1, "", "B"), Entry(1, "z", 1, 1, "", "")},
       {"z", "y", "x"}},
      {"check by value", sortkey::kCheck,
       {Entry(1, "101", 1, 1, "101"), Entry(1, "99A", 1, 1, "99A"), Entry(1, "blank", 1, 1, ""),
        Entry(1, "word", 1, 1, "CASH"), Entry(1, "1 2", 1, 1, "1 2")},
       {"blank", "word", "1 2", "99A", "101"}},
      {"account", sortkey::kAccount,
       {Entry(1, "sixty", 60, 1), Entry(1, "nine", 9, 1), Entry(1, "ten", 10, 1)},
       {"nine", "ten", "sixty"}},
      {"amount", sortkey::kAmount,
       {Entry(1, "big", 1, 1000), Entry(1, "neg", 1, -0.01), Entry(1, "cent", 1, 0.01), Entry(1, "zero", 1, 0)},
       {"neg", "zero", "cent", "big"}},
  };
  for (const auto& c : cases) {
    EntryTable table = TableOf(c.records);
    SortEntries(c.key, table.Count, table);
    EXPECT_EQ(Payees(table), c.order) << c.name;
  }
}

TEST(SortEntries, OnlySlotsWithinTheCountMove) {
  EntryTable table = TableOf({Entry(9, "b", 1, 1), Entry(1, "a", 1, 1)});
  // Day 0 would sort to the front if a pass reached past the count. Count stays 2, so Payees never
  // sees this slot and it is checked directly at the end.
  table(3) = Entry(0, "", 0, 0);
  // A count of 1 or 0 leaves nothing to compare, so the unsorted pair must stay as it is, even
  // though table.Count is 2.
  SortEntries(sortkey::kDate, 1, table);
  EXPECT_EQ(Payees(table), (std::vector<std::string>{"b", "a"}));
  SortEntries(sortkey::kDate, 0, table);
  EXPECT_EQ(Payees(table), (std::vector<std::string>{"b", "a"}));
  SortEntries(sortkey::kDate, 2, table);
  EXPECT_EQ(Payees(table), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(table(3).Day, 0);
}

// Through the P/E menu: "5" opens the sort menu.
TEST(SortMenu, StarsMarkEachSortMadeAndTheTableIsInTheLastOrder) {
  LedgerProgram t;
  t.state.PEEntries = TableOf({Entry(3, "c", 1, 5), Entry(1, "a", 1, 30), Entry(2, "b", 1, 10)});
  // A shot is taken before each key is handed over: shot 0 is the P/E menu, 1 the sort menu, 2
  // follows sort "1", 3 follows sort "6" and 4 follows the first "r".
  t.terminal.Keys({"5", "1", "6", "r", "r"});
  PurchasesExpensesMenu(t.program);
  // The wait after the second sort.
  const ScreenShot& shot = t.terminal.shots.at(3);
  EXPECT_EQ(shot.Text(18, 5, 11), "Sorting P/E");
  EXPECT_EQ(shot.Text(20, 4, 2), "*1");
  EXPECT_EQ(shot.Text(21, 27, 2), "*6");
  EXPECT_EQ(shot.Text(22, 28, 18), "7. Display all P/E");
  EXPECT_EQ(shot.Text(23, 28, 21), "R. Return to P/E Menu");
  EXPECT_EQ(shot.Text(20, 27, 1), " ");
  // Amounts 5, 10, 30 belong to days 3, 2, 1, so this order shows that the second sort replaced
  // the date order.
  EXPECT_EQ(Days(t.state.PEEntries), (std::vector<int>{3, 2, 1}));
  // Back on the P/E menu the box is clean again.
  const ScreenShot& back = t.terminal.shots.at(4);
  EXPECT_EQ(back.Text(19, 5, 29), "1. Select a new working month");
  EXPECT_EQ(back.Text(20, 4, 1), " ");
}

TEST(SortMenu, DisplayShowsTheListThenTheSortMenuReturnsWhereItWas) {
  LedgerProgram t;
  t.state.DetailedSIEntries = TableOf({Entry(3, "c", 1, 5), Entry(1, "a", 1, 30)});
  // After "1" the highlight is on the first item, so six Downs reach item 7 and Enter opens the
  // list. Esc leaves the list, and the two "r" keys leave the sort menu and then the menu above
  // it.
  t.terminal.Keys({"5", "1", keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter,
                   keys::kEsc, "r", "r"});
  DetailedSalesIncomeMenu(t.program);
  const auto& shots = t.terminal.shots;
  // Find the list's wait, then the sort menu's next wait.
  auto list = std::find_if(shots.begin(), shots.end(), [](const ScreenShot& s) { return s.visible == 1; });
  ASSERT_NE(list, shots.end());
  // Day 1 heads the list although it was entered second, so the list follows the sorted table. JAN
  // is the working month the fixture sets.
  EXPECT_EQ(list->Row(2).substr(0, 12), "   1  JAN  1");
  // The keys after Esc guarantee another wait, so there is a shot after the list's to read.
  const ScreenShot& again = *(list + 1);
  EXPECT_EQ(again.visible, 0);
  EXPECT_EQ(again.Text(1, 1, 30), "Detailed Sales/Income - Titles");
  EXPECT_EQ(again.Text(17, 2, 1), "\xC9");
  EXPECT_EQ(again.Text(17, 5, 26), "Detailed Sales/Income Menu");
  EXPECT_EQ(again.Text(18, 5, 20), "Sorting Detailed S/I");
  EXPECT_EQ(again.Text(20, 4, 1), " ");  // a fresh menu: the star is gone
  // The highlight is back on "7. Display all S/I".
  EXPECT_EQ(again.Text(22, 28, 18), "7. Display all S/I");
  EXPECT_EQ(again.At(22, 28).fg, 15);
  EXPECT_EQ(again.At(22, 28).bg, 9 & 15);
}

}  // namespace
}  // namespace tallimon::testing
