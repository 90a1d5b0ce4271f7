// Choosing the working month: the dialog, the save of the month left, the
// load of the chosen one and the split of its S/I totals into the quick and
// detailed parts.
#include "month/working_month.h"

#include <string>

#include "console/amounts.h"
#include "console/field_editors.h"
#include "datafiles/company_files.h"
#include "datafiles/books_store.h"
#include "datafiles/month_files.h"
#include "shell/error_trap.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// Asks for a month name until one of MonthNames is given or the dialog is
// left. Returns the name, or "" when the user backed out.
std::string AskForMonth(Program& program) {
  TextScreen& screen = program.screen;
  for (;;) {
    screen.SetColour(7);
    screen.PlaceCursor(13, 20);
    screen.Write("Enter month:[   ]");
    std::string buffer = "   ";
    FieldEdit edit;
    EditText(screen, 13, 33, 3, buffer, edit);
    if (edit.exitKey == ExitKey::Esc || (edit.exitKey == ExitKey::Ret && !edit.changed)) return "";
    buffer = UpperAscii(buffer);
    if (MonthIndex(program.state, buffer) != 0) return buffer;
    screen.Beep();
  }
}

// Each progress message overwrites the one before it at the same place.
void ShowProgress(TextScreen& screen, const std::string& text) {
  screen.PlaceCursor(16, 17, false);
  screen.WriteLine(text);
}

}  // namespace

void SelectWorkingMonth(Program& program) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;

  screen.ClearPage();
  DrawBox(screen, 10, 15, 51, 8);
  screen.PlaceCursor(11, 16, false);
  screen.SetColour(14);
  screen.Write("Select a new working month");

  const std::string chosen = AskForMonth(program);
  if (chosen.empty()) {
    screen.ClearPage();
    return;
  }

  // WorkingMonth changes only once the chosen month is in memory, so that at
  // every moment (a disk fault's wait included) the month part belongs to
  // WorkingMonth and can be saved under its name if the program must stop.
  const std::string leaving = state.WorkingMonth;
  if (state.HasWorkingMonth()) {
    ShowProgress(screen, "Saving " + leaving);
    SaveWorkingMonth(program, "Select a new working month");
  }

  ShowProgress(screen, "Getting " + chosen);
  RetryStep(program, [&] { ReadMonthFileNamed(state, program.dataDir, chosen); });
  state.PreviousMonth = leaving;
  state.WorkingMonth = chosen;
  state.MonthColumn = 2 * MonthIndex(state, state.WorkingMonth);

  screen.SetColour(23);
  ShowProgress(screen, "Calculating...");
  SplitSITotals(state);
  screen.SetColour(7);

  screen.ClearPage();
}

void SaveWorkingMonth(Program& program, std::string_view what, SaveWay way) {
  const LedgerState& state = program.state;
  if (!state.HasWorkingMonth()) return;
  SaveFromScreen(
      program, what,
      [&](std::string_view words) { SaveMonthAndSummary(state, program.dataDir, state.WorkingMonth, words); }, way);
  if (way == SaveWay::kOnScreen && program.afterSave) program.afterSave();
}

}  // namespace tallimon
