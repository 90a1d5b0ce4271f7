// The three field editors: one editing core over a caller-owned buffer of
// fixed length, shown at (row, col). They know nothing of forms or ranges.
#pragma once

#include <string>

#include "console/text_screen.h"

namespace tallimon {

enum class ExitKey { No, Up, Down, Ret, Esc };

// Per call: the changed flag (a character was typed) and how the field was
// left.
struct FieldEdit {
  bool changed = false;
  ExitKey exitKey = ExitKey::No;
};

// Digits only. Returns the numeric value of the buffer (blanks ignored).
int EditNumber(TextScreen& screen, int row, int col, int length, std::string& buffer, FieldEdit& edit);
// Blank, "!" and "#".."\xff" (every code-page-437 glyph but the controls
// and the double quote); the result is the buffer itself.
void EditText(TextScreen& screen, int row, int col, int length, std::string& buffer, FieldEdit& edit);
// Digits, one ".", a leading "-"; refuses to leave with 3 or more decimals
// (except on Esc). Returns the numeric value of the buffer.
double EditAmount(TextScreen& screen, int row, int col, int length, std::string& buffer, FieldEdit& edit);

// The numeric value of a field's text: blanks are ignored wherever they
// stand, reading stops at the first character that cannot continue the
// number; all blanks give 0.
double NumericValue(const std::string& text);

}  // namespace tallimon
