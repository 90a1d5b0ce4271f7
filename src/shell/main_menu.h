// Start-up and the main menu loop.
#pragma once

#include "shell/program.h"

namespace tallimon {

// Runs start-up (splash screen, company files) and then the main menu
// until the user quits. Returns 0 after a quit, and 128 + the signal when
// the terminal closed or a signal asked the program to end (the working
// month saved first, as quitting saves it); throws ProgramEnd when the
// program has to end with a message (a missing or damaged data file).
int RunTallimon(Program& program);

// What the program saves when it must stop without the user quitting: the
// working month's file and the summary file, when a month is selected.
void SaveOnClose(Program& program);

// The pieces, for tests.
void StartUp(Program& program);
// Runs the main menu loop until the user quits (the month saved).
void MainMenu(Program& program);

}  // namespace tallimon
