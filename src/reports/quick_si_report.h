// The quick S/I report: a small form asks for up to four income accounts,
// then the working month's quick amounts are printed day by day.
#pragma once

#include "shell/program.h"

namespace tallimon {

// Returns when the user leaves the form (Esc, or Enter on an untouched
// blank first field). The caller clears the screen.
void PrintQuickSIReport(Program& program);

}  // namespace tallimon
