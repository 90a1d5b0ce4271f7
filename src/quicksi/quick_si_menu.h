// The Quick Sales/Income menu: one amount per day and income account.
#pragma once

#include "shell/program.h"

namespace tallimon {

void QuickSIMenu(Program& program);

}  // namespace tallimon
