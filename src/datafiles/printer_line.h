// What a report line may send to the printer.
#pragma once

#include <string>
#include <string_view>

namespace tallimon {

// The line as the printer gets it, in code page 437. A line that is only
// the form feed ends the page and goes as it is; the printer's own
// controls (CR LF, the form feed) never come from a text. Any other
// control byte (0-31, 127) can only come from a text in a books file made
// elsewhere, where an escape sequence would be a command to the printer or
// to the terminal that shows the output: it is sent as the ASCII
// look-alike of its glyph, as a terminal without Unicode shows the cell.
std::string PrinterLineBytes(std::string_view text);

}  // namespace tallimon
