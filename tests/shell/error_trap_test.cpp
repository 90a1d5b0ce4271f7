// The error trap's two ways of resuming and the Esc abort's clean-up.
#include <gtest/gtest.h>

#include "shell/error_trap.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::TestProgram;

// Checks what follows a failure in a step or menu: RetryStep repeats the step after a key,
// RunMenuFromMain opens the menu again or goes back, and ProgramEnd passes through both. Steps and
// menus are lambdas that count their runs, so the counter tells a retry from an abandoned step.
// Row 25 is copied inside onKeyWait, while the program waits, because the message is wiped once
// the key is taken. The last tests follow Esc during a report: PrintReportLine throws
// EscAbortSignal, then FinishEscAbort ends the page.
struct TrapCase {
  int code;
  std::string message;
};

TEST(ErrorTrap, RetryStepShowsTheMessageOnRow25AndDoesTheStepAgain) {
  const TrapCase cases[] = {
      {failure::kDiskFull, "Please check disk/drive."},   {failure::kPermissionDenied, "Please check disk/drive."},
      {failure::kDiskMedia, "Please check disk/drive."},  {failure::kTooManyFiles, "Please check disk/drive."},
      {failure::kOutOfPaper, "Please check printer/paper."}, {failure::kDeviceFault, "Please check printer/paper."},
      {failure::kOther, "Please check the books folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    TestProgram t;
    std::string row25;
    Cell messageCell, hitKeyCell;
    t.terminal.onKeyWait = [&] {
      row25 = t.screen.RowText(25);
      messageCell = t.screen.CellAt(25, 5);
      hitKeyCell = t.screen.CellAt(25, 45);
    };
    t.terminal.Keys({keys::kEsc});  // Esc is an ordinary key here
    int tries = 0;
    RetryStep(t.program, [&] {
      // Only the first run throws, so a count of 2 means one failure and one clean repeat.
      if (++tries == 1) throw FileError(c.code, "test");
    });
    EXPECT_EQ(tries, 2);
    // RowText gives a string counted from 0 while CellAt counts columns from 1, so offset 4 is
    // column 5 and offset 44 is column 45.
    EXPECT_EQ(row25.substr(4, c.message.size()), c.message);
    EXPECT_EQ(row25.substr(44, 24), "Hit any key to continue.");
    EXPECT_EQ(hitKeyCell.fg, 7);
    EXPECT_EQ(hitKeyCell.bg, 4);
    EXPECT_EQ(messageCell.bg, 4);
    // Afterwards the message is blanked and the colours are normal again.
    EXPECT_EQ(t.screen.RowText(25).substr(4, 70), std::string(70, ' '));
    EXPECT_EQ(t.screen.Foreground(), 7);
    EXPECT_EQ(t.screen.Background(), 0);
  }
}

TEST(ErrorTrap, WhatTheMessageCoveredComesBackAfterTheKey) {
  // A box whose bottom edge is row 25, as on the entry menus' screens, with
  // a word in other colours where the message goes.
  TestProgram t;
  DrawBox(t.screen, 17, 2, 75, 9);
  // The X differs from the box in both colours and stands in column 10, inside the 24 columns (5
  // to 28) that the message covers. Restoring the text alone would therefore not pass.
  t.screen.SetColour(14, 1);
  t.screen.PlaceCursor(25, 10);
  t.screen.Write("X");
  t.screen.SetColour(7, 0);
  const std::string before = t.screen.RowText(25);
  std::string during;
  t.terminal.onKeyWait = [&] { during = t.screen.RowText(25); };
  t.terminal.Keys({" "});
  int tries = 0;
  RetryStep(t.program, [&] {
    if (++tries == 1) throw FileError(failure::kDiskFull, "test");
  });
  EXPECT_EQ(during.substr(4, 24), "Please check disk/drive.");
  EXPECT_EQ(t.screen.RowText(25), before);
  EXPECT_EQ(t.screen.CellAt(25, 5).fg, 11);
  EXPECT_EQ(t.screen.CellAt(25, 5).bg, 0);
  EXPECT_EQ(t.screen.CellAt(25, 10).fg, 14);
  EXPECT_EQ(t.screen.CellAt(25, 10).bg, 1);
  EXPECT_EQ(t.screen.Foreground(), 7);
  EXPECT_EQ(t.screen.Background(), 0);
}

TEST(ErrorTrap, MissingFileEndsWithoutRetrying) {
  TestProgram t;
  int tries = 0;
  // No key is queued: a missing file has to end the run at once, without the wait on row 25.
  EXPECT_THROW(RetryStep(t.program,
                         [&] {
                           ++tries;
                           throw FileError(failure::kFileNotFound, "JAN.TMD");
                         }),
               ProgramEnd);
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(t.screen.RowText(1).substr(0, 48), kFileMissingMessage);
}

TEST(ErrorTrap, AFailureInsideAMenuOpensTheMenuAfresh) {
  TestProgram t;
  t.screen.SetEscTrap(true);
  std::string row25;
  t.terminal.onKeyWait = [&] { row25 = t.screen.RowText(25); };
  int opened = 0;
  RunMenuFromMain(t.program, [&] {
    ++opened;
    if (opened == 1) {
      PrintReportLine(t.program, "first line");
      // Queued after the line has printed, so the key is left for the wait on row 25 rather than
      // being met by the printing.
      t.terminal.Keys({"x"});
      throw FileError(failure::kDeviceTimeout, "printer");
    }
  });
  // The second opening returns normally, which ends the loop.
  EXPECT_EQ(opened, 2);
  EXPECT_EQ(row25.substr(4, 27), "Please check printer/paper.");
  EXPECT_FALSE(t.screen.EscTrapOn());
  EXPECT_GE(t.printer.reportsEnded, 1);
}

TEST(ErrorTrap, AnyOtherFailureInsideAMenuIsTrappedButProgramEndIsNot) {
  TestProgram t;
  std::string row25;
  t.terminal.onKeyWait = [&] { row25 = t.screen.RowText(25); };
  t.terminal.Keys({" "});
  int opened = 0;
  RunMenuFromMain(t.program, [&] {
    ++opened;
    throw std::out_of_range("slot 201");
  });
  EXPECT_EQ(opened, 1);  // back to the main menu, not round again
  // The text is padded to 40 characters, filling columns 5 to 44 right up to the hint in column
  // 45.
  EXPECT_EQ(row25.substr(4, 40), "Unexpected failure; back to main menu.  ");
  EXPECT_EQ(row25.substr(44, 24), "Hit any key to continue.");

  opened = 0;
  EXPECT_THROW(RunMenuFromMain(t.program,
                               [&] {
                                 ++opened;
                                 throw ProgramEnd("damaged");
                               }),
               ProgramEnd);
  EXPECT_EQ(opened, 1);
}

TEST(ErrorTrap, EscWhileAReportPrintsStopsAtTheNextLine) {
  TestProgram t;
  t.screen.SetEscTrap(true);
  PrintReportLine(t.program, "one");
  // Both keys arrive after "one" is printed, so the next call finds Esc and throws before "two"
  // reaches the printer.
  t.terminal.Keys({"a", keys::kEsc});
  EXPECT_THROW(PrintReportLine(t.program, "two"), EscAbortSignal);
  EXPECT_EQ(t.printer.lines, std::vector<std::string>{"one"});
  FinishEscAbort(t.program);
  EXPECT_EQ(t.printer.lines, (std::vector<std::string>{"one", "\f"}));
  EXPECT_FALSE(t.screen.EscTrapOn());
  // The key typed before Esc is still there for the menu.
  EXPECT_EQ(t.screen.ReadKey(), "a");
}

TEST(ErrorTrap, AFailingFormFeedAfterEscIsSentAgainAfterTheKey) {
  TestProgram t;
  t.printer.failAtLine = 1;
  t.terminal.Keys({" "});
  FinishEscAbort(t.program);
  // The failed first attempt leaves nothing in the list, so a single form feed is the repeat's.
  EXPECT_EQ(t.printer.lines, std::vector<std::string>{"\f"});
}

}  // namespace
}  // namespace tallimon
