// The diminishing-gap insertion sort of the entry tables and the sort menu.
#include "ledgers/sort_entries.h"

#include "console/field_editors.h"
#include "console/menu_loop.h"
#include "ledgers/entry_list.h"
#include "console/menu_box.h"
#include "month/working_month.h"

namespace tallimon {

namespace {

// Strictly greater by the key; texts compare by character code over their
// full padded width, checks by their numeric value.
bool KeyGreater(int key, const EntryRecord& a, const EntryRecord& b) {
  switch (key) {
    case sortkey::kDate:
      return a.Day > b.Day;
    case sortkey::kPaidTo:
      return PadTo(a.PaidTo, kPaidToWidth) > PadTo(b.PaidTo, kPaidToWidth);
    case sortkey::kComment:
      return PadTo(a.Comment, kCommentWidth) > PadTo(b.Comment, kCommentWidth);
    case sortkey::kCheck:
      // Compared as numbers, check 9 comes before check 10; as text, "10" would come first.
      return NumericValue(a.Check) > NumericValue(b.Check);
    case sortkey::kAccount:
      return a.Account > b.Account;
    case sortkey::kAmount:
      return a.Amount > b.Amount;
    // An unknown key finds nothing greater, so a sort by it leaves the order alone.
    default:
      return false;
  }
}

}  // namespace

// Each i starts one chain i, i + gap, i + 2 * gap and so on. With count 10 and gap 5, slot 6 is
// compared with slot 1, then 7 with 2, up to 10 with 5.
void SortPass(int key, int count, int gap, EntryTable& table) {
  if (gap < 1) return;
  for (int i = 1; i <= gap; ++i) {
    for (int j = i; j <= count - gap; j += gap) {
      // This must be a copy, since the swaps below overwrite the slot it came from.
      const EntryRecord held = table(j + gap);
      int k = j;
      // The bound is tested first because slots start at 1. Equal keys stop the walk, so a pass
      // never swaps them within a chain.
      while (k >= 1 && KeyGreater(key, table(k), held)) {
        std::swap(table(k + gap), table(k));
        k -= gap;
      }
      table(k + gap) = held;
    }
  }
}

void SortEntries(int key, int count, EntryTable& table) {
  if (count > kEntrySlots) count = kEntrySlots;
  // A count of 10 gives gaps 5, 2 and 1; a count of 0 or 1 gives no pass.
  for (int gap = count / 2; gap > 0; gap /= 2) SortPass(key, count, gap, table);
}

void SortMenu(Program& program, EntryKind kind, MenuMemory& sortMemory, const LedgerRedraw& redraw) {
  TextScreen& screen = program.screen;
  EntryTable& table = program.state.Entries(kind);
  const bool pe = kind == EntryKind::PE;
  auto sorts = [&](int key) {
    // The key is captured by value because it is gone once sorts returns; the references last
    // until RunMenu ends.
    return [&, key] {
      SortEntries(key, table.Count, table);
      // A star beside each sort made, until the menu is drawn again.
      screen.SetColour(7, 0);
      // Keys 1..4 mark rows 20..23 in the left column, keys 5 and 6 rows 20 and 21 in the right.
      if (key <= 4) {
        screen.PlaceCursor(19 + key, 4);
      } else {
        screen.PlaceCursor(15 + key, 27);
      }
      screen.WriteLine("*");
      // The month's file keeps the entries in the order the user sees.
      SaveWorkingMonth(program, "Sort entries");
      return MenuNext::kChooseAgain;
    };
  };
  Menu menu;
  menu.layout = {20, 5, 20, 4, 2};
  menu.returnLine = 8;
  menu.recalls = RecallUnless({0, 1, 8});
  menu.drawAround = [&](int) { ShowActionHeading(screen, pe ? "Sorting P/E" : "Sorting Detailed S/I"); };
  menu.items = {
      {1, 1, "1. Sort by Date", sorts(1)},
      {2, 1, "2. Sort by Paid To", sorts(2)},
      {3, 1, "3. Sort by Comment", sorts(3)},
      {4, 1, "4. Sort by Check", sorts(4)},
      {1, 2, "5. Sort by Account #", sorts(5)},
      {2, 2, "6. Sort by Amount", sorts(6)},
      {3, 2, pe ? "7. Display all P/E" : "7. Display all S/I",
       [&] {
         // The list returns with a cleared screen, so the box is drawn here too, before the
         // header.
         ShowEntryList(program, table);
         redraw.titles();
         DrawBox(screen, 17, 2, 75, 9);
         redraw.header();
         return MenuNext::kDrawAgain;
       }},
      {4, 2, pe ? "R. Return to P/E Menu" : "R. Return to S/I Menu",
       [&] {
         redraw.titles();
         redraw.header();
         return MenuNext::kLeave;
       }},
  };
  RunMenu(screen, menu, sortMemory);
}

}  // namespace tallimon
