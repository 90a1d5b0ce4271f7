// The Purchases/Expenses and Detailed Sales/Income menus: one menu loop and
// one set of actions, with everything that differs between the two kinds
// held in a LedgerKind.
#include "ledgers/entry_menus.h"

#include <array>
#include <string>

#include "console/amounts.h"
#include "console/field_editors.h"
#include "console/menu_chooser.h"
#include "ledgers/entry_form.h"
#include "ledgers/entry_list.h"
#include "ledgers/entry_tables.h"
#include "ledgers/sort_entries.h"
#include "month/titles_editor.h"
#include "month/working_month.h"

namespace tallimon {

namespace {

struct LedgerKind {
  EntryKind kind;
  int highestAccount;
  const char* menuTitle;
  const char* enterPrompt;
  const char* choosePrompt;
  const char* entering;
  const char* deleting;
  const char* editing;
  const char* editTitles;
  int columnWidth;
  // Menu lines by cell: (1..4, 1) then (1..4, 2).
  std::array<const char*, 8> lines;
  void (*titlesEditor)(Program&);
  // The detailed S/I titles screen shows each account's detailed total and
  // their sum, kept up to date after every change.
  bool showsDetailedTotals;
};

const LedgerKind kPurchasesExpenses{
    EntryKind::PE,
    kPEAccounts,
    "Purchase/Expense Menu",
    "Expense # ",
    "Expense # [   ]",
    "Entering P/E",
    "Deleting P/E",
    "Editing P/E",
    "Edit P/E Account Titles",
    34,
    {"1. Select a new working month", "2. Enter a Purchase/Expense", "3. Delete a Purchase/Expense",
     "4. Edit a Purchase/Expense", "5. Sort entries", "6. Display All Purchases/Expenses",
     "R. Return to Main Menu", "8. Edit Account Titles"},
    EditPETitles,
    false,
};

const LedgerKind kDetailedSalesIncome{
    EntryKind::DetailedSI,
    kSIAccounts,
    "Detailed Sales/Income Menu",
    "Income # ",
    "Income  # [   ]",
    "Entering Detailed S/I",
    "Deleting Detailed S/I",
    "Editing Detailed S/I",
    "Edit S/I Account Titles",
    30,
    {"1. Select a new working month", "2. Enter Detailed Sales/Income", "3. Delete Detailed Sales/Income",
     "4. Edit Detailed Sales/Income", "5. Sort entries", "6. Display Detailed Sales/Income",
     "R. Return to Main Menu", "8. Edit Account Titles"},
    EditSITitles,
    true,
};

// One opening of a ledger menu: what it keeps while it runs.
struct LedgerRun {
  Program& program;
  const LedgerKind& kind;
  MenuMemory menu;
  MenuMemory sort;
  double shownSum = 0;  // the detailed total box, carried between changes

