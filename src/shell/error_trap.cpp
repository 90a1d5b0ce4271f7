// The error trap and the Esc abort.
#include "shell/error_trap.h"

#include <string>

namespace tallimon {

void ErrorTrap(Program& program, int code) {
  TextScreen& screen = program.screen;
  screen.SetColour(7, 4);
  screen.SetEscTrap(false);
  // A report that failed half-way lets go of the printer; the next line
  // sent opens it again.
  program.printer.EndReport();
  switch (code) {
    case failure::kDeviceTimeout:
    case failure::kDeviceFault:
    case failure::kOutOfPaper:
      screen.PlaceCursor(25, 5);
      screen.Write("Please check printer/paper.");
      break;
    case failure::kFileNotFound:
      screen.SetColour(7, 0);
      screen.ClearPage();
      screen.SetColour(7, 4);
      screen.PlaceCursor(1, 1);
      screen.WriteLine(kFileMissingMessage);
      screen.SetColour(7, 0);
      throw ProgramEnd(kFileMissingMessage);
    case failure::kDiskFull:
    case failure::kTooManyFiles:
    case failure::kPermissionDenied:
    case failure::kDiskNotReady:
    case failure::kDiskMedia:
      screen.PlaceCursor(25, 5);
      screen.Write("Please check disk/drive.");
      break;
    default:
      break;
  }
  screen.PlaceCursor(25, 45);
  screen.Write("Hit any key to continue.");
  screen.SetColour(7, 0);
  screen.WaitKey();
  screen.PlaceCursor(25, 5);
  screen.Write(std::string(70, ' '));
}

void RetryStep(Program& program, const std::function<void()>& step) {
  for (;;) {
    try {
      step();
      return;
    } catch (const FileError& error) {
      ErrorTrap(program, error.Code());
    }
  }
}

void RunMenuFromMain(Program& program, const std::function<void()>& menu) {
  for (;;) {
    try {
      menu();
      return;
    } catch (const FileError& error) {
      ErrorTrap(program, error.Code());
    } catch (const ProgramEnd&) {
      throw;
    } catch (const std::exception&) {
      // Any other failure inside the menu is trapped too, with no message of
      // its own. Such a failure may come back each time the menu opens, so
      // after the key the user is on the main menu, where the books in
      // memory can still be saved by quitting.
      ErrorTrap(program, failure::kOther);
      return;
    }
  }
}

void PrintReportLine(Program& program, std::string_view text) {
  program.screen.CheckEscTrap();
  program.printer.PrintLine(text);
}

void FinishEscAbort(Program& program) {
  RetryStep(program, [&] { program.printer.PrintLine("\f"); });
  program.printer.EndReport();
  program.screen.SetEscTrap(false);
  program.screen.SetColour(7, 0);
  program.screen.ClearPage();
}

}  // namespace tallimon
