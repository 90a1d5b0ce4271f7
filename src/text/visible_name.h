// Names from outside the program (files, folders, paths typed or found on
// disk) as a message shows them: a terminal takes control characters in a
// name as commands (set the title, clear the screen, write the clipboard),
// so every one of them is written out visibly instead.
#pragma once

#include <string>
#include <string_view>

namespace tallimon {

// The name with each control character written as an escape a person can
// read: C0 controls and DEL as \xHH (ESC is \x1B), C1 controls and the
// characters that reorder or break lines (U+2028, U+2029, the bidi marks,
// embeddings, overrides and isolates) as \uHHHH, and each byte that starts
// no UTF-8 character as \xHH (on an 8-bit terminal 0x9B is a control
// sequence of its own). Everything else stands as it is; a backslash is
// not doubled, so the result is the same when made visible again.
std::string VisibleName(std::string_view name);

// A message of one or more lines as it goes to standard error: each line
// made visible as VisibleName makes a name, the line ends between them
// kept. Whatever part of it came from outside, it sends the terminal no
// command.
std::string VisibleLines(std::string_view text);

}  // namespace tallimon
