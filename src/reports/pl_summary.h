// The monthly/quarterly/yearly P/L summary, on the screen and on paper.
#pragma once

#include "shell/program.h"

namespace tallimon {

void ShowPLSummary(Program& program);
void PrintPLSummary(Program& program);

}  // namespace tallimon
