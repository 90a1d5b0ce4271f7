// The account titles editors: a three-line dialog below the calling menu's
// list of titles. Each stored title is redrawn in that list and written to
// the titles file at once; the file is written again when the editor is
// left. The P/E and S/I editors
// share one loop and differ only in the data of their kind.
#include "month/titles_editor.h"

#include <string>

#include "console/amounts.h"
#include "console/field_editors.h"
#include "datafiles/company_files.h"
#include "month/screen_save.h"
#include "shell/error_trap.h"

namespace tallimon {

namespace {

// Each title is on disk as soon as it is stored; the file is written once
// more when the editor is left, as it always was.
void SaveTitles(Program& program) {
  SaveFromScreen(program, "Account titles editor",
                 [&](std::string_view words) { WriteTitlesFile(program.state, program.dataDir, words); });
}

struct ListPosition {
  int row;
  int col;
};

struct TitlesKind {
  int lastAccount;
  std::string& (*title)(LedgerState& state, int account);
  // Where the calling menu's list shows the account's title, and in which
  // colour.
  ListPosition (*position)(int account);
  int (*colour)(int account);
};

// The P/E menu lists its 60 titles in four columns of 15.
ListPosition PEPosition(int account) {
  if (account <= 15) return {account + 1, 6};
  if (account <= 30) return {account - 14, 26};
  if (account <= 45) return {account - 29, 46};
  return {account - 44, 66};
}

// Accounts 49..60 stand outside the profit/loss and are listed in light red.
int PEColour(int account) { return account >= kFirstPaymentAccount ? 12 : 10; }

const TitlesKind kPEKind{
    kPEAccounts,
    [](LedgerState& state, int account) -> std::string& { return state.PETitles(account); },
    PEPosition,
    PEColour,
};

const TitlesKind kSIKind{
    kSIAccounts,
    [](LedgerState& state, int account) -> std::string& { return state.SITitles(account); },
    [](int account) { return ListPosition{account + 1, 25}; },
    [](int) { return 10; },
};

// The dialog stands inside the calling menu's box, whose inside ends at
// column 75. A title in the titles file may be of any length; the present
// title is shown cut at the box's edge and padded up to it, so that neither
// a long title runs over the frame nor is a part of it left beside a shorter
// one.
constexpr int kDialogCol = 10;
constexpr int kBoxInsideLastCol = 75;
constexpr int kDialogWidth = kBoxInsideLastCol - kDialogCol + 1;
const std::string kCurrentLabel = "Current Title :  ";

void EditTitles(Program& program, const TitlesKind& kind) {
  TextScreen& screen = program.screen;
  LedgerState& state = program.state;
  std::string numberBuffer = "  ";

  for (;;) {
    screen.PlaceCursor(20, kDialogCol);
    screen.Write("Account # for editing [" + numberBuffer + "]");
    FieldEdit numberEdit;
    const int account = EditNumber(screen, 20, 33, 2, numberBuffer, numberEdit);
    if (numberEdit.exitKey == ExitKey::Esc) break;
    if (numberEdit.exitKey == ExitKey::Ret && account == 0 && !numberEdit.changed) break;
    // A typed 0, Up or Down on an empty field, or a number past the kind's
    // last account.
    if (account < 1 || account > kind.lastAccount) {
      screen.Beep();
      continue;
    }

    std::string& title = kind.title(state, account);
    screen.PlaceCursor(21, kDialogCol);
    screen.Write(kCurrentLabel + PadTo(title, kDialogWidth - static_cast<int>(kCurrentLabel.size())));
    screen.PlaceCursor(22, kDialogCol);
    screen.Write("New     Title : [              ]         ");
    std::string titleBuffer(kTitleWidth, ' ');
    FieldEdit titleEdit;
    EditText(screen, 22, 27, kTitleWidth, titleBuffer, titleEdit);
    if (titleEdit.exitKey == ExitKey::Esc) break;
    // Up goes back to the account number, which stays as typed.
    if (titleEdit.exitKey == ExitKey::Up) continue;

    title = titleBuffer;
    const ListPosition at = kind.position(account);
    screen.SetColour(kind.colour(account));
    screen.PlaceCursor(at.row, at.col);
    screen.WriteLine(FormatWithMask("\\            \\", {titleBuffer}));
    screen.SetColour(7);

    screen.PlaceCursor(21, kDialogCol);
    screen.Write(std::string(kDialogWidth, ' '));
    screen.PlaceCursor(22, kDialogCol);
    screen.Write(std::string(kDialogWidth, ' '));
    numberBuffer = "  ";
    SaveTitles(program);
  }

  SaveTitles(program);
}

}  // namespace

void EditPETitles(Program& program) { EditTitles(program, kPEKind); }

void EditSITitles(Program& program) { EditTitles(program, kSIKind); }

}  // namespace tallimon
