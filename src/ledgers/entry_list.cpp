// The entry list: all 200 slots of a table, ten a screen, paged over the
// three display pages so that a turn only ever shows a finished page.
#include "ledgers/entry_list.h"

#include "console/amounts.h"
#include "books/entry_tables.h"
#include "console/menu_box.h"

namespace tallimon {

namespace {

constexpr int kBlockSize = 10;
constexpr int kLastBlock = kEntrySlots - kBlockSize + 1;  // 191

int NextBlock(int start) { return start == kLastBlock ? 1 : start + kBlockSize; }
int PrevBlock(int start) { return start == 1 ? kLastBlock : start - kBlockSize; }

// Draws slots start..start+9 on rows 2..21 of the active page; leaves the
// colour at 7.
void DrawEntryPage(TextScreen& screen, const std::string& month, int start, const EntryTable& table) {
  for (int k = 0; k < kBlockSize; ++k) {
    const int slot = start + k;
    const int row = 2 + 2 * k;
    const EntryRecord& record = table(slot);
    const double number = slot;
    // An amount too wide for its field runs past column 73; blank both rows
    // first so that no part of what stood there before is left behind.
    screen.SetColour(7, 0);
    for (int r : {row, row + 1}) {
      screen.PlaceCursor(r, 1, false);
      screen.Write(std::string(kScreenCols, ' '));
    }
    screen.PlaceCursor(row, 2, false);
    if (slot <= table.Count && record.Day != kDeletedDay) {
      screen.SetColour(15);
      screen.Write(FormatWithMask("###", {number}));
      screen.SetColour(7);
      screen.WriteLine(FormatWithMask("  \\ \\ ##   \\                            \\   \\    \\    ##   ######.##",
                                      {month, static_cast<double>(record.Day), record.PaidTo, record.Check,
                                       static_cast<double>(record.Account), record.Amount}));
      screen.WriteLine(FormatWithMask("               \\                            \\", {record.Comment}));
    } else if (slot <= table.Count) {
      screen.SetColour(12);
      screen.Write(FormatWithMask("###           RECORD DELETED                         ", {number}));
      screen.Write(std::string(73 - 54, ' '));
      screen.WriteLine();
      screen.PlaceCursor(row + 1, 3);
      screen.WriteLine(std::string(60, ' '));
      screen.SetColour(7);
    } else {
      screen.SetColour(7);
      screen.WriteLine(FormatWithMask("###                                                                     ", {number}));
      screen.PlaceCursor(row + 1, 3);
      screen.WriteLine(std::string(75, ' '));
    }
  }
  screen.SetColour(7);
}

// The parts of a page that stay put while the list is shown: the heading
// row and the count and total on row 23.
void DrawFrame(TextScreen& screen, int count, double total) {
  screen.SetColour(10, 0);
  screen.PlaceCursor(1, 1, false);
  screen.Write("\xA9");
  screen.Write("###  Date     Written to                       Check   Acct #    Amount ");
  screen.Write("\xAA");
  screen.SetColour(1, 7);
  screen.PlaceCursor(23, 7);
  screen.Write(FormatWithMask("Total No. of Entries ###", {static_cast<double>(count)}));
  screen.PlaceCursor(23, 54);
  screen.Write(FormatWithMask("Total   ########.##", {total}));
  screen.SetColour(7, 0);
}

}  // namespace

void ShowEntryList(Program& program, const EntryTable& table) {
  TextScreen& screen = program.screen;
  const std::string& month = program.state.WorkingMonth;
  const double total = SumLiveAmounts(table, table.Count);

  int start[3] = {kLastBlock, 1, 1 + kBlockSize};
  for (int page : {1, 2, 0}) {
    screen.SetPages(page, 1);
    screen.SetColour(7, 0);
    screen.ClearPage();
    DrawFrame(screen, table.Count, total);
    DrawEntryPage(screen, month, start[page], table);
  }
  int shown = 1;
  screen.SetPages(shown, shown);

  for (;;) {
    const std::string key = screen.WaitKey();
    if (key == keys::kEsc || key == keys::kEnter) break;
    const bool forward = key == keys::kPgDn || key == keys::kDown || key == keys::kRight;
    const bool backward = key == keys::kPgUp || key == keys::kUp || key == keys::kLeft;
    if (!forward && !backward) {
      screen.Beep();
      continue;
    }
    // The page to redraw is the one not adjacent in the direction of the
    // turn; the page already drawn for that direction becomes visible.
    const int ahead = forward ? (shown + 1) % 3 : (shown + 2) % 3;
    const int spare = forward ? (shown + 2) % 3 : (shown + 1) % 3;
    start[spare] = forward ? NextBlock(start[ahead]) : PrevBlock(start[ahead]);
    screen.SetPages(spare, shown);
    DrawEntryPage(screen, month, start[spare], table);
    shown = ahead;
    screen.SetPages(shown, shown);
  }

  ClearDisplayPages(screen, shown);
}

}  // namespace tallimon
