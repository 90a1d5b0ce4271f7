// "7. Create Monthly Files for a New Year": asks for the company name and
// the year, asks twice for confirmation, keeps a copy of the year being
// closed in a subfolder named after it, then writes a summary file with
// every total 0 and twelve empty month files as one step. The titles file
// is kept, so titles carry over from year to year. A dialog that is backed
// out of changes nothing, not even the name and year typed into it.
#include "month/new_year_setup.h"

#include <string>

#include "console/field_editors.h"
#include "datafiles/company_files.h"
#include "datafiles/new_year.h"
#include "month/screen_save.h"
#include "shell/error_trap.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

inline constexpr int kYearWidth = 4;

// The two fields. False when the user left with Esc. The year is taken
// only as one every command can date the entries by (four digits, 0001 to
// 9998, as the summary's reader takes it): anything else beeps and the
// year field is edited again.
bool AskNameAndYear(TextScreen& screen, std::string& company, std::string& year) {
  bool inYear = false;
  for (;;) {
    FieldEdit edit;
    if (!inYear) {
      EditText(screen, 6, 31, kCompanyWidth, company, edit);
      if (edit.exitKey == ExitKey::Esc) return false;
      if (edit.exitKey == ExitKey::Up) {
        screen.Beep();
        continue;
      }
    }
    EditText(screen, 7, 31, kYearWidth, year, edit);
    if (edit.exitKey == ExitKey::Esc) return false;
    inYear = false;
    if (edit.exitKey == ExitKey::Up) continue;
    if (SummaryYear(year) > 0) return true;
    screen.Beep();
    inYear = true;
  }
}

// Space goes on to the warning, Enter backs out; other keys are ignored.
bool AskForSpaceBar(TextScreen& screen) {
  screen.PlaceCursor(10, 17, false);
  screen.Write("Hit space bar to create new data files");
  screen.PlaceCursor(11, 17);
  screen.Write("Hit \x11\xC4\xC4\xD9 for Main Menu");
  for (;;) {
    const std::string key = screen.WaitKey();
    if (key == keys::kEnter) return false;
    if (key == " ") return true;
  }
}

// Y goes on, N backs out (either case); any other key beeps.
bool ConfirmErase(TextScreen& screen) {
  screen.PlaceCursor(10, 17);
  screen.SetColour(28);
  screen.Write("WARNING");
  screen.SetColour(7);
  screen.Write(" This program will erase       ");
  screen.PlaceCursor(11, 17);
  screen.Write("        all existing data files    ");
  screen.PlaceCursor(13, 17);
  screen.SetColour(7);
  screen.Write("Type");
  screen.SetColour(10);
  screen.Write("    Y to proceed    ");
  screen.SetColour(12);
  screen.Write("N to stop    ");
  screen.SetColour(7);
  for (;;) {
    const std::string key = screen.WaitKey();
    const std::string upper = UpperAscii(key);
    if (upper == "N") return false;
    if (upper == "Y") return true;
    screen.Beep();
  }
}

// The box's inside ends at column 58; the kept folder's line stands within
// it, above the success line.
constexpr int kKeptRow = 15;
constexpr int kKeptCol = 20;
constexpr int kBoxInsideLastCol = 58;

void CreateYear(Program& program, const std::string& company, const std::string& year) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  for (int row = 6; row <= 13; ++row) {
    screen.PlaceCursor(row, 17);
    screen.Write(std::string(40, ' '));
  }

  // The new year is made aside and taken into the books only once all its
  // files are on disk: until then the books in memory are still the old
  // year's, and so is anything saved for them meanwhile (a window closed
  // while a disk fault waits for its key).
  const LedgerState fresh = FreshYear(state, company, year);

  // Last year is kept whole before anything of the new year is written.
  std::string kept;
  RetryStep(program, [&] { kept = KeepYearBooks(program.dataDir, state.CurrentYear); });

  screen.PlaceCursor(11, 17);
  screen.Write("Creating : SUMMARY ");
  for (int m = 1; m <= 12; ++m) {
    screen.PlaceCursor(11, 17);
    screen.Write("Creating : " + fresh.MonthNames(m) + "     ");
  }
  // The thirteen files go in place as one step.
  // The books in memory become the new year's with the step that puts its
  // files in place, so what follows a save sees the two agree.
  SaveFromScreen(program, "Create Monthly Files for a New Year (last year kept in " + kept + "/)",
                 [&](std::string_view words) {
                   WriteNewYearFiles(fresh, program.dataDir, words);
                   state = fresh;
                 });

  const std::string keptLine = "Last year kept in " + kept + "/";
  screen.PlaceCursor(kKeptRow, kKeptCol);
  screen.Write(keptLine.substr(0, kBoxInsideLastCol - kKeptCol + 1));
  screen.PlaceCursor(17, 20);
  screen.Write("New Files Created Successfully");
  screen.Pause(2);
}

}  // namespace

void NewYearSetUp(Program& program) {
  TextScreen& screen = program.screen;
  screen.ClearPage();
  screen.PlaceCursor(3, 15);
  screen.SetColour(14);
  screen.Write("Create Monthly files for a New Year");
  DrawBox(screen, 4, 15, 45, 15);

  screen.PlaceCursor(6, 17);
  screen.Write("Company Name:[                    ]");
  screen.PlaceCursor(7, 17);
  screen.Write("Current Year:[    ]");
  std::string company(kCompanyWidth, ' ');
  std::string year(kYearWidth, ' ');

  if (!AskNameAndYear(screen, company, year)) return;
  if (!AskForSpaceBar(screen)) return;
  if (!ConfirmErase(screen)) return;
  CreateYear(program, company, year);
}

}  // namespace tallimon
