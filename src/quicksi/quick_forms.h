// The small forms of the quick S/I actions: the day, account and amount to
// book, and the day and account an amount is moved to.
#pragma once

#include <string>

#include "shell/program.h"

namespace tallimon {

// "Date    [  ]", "Acct #  [  ]" and "Amount  [         ]" on three rows
// from (row, col); the fields inside the brackets begin at col + 9.
void ShowQuickFormLabels(Program& program, int row, int col);

// Edits day (2 cells), account (2) and amount (9) at (row, col) downwards.
// Accepted: the texts are replaced by the edited ones. Abandoned (Esc, or
// Enter on the untouched day): status becomes -1 and the texts stay.
void QuickEntryForm(Program& program, int row, int col, std::string& dayText, std::string& accountText,
                    std::string& amountText, int& status);

// The same for the day and account an amount goes to; here the day must be
// given, an untouched day field is refused with a beep.
void QuickTargetForm(Program& program, int row, int col, std::string& dayText, std::string& accountText,
                     int& status);

}  // namespace tallimon
