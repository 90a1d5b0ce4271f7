// Start-up and the main menu loop.
#pragma once

#include "shell/program.h"

namespace tallimon {

// Runs start-up (splash screen, company files) and then the main menu
// until the user quits. Returns 0 after a quit; throws ProgramEnd when the
// program has to end with a message (a missing or damaged data file).
int RunTallimon(Program& program);

// The pieces, for tests.
void StartUp(Program& program);
// Runs the main menu loop until the user quits (the month saved).
void MainMenu(Program& program);

}  // namespace tallimon
