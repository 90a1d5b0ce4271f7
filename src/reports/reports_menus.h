// The two reports menus the main menu opens (after the month-end totals).
#pragma once

#include "shell/program.h"

namespace tallimon {

void PrintedReportsMenu(Program& program);
void ScreenReportsMenu(Program& program);

}  // namespace tallimon
