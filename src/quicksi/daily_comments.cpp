// The daily comments screen. The listing puts days 1-10, 11-20 and 21-30 in
// three columns on rows 4-13 and day 31 alone on row 14; the dialog in the
// box below asks for a day and its new comment. Each stored comment is saved
// with the month's file and the summary before the next key is read.
#include "quicksi/daily_comments.h"

#include <string>

#include "console/amounts.h"
#include "console/field_editors.h"
#include "console/menu_box.h"
#include "month/working_month.h"

namespace tallimon {

namespace {

// Where the listing shows the comment of a day, and how wide its column is:
// 15 cells for days 1-30, 14 for day 31 alone on the last row.
struct Place {
  int row;
  int col;
  int width;
};

Place CommentPlace(int day) {
  if (day <= 10) return {day + 3, 14, 15};
  if (day <= 20) return {day - 7, 34, 15};
  if (day <= 30) return {day - 17, 54, 15};
  return {14, 54, 14};
}

void DrawCommentsScreen(Program& program) {
  LedgerState& state = program.state;
  TextScreen& screen = program.screen;
  screen.SetColour(7, 0);
  screen.ClearPage();
  screen.SetColour(14, 0);
  screen.PlaceCursor(1, 25);
  screen.WriteLine("Daily Sales/Income Comments");
  screen.PlaceCursor(2, 25);
  screen.WriteLine("----- ------------ -------");
  screen.SetColour(10);
  screen.PlaceCursor(3, 1);
  screen.WriteLine("        Day  Comment        Day  Comment        Day  Comment");

  const char* const commentMask = " \\             \\";
  for (int i = 1; i <= 10; ++i) {
    screen.PlaceCursor(i + 3, 1);
    screen.SetColour(15);
    screen.Write(FormatWithMask("         ##.", {static_cast<double>(i)}));
    screen.SetColour(7);
    screen.Write(FormatWithMask(commentMask, {state.DailyComments(i)}));
    screen.SetColour(15);
    screen.Write(FormatWithMask(" ##.", {static_cast<double>(i + 10)}));
    screen.SetColour(7);
    screen.Write(FormatWithMask(commentMask, {state.DailyComments(i + 10)}));
    screen.SetColour(15);
    screen.Write(FormatWithMask(" ##.", {static_cast<double>(i + 20)}));
    screen.SetColour(7);
    screen.WriteLine(FormatWithMask(commentMask, {state.DailyComments(i + 20)}));
  }
  screen.PlaceCursor(14, 45);
  screen.SetColour(15);
  screen.Write(FormatWithMask("     ##.", {31.0}));
  screen.SetColour(7);
  screen.WriteLine(FormatWithMask(" \\            \\", {state.DailyComments(31)}));

  DrawBox(screen, 17, 2, 75, 9);
  DrawMenuBoxHeader(screen, "Quick Sales/Income Menu", state.WorkingMonth);
  screen.PlaceCursor(18, 5);
  screen.SetColour(0, 7);
  screen.WriteLine("Enter Daily Comments");
  screen.SetColour(7, 0);
}

}  // namespace

void EditDailyComments(Program& program) {
  LedgerState& state = program.state;
  TextScreen& screen = program.screen;
  DrawCommentsScreen(program);

  std::string dayText(2, ' ');
  for (;;) {
    screen.PlaceCursor(20, 10);
    screen.WriteLine("Date of Comment   [" + dayText + "] ");
    FieldEdit dayEdit;
    const int day = EditNumber(screen, 20, 29, 2, dayText, dayEdit);
    if (dayEdit.exitKey == ExitKey::Esc || (dayEdit.exitKey == ExitKey::Ret && day == 0 && !dayEdit.changed))
      return;
    if (day < 1 || day > kDays) {
      screen.Beep();
      continue;
    }

    screen.PlaceCursor(21, 10);
    screen.WriteLine("Current comment :  " + state.DailyComments(day) + std::string(11, ' '));
    screen.PlaceCursor(22, 10);
    screen.WriteLine("New Comment     : [          ]         ");
    std::string comment(kDailyCommentWidth, ' ');
    FieldEdit commentEdit;
    EditText(screen, 22, 29, kDailyCommentWidth, comment, commentEdit);
    if (commentEdit.exitKey == ExitKey::Esc) return;
    if (commentEdit.exitKey == ExitKey::Up) continue;

    state.DailyComments(day) = comment;
    // The new comment is padded over its whole column, so that nothing of a
    // longer comment read from the file stays beside it.
    const Place place = CommentPlace(day);
    screen.PlaceCursor(place.row, place.col);
    screen.SetColour(7);
    screen.WriteLine(PadTo(comment, place.width));
    screen.PlaceCursor(21, 10);
    screen.Write(std::string(52, ' '));
    screen.PlaceCursor(22, 10);
    screen.Write(std::string(52, ' '));
    dayText = "  ";
    SaveWorkingMonth(program, "Daily comments");
  }
}

}  // namespace tallimon