  TextScreen& Screen() { return program.screen; }
  EntryTable& Table() { return program.state.Entries(kind.kind); }
};

void DrawPETitlesScreen(LedgerRun& run) {
  TextScreen& screen = run.Screen();
  const LedgerState& state = run.program.state;
  screen.SetColour(14, 0);
  screen.PlaceCursor(1, 25, false);
  screen.WriteLine("Purchase/Expense Account Titles");
  for (int i = 1; i <= 15; ++i) {
    for (int group = 0; group < 4; ++group) {
      const int account = i + 15 * group;
      screen.SetColour(15);
      screen.Write(FormatWithMask(" ##. ", {static_cast<double>(account)}));
      // Accounts 49..60 stay out of the profit/loss figures.
      screen.SetColour(account > kPLAccounts ? 12 : 10);
      if (group < 3) {
        screen.Write(FormatWithMask("\\             \\", {state.PETitles(account)}));
      } else {
        screen.WriteLine(FormatWithMask("\\            \\", {state.PETitles(account)}));
      }
    }
  }
  screen.SetColour(7, 0);
}

// A figure too wide for its mask runs on to the right; the cells it may have
// taken are blanked before each figure is written, so that a shorter figure
// written later leaves none of its digits standing beside it.
void BlankCells(TextScreen& screen, int row, int fromCol, int toCol) {
  screen.SetColour(7, 0);
  screen.PlaceCursor(row, fromCol);
  screen.Write(std::string(static_cast<std::size_t>(toCol - fromCol + 1), ' '));
}

constexpr int kLastFigureCol = 59;  // the total box starts at column 60

void ShowDetailedSum(LedgerRun& run) {
  TextScreen& screen = run.Screen();
  BlankCells(screen, 7, 60, kScreenCols);
  screen.SetColour(7, 0);
  screen.PlaceCursor(7, 60);
  screen.SetColour(1, 15);
  screen.WriteLine(FormatWithMask("    ########.##", {run.shownSum}));
  screen.SetColour(7, 0);
}

void ShowDetailedAccount(LedgerRun& run, int account) {
  if (account < 1 || account > kSIAccounts) return;
  TextScreen& screen = run.Screen();
  BlankCells(screen, account + 1, 42, kLastFigureCol);
  screen.PlaceCursor(account + 1, 42);
  screen.SetColour(0, 7);
  screen.WriteLine(FormatWithMask("########.##", {run.program.state.DetailedMonthTotals(account)}));
  screen.SetColour(7, 0);
}

void DrawDetailedTitlesScreen(LedgerRun& run) {
  TextScreen& screen = run.Screen();
  const LedgerState& state = run.program.state;
  screen.SetColour(14, 0);
  screen.PlaceCursor(1, 1, false);
  screen.WriteLine("Detailed Sales/Income - Titles        Detailed Totals");
  run.shownSum = 0;
  for (int i = 1; i <= kSIAccounts; ++i) {
    BlankCells(screen, i + 1, 40, kLastFigureCol);
    screen.PlaceCursor(i + 1, 20);
    screen.SetColour(15);
    screen.Write(FormatWithMask(" ##. ", {static_cast<double>(i)}));
    screen.SetColour(10);
    screen.Write(FormatWithMask("\\             \\", {state.SITitles(i)}));
    screen.SetColour(0, 7);
    screen.WriteLine(FormatWithMask("  ########.##", {state.DetailedMonthTotals(i)}));
    screen.SetColour(7, 0);
    run.shownSum += state.DetailedMonthTotals(i);
  }
  screen.SetColour(15, 1);
  screen.PlaceCursor(5, 60);
  screen.Write("     Total     ");
  screen.PlaceCursor(6, 60);
  screen.Write("Detailed Income");
  ShowDetailedSum(run);
}

void DrawTitlesScreen(LedgerRun& run) {
  if (run.kind.showsDetailedTotals) {
    DrawDetailedTitlesScreen(run);
  } else {
    DrawPETitlesScreen(run);
  }
}

void DrawHeader(LedgerRun& run) {
  TextScreen& screen = run.Screen();
  screen.PlaceCursor(17, 5);
  screen.SetColour(14);
  screen.WriteLine(run.kind.menuTitle);
  screen.PlaceCursor(17, 55);
  screen.SetColour(7);
  screen.Write("Working Month:");
  screen.SetColour(0, 7);
  screen.WriteLine(" " + run.program.state.WorkingMonth + " ");
  screen.SetColour(7, 0);
}

// The amount a change moved on an account, carried into the total box.
void ShowPosted(LedgerRun& run, int account, double amount) {
  if (!run.kind.showsDetailedTotals) return;
  run.shownSum = SnapToZero(amount + run.shownSum);
  ShowDetailedAccount(run, account);
}

void ActionHeading(LedgerRun& run, const char* heading) {
  TextScreen& screen = run.Screen();
  ClearBox(screen, 19, 3, 73, 6);
  screen.PlaceCursor(18, 5);
  screen.SetColour(0, 7);
  screen.Write(heading);
  screen.SetColour(7, 0);
}

void ShowTableFull(TextScreen& screen) {
  // The form of the entry that took the last slot is still inside the box;
  // the notice is shown on its own, not over the form's labels and values.
  ClearBox(screen, 19, 3, 73, 6);
  screen.Beep();
  screen.PlaceCursor(20, 5, false);
  screen.SetColour(4, 0);
  screen.Write("All 200 entries of the month are in use");
  screen.PlaceCursor(21, 5);
  screen.SetColour(14);
  screen.Write("Hit any key to continue");
  screen.WaitKey();
  screen.SetColour(7, 0);
}

void EnterEntries(LedgerRun& run) {
  TextScreen& screen = run.Screen();
  ActionHeading(run, run.kind.entering);
  for (;;) {
    EntryTable& table = run.Table();
    if (table.Count >= kEntrySlots) {
      ShowTableFull(screen);
      return;
    }
    screen.PlaceCursor(19, 5);
    screen.SetColour(7, 0);
    screen.WriteLine(run.kind.enterPrompt + PlainNumber(table.Count + 1));
    ShowEntryFormLabels(screen);
    EntryTexts texts;
    int status = 0;
    EntryForm(screen, texts, run.kind.highestAccount, status);
    if (status == -1) return;
    const EntryRecord record = TextsToRecord(texts);
    AppendEntry(run.program.state, run.kind.kind, record);
    ShowPosted(run, record.Account, record.Amount);
    if (run.kind.showsDetailedTotals) ShowDetailedSum(run);
  }
}

// Asks for an entry number until a live entry is chosen (true, its texts
// shown in the form's fields) or the user gives up (false).
bool ChooseEntry(LedgerRun& run, int& n, EntryTexts& texts) {
  TextScreen& screen = run.Screen();
  for (;;) {
    screen.PlaceCursor(19, 5);
    screen.SetColour(7, 0);
    screen.WriteLine(run.kind.choosePrompt);
    ShowEntryFormLabels(screen);
    std::string buffer(3, ' ');
    FieldEdit edit;
    n = EditNumber(screen, 19, 16, 3, buffer, edit);
    if (edit.exitKey == ExitKey::Esc || (edit.exitKey == ExitKey::Ret && n == 0 && !edit.changed)) return false;
    const EntryTable& table = run.Table();
    if (n < 1 || n > table.Count) {
      screen.Beep();
      continue;
    }
    if (table(n).Day == kDeletedDay) {
      screen.SetColour(12);
      screen.Beep();
      screen.PlaceCursor(21, 10, false);
      screen.Write("Record");
      screen.PlaceCursor(22, 10);
      screen.Write("Deleted");
      screen.Pause(2);
      screen.PlaceCursor(21, 10);
      screen.Write("      ");
      screen.PlaceCursor(22, 10);
      screen.Write("       ");
      screen.SetColour(7);
      continue;
    }
    texts = RecordToTexts(table(n));
    screen.SetColour(7, 0);
    const std::string* lines[] = {&texts.day, &texts.paidTo, &texts.comment, &texts.check, &texts.account};
    for (int i = 0; i < 5; ++i) {
      screen.PlaceCursor(19 + i, 37);
      screen.WriteLine(*lines[i]);
    }
    screen.PlaceCursor(24, 37);
    screen.Write(texts.amount);
    return true;
  }
}

void DeleteEntries(LedgerRun& run) {
  TextScreen& screen = run.Screen();
  ActionHeading(run, run.kind.deleting);
  for (;;) {
    int n = 0;
    EntryTexts texts;
    if (!ChooseEntry(run, n, texts)) return;
    screen.PlaceCursor(20, 10);
    screen.Write("Verify...");
    screen.SetColour(10);
    screen.PlaceCursor(21, 10);
    screen.Write("Y-Delete");
    screen.SetColour(12);
    screen.PlaceCursor(22, 10);
    screen.Write("N-Cancel");
    screen.SetColour(7);
    screen.PlaceCursor(20, 19, true);
    std::string key;
    do {
      key = screen.WaitKey();
    } while (key != "Y" && key != "y" && key != "N" && key != "n" && key != keys::kEsc);
    if (key == keys::kEsc) return;
    if (key == "N" || key == "n") continue;
    // The slot's own account and amount: the same as the ones shown for any
    // amount typed in the form, and exact for one read with finer cents.
    const EntryRecord record = run.Table()(n);
    MarkEntryDeleted(run.program.state, run.kind.kind, n, record.Account, record.Amount);
    screen.SetColour(12);
    screen.PlaceCursor(23, 10);
    screen.Write("Deleted");
    screen.SetColour(7);
    ShowPosted(run, record.Account, -record.Amount);
    if (run.kind.showsDetailedTotals) ShowDetailedSum(run);
  }
}

void EditEntries(LedgerRun& run) {
  ActionHeading(run, run.kind.editing);
  for (;;) {
    int n = 0;
    EntryTexts texts;
    if (!ChooseEntry(run, n, texts)) return;
    int status = 0;
    EntryForm(run.Screen(), texts, run.kind.highestAccount, status);
    if (status == -1) return;
    const EntryRecord before = run.Table()(n);
    const EntryRecord after = TextsToRecord(texts);
    ReplaceEntry(run.program.state, run.kind.kind, n, after);
    ShowPosted(run, before.Account, -before.Amount);
    ShowPosted(run, after.Account, after.Amount);
    if (run.kind.showsDetailedTotals) ShowDetailedSum(run);
  }
}

void RunLedgerMenu(Program& program, const LedgerKind& kind) {
  LedgerRun run{program, kind, {}, {}, 0};
  TextScreen& screen = program.screen;
  const MenuLayout layout{19, 5, kind.columnWidth, 4, 2};
  const LedgerRedraw redraw{[&] { DrawTitlesScreen(run); }, [&] { DrawHeader(run); }};
  screen.SetColour(7, 0);
  screen.ClearPage();
  for (;;) {
    DrawTitlesScreen(run);
    const int last = run.menu.lastChoice;
    // The screen was cleared since the box was last drawn after these. The
    // titles editor is the exception: it leaves its heading and dialog lines
    // inside the box, which would show through the menu lines and under the
    // next action's heading, so the inside is blanked before the box is drawn.
    if (last == 0 || last == 1 || last == 6 || last == 8) {
      if (last == 8) ClearBox(screen, 18, 3, 73, 7);
      DrawBox(screen, 17, 2, 75, 9);
    } else {
      ClearBox(screen, 18, 3, 73, 7);
    }
    DrawHeader(run);

    MenuText text;
    text.Clear();
    for (int i = 0; i < 8; ++i) text(i % 4 + 1, i / 4 + 1) = kind.lines[static_cast<std::size_t>(i)];
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    if (last != 0 && last != 1) cursor = run.menu.saved;
    int result = 0;
    do {
      result = MenuChooser(screen, layout, text, cursor);
    } while (result < -1 || result > 8);
    run.menu.saved = cursor;
    run.menu.lastChoice = result;

    switch (result) {
      case 1:
        SelectWorkingMonth(program);
        break;
      case 2:
        EnterEntries(run);
        break;
      case 3:
        DeleteEntries(run);
        break;
      case 4:
        EditEntries(run);
        break;
      case 5:
        SortMenu(program, kind.kind, run.sort, redraw);
        break;
      case 6:
        ShowEntryList(program, run.Table());
        break;
      case 8:
        ActionHeading(run, kind.editTitles);
        kind.titlesEditor(program);
        break;
      default:
        return;
    }
  }
}

}  // namespace

void PurchasesExpensesMenu(Program& program) { RunLedgerMenu(program, kPurchasesExpenses); }

void DetailedSalesIncomeMenu(Program& program) { RunLedgerMenu(program, kDetailedSalesIncome); }

}  // namespace tallimon
