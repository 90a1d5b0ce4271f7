// The Purchases/Expenses and Detailed Sales/Income menus: one menu loop and
// one set of actions, with everything that differs between the two kinds
// held in a LedgerKind. Each entry entered, deleted or edited is saved with
// the month's file and the summary before the next key is read, so that a
// crash loses at most the form being typed.
#include "ledgers/entry_menus.h"

#include <array>
#include <string>

#include "console/amounts.h"
#include "console/field_editors.h"
#include "console/menu_chooser.h"
#include "ledgers/entry_form.h"
#include "ledgers/entry_list.h"
#include "books/entry_tables.h"
#include "ledgers/ledger_titles.h"
#include "console/menu_box.h"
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

void DrawTitlesScreen(LedgerRun& run) {
  if (run.kind.showsDetailedTotals) {
    run.shownSum = DrawDetailedTitlesScreen(run.program);
  } else {
    DrawPETitlesScreen(run.program);
  }
}

void DrawHeader(LedgerRun& run) {
  DrawMenuBoxHeader(run.Screen(), run.kind.menuTitle, run.program.state.WorkingMonth);
}

// The amount a change moved on an account, carried into the account's
// line and the total box.
void ShowPosted(LedgerRun& run, int account, double amount) {
  if (!run.kind.showsDetailedTotals) return;
  run.shownSum = SnapToZero(amount + run.shownSum);
  ShowDetailedAccount(run.program, account);
  ShowDetailedSum(run.Screen(), run.shownSum);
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
  ShowActionHeading(screen, run.kind.entering);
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
    SaveWorkingMonth(run.program, run.kind.entering);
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
  ShowActionHeading(screen, run.kind.deleting);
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
    // The file leaves the entry out; the table keeps it marked until the
    // month is read again.
    SaveWorkingMonth(run.program, run.kind.deleting);
  }
}

void EditEntries(LedgerRun& run) {
  ShowActionHeading(run.Screen(), run.kind.editing);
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
    SaveWorkingMonth(run.program, run.kind.editing);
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
    // The screen was cleared since the box was last drawn after these.
    RestoreMenuBox(screen, last == 0 || last == 1 || last == 6, last == 8);
    DrawHeader(run);

    MenuText text;
    text.Clear();
    for (int i = 0; i < 8; ++i) text(i % 4 + 1, i / 4 + 1) = kind.lines[static_cast<std::size_t>(i)];
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    if (last != 0 && last != 1) cursor = run.menu.saved;
    const int result = ChooseWithin(screen, layout, text, cursor, 8);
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
        ShowActionHeading(screen, kind.editTitles);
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
