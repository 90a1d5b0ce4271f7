// Browsing sales/income one screen at a time on the three display pages:
// mode 1 one S/I account's quick amounts per screen (count 15), mode 2 one
// month's S/I month/YTD totals per screen (count 12).
#pragma once

#include "shell/program.h"

namespace tallimon {

void BrowseSIPages(Program& program, int mode, int count);

}  // namespace tallimon
