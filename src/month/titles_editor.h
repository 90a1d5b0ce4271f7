// The account titles editors, opened from the entry menus over their title
// lists; the titles file is written when the editor is left.
#pragma once

#include "shell/program.h"

namespace tallimon {

void EditPETitles(Program& program);
void EditSITitles(Program& program);

}  // namespace tallimon
