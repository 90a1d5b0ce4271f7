// "7. Create Monthly Files for a New Year": the dialog and the thirteen
// fresh files.
#pragma once

#include "shell/program.h"

namespace tallimon {

void NewYearSetUp(Program& program);

}  // namespace tallimon
