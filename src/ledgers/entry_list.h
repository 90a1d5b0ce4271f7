// The entry list: ten slots a screen over the three display pages.
#pragma once

#include "shell/program.h"

namespace tallimon {

// Pages through all 200 slots of the table until Esc or Enter; on return
// the screen is cleared and page 0 is active and visible.
void ShowEntryList(Program& program, const EntryTable& table);

}  // namespace tallimon
