// The error trap and the Esc abort.
//
// A failing step throws FileError. Where the work resumes depends on who
// ran the step:
//  - a data-file read or write (a main-program step) runs inside RetryStep,
//    which reports the failure on row 25, waits for a key and does the same
//    step again;
//  - anything else (a printer fault while a report prints, a failure inside
//    an entry menu) unwinds to the main menu's call of that menu, which runs
//    inside RunMenuFromMain: after the key the menu is opened afresh.
// Code 53 (file missing) ends the program with its message and a line
// naming the file and the folder, saving nothing.
// The Esc abort (EscAbortSignal) is caught at the top of the main menu loop.
#pragma once

#include <functional>
#include <string_view>

#include "books/errors.h"
#include "shell/program.h"

namespace tallimon {

// Row 25 in white on red: the code's message and "Hit any key to
// continue.", a key, and the row as it was before. Throws ProgramEnd for
// code 53.
// Switches the Esc key trap off.
void ErrorTrap(Program& program, int code);
// The same for a failed file step; a missing file is named with its folder.
void ErrorTrap(Program& program, const FileError& error);

// Gives a damaged file's stop its second line, naming the file and the
// books folder, on the way out of the run.
void NameTheFolder(const Program& program, DamagedFile& damaged);

// At start, in a books folder the program may not write to (a read-only
// disk, another user's folder): says so, naming the folder, and waits for a
// key, before anything else is typed. The screens can still be used to
// look; nothing else is done about it. True when the notice was shown.
bool SayIfNothingCanBeSaved(Program& program);

// Runs a main-program step until it succeeds, through the error trap.
void RetryStep(Program& program, const std::function<void()>& step);

// Runs a menu opened from the main menu; a file, disk or printer failure
// inside it is reported and the menu opened again from the start. Any other
// failure (but ProgramEnd) is reported the same way and leaves the menu.
void RunMenuFromMain(Program& program, const std::function<void()>& menu);

// One line of a printed report: a step boundary for the Esc key trap, then
// the line to the printer. A stop signal found at the boundary
// (TerminalClosed) ends the page with a form feed before it goes on up.
void PrintReportLine(Program& program, std::string_view text);

// The Esc abort's work before the main menu loop starts again: the printer
// moves to the top of the next page, the trap goes off, the screen clears.
void FinishEscAbort(Program& program);

}  // namespace tallimon
