// The selected-entries search across a range of months, read from the
// month files on disk: by account number (search kind 1) or by the
// 30-character "paid to" name (search kind 2), in the P/E entries (table
// kind 2) or the detailed S/I entries (table kind 1).
#pragma once

#include <string>

#include "shell/program.h"

namespace tallimon {

void PrintSelectedEntries(Program& program, int searchKind, int tableKind, const std::string& kindName);
void ShowSelectedEntries(Program& program, int searchKind, int tableKind);

}  // namespace tallimon
