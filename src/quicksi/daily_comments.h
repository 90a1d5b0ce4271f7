// The daily comments screen: the working month's 31 one-line comments,
// replaced one day at a time.
#pragma once

#include "shell/program.h"

namespace tallimon {

// Lists the comments and edits them until Esc or Enter on the untouched day
// field. A stored comment is always exactly 10 characters, blank-padded.
void EditDailyComments(Program& program);

}  // namespace tallimon
