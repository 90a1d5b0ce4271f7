// Choosing the working month, and splitting its S/I totals into the part
// from quick amounts and the part from detailed entries.
#pragma once

#include <string_view>

#include "books/month_end_totals.h"
#include "month/screen_save.h"
#include "shell/program.h"

namespace tallimon {

// The dialog: saves the month left (its file, then the summary), loads the
// chosen one, sets MonthColumn, splits the S/I totals. Clears the screen.
void SelectWorkingMonth(Program& program);

// Saves the working month's file and the summary as one step
// (SaveFromScreen, with what made the change); nothing when no month is
// selected.
void SaveWorkingMonth(Program& program, std::string_view what, SaveWay way = SaveWay::kOnScreen);

}  // namespace tallimon
