// The keys a terminal sends that curses leaves for the program to sort
// out, in ReadKey's form: Alt held with a key, and typed characters
// outside ASCII. Knows no curses.
#pragma once

#include <string>

namespace tallimon {

// An extended key no screen acts on: the menus ignore it without a sound
// (the menu chooser's "other extended key"), the fields beep. It stands
// for a typed character the books cannot hold and for Alt with a key the
// PC keyboard gives no scan code of its own.
std::string UnknownKey();

// Alt held with a key: a terminal sends Esc and the key within the Esc
// delay. Letters (either case) and digits, "-" and "=" give the PC
// keyboard's Alt scan codes (Alt-Q 16 ... Alt-M 50, Alt-1 120 ... Alt-0
// 129, 130, 131), as extended keys; every other key gives UnknownKey().
std::string AltKey(unsigned codePoint);

// The code-page-437 byte a typed character is stored as, or -1: printable
// ASCII as itself, and every other character the code page holds (its
// letters, signs, box pieces and "⌂") as its byte. The glyphs of bytes 1
// to 31 give -1: in the books' files those bytes are line ends and
// controls. The double quote is a byte like any other here; the fields
// decide whether they take it.
int TypedCp437(unsigned codePoint);

}  // namespace tallimon
