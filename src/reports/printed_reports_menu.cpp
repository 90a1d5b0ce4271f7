// The printed reports menu and its two selected-entries sub-menus. The
// menu remembers its highlight only while it is open; a printer fault
// unwinds out of it and the main menu opens it afresh.
#include <string>

#include "console/menu_chooser.h"
#include "month/working_month.h"
#include "reports/entries_report.h"
#include "reports/month_ytd_reports.h"
#include "reports/pl_summary.h"
#include "reports/quick_si_report.h"
#include "reports/reports_menus.h"
#include "reports/selected_entries.h"

namespace tallimon {
namespace {

// The highlight memory of a menu for as long as the printed reports menu
// is open.
struct OpenMenuMemory {
  MenuCursor saved;
  int lastChoice = 0;
};

void DrawMenuTitle(Program& program, const char* title) {
  TextScreen& screen = program.screen;
  screen.SetColour(14);
  screen.PlaceCursor(3, 15);
  screen.Write(title);
  screen.SetColour(7);
  screen.PlaceCursor(3, 50);
  screen.Write("Working Month:");
  screen.SetColour(0, 7);
  screen.Write(" " + program.state.WorkingMonth + " ");
  screen.SetColour(7, 0);
}

// Asks the chooser until it gives a result from -1 to last.
int ChooseWithin(TextScreen& screen, const MenuLayout& layout, const MenuText& text, MenuCursor& cursor, int last) {
  for (;;) {
    const int choice = MenuChooser(screen, layout, text, cursor);
    if (choice >= -1 && choice <= last) return choice;
  }
}

// Search by account number (1) or by name (2) in the P/E (table kind 2)
// or detailed S/I (table kind 1) entries of a range of months.
void SelectedEntriesMenu(Program& program, int tableKind, OpenMenuMemory& memory) {
  TextScreen& screen = program.screen;
  const std::string kindName = tableKind == 2 ? "P/E" : "Detailed S/I";
  for (;;) {
    screen.SetColour(7, 0);
    screen.ClearPage();
    DrawMenuTitle(program, "Printed Reports Menu");
    DrawBox(screen, 4, 11, 61, 10);
    screen.SetColour(14);
    screen.PlaceCursor(5, 15);
    screen.Write(tableKind == 2 ? "Selected P/E Entries" : "Selected Detailed S/I Entries");
    screen.SetColour(7, 0);
    MenuText text;
    text.Clear();
    text(1, 1) = "1. Search for Acct #";
    text(2, 1) = "2. Search for Name ";
    text(3, 1) = "R. Return to Printed Reports Menu";
    const MenuLayout layout{6, 15, 35, 3, 1};
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    if (memory.lastChoice == 2) cursor = memory.saved;
    const int choice = ChooseWithin(screen, layout, text, cursor, 3);
    memory.saved = cursor;
    memory.lastChoice = choice;
    if (choice != 1 && choice != 2) break;
    PrintSelectedEntries(program, choice, tableKind, kindName);
  }
  screen.SetColour(7, 0);
  screen.ClearPage();
}

}  // namespace

void PrintedReportsMenu(Program& program) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  OpenMenuMemory memory;
  OpenMenuMemory searchMemory;
  screen.SetColour(7, 0);
  screen.ClearPage();
  for (;;) {
    DrawMenuTitle(program, "Printed Reports Menu ");
    DrawBox(screen, 4, 11, 61, 15);
    MenuText text;
    text.Clear();
    text(1, 1) = "1. Select a New Working Month";
    text(2, 1) = "2. P/E - Month/YTD Report ";
    text(3, 1) = "3. P/E - All Entries";
    text(4, 1) = "4. S/I - Month/YTD Report";
    text(5, 1) = "5. S/I - All Detailed Entries";
    text(6, 1) = "6. S/I - All Quick Entries";
    text(7, 1) = "7. P/L - Monthly/Qtrly/Year Summary";
    text(8, 1) = "8. P/L - Month/YTD Report";
    text(9, 1) = "R. Return to Main Menu";
    // "0" opens the P/E search; the detailed S/I search has no key of its
    // own and is chosen with the highlight and Enter.
    text(10, 1) = "0. P/E - Selected Entries";
    text(11, 1) = "   S/I - Selected Entries (Enter)";
    const MenuLayout layout{6, 15, 35, 11, 1};
    MenuCursor cursor;
    DrawMenu(screen, layout, text, cursor);
    if (memory.lastChoice != 0 && memory.lastChoice != 1) cursor = memory.saved;
    const int choice = ChooseWithin(screen, layout, text, cursor, 11);
    memory.saved = cursor;
    memory.lastChoice = choice;
    switch (choice) {
      case 1:
        SelectWorkingMonth(program);
        break;
      case 2:
        PrintPEMonthYtdReport(program);
        break;
      case 3:
        PrintAllEntries(program, state.PEEntries, "P/E");
        break;
      case 4:
        PrintSIMonthYtdReport(program);
        break;
      case 5:
        PrintAllEntries(program, state.DetailedSIEntries, "Detailed S/I");
        break;
      case 6:
        PrintQuickSIReport(program);
        screen.SetColour(7, 0);
        screen.ClearPage();
        break;
      case 7:
        PrintPLSummary(program);
        break;
      case 8:
        PrintPLMonthYtdReport(program);
        break;
      case 10:
        SelectedEntriesMenu(program, 2, searchMemory);
        break;
      case 11:
        SelectedEntriesMenu(program, 1, searchMemory);
        break;
      default:  // 0, 9, -1: "R", Enter on the R line, Esc
        screen.SetEscTrap(false);
        return;
    }
  }
}

}  // namespace tallimon
