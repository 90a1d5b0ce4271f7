// Code page 437, the screen's character set, against Unicode: what each
// cell byte looks like on a Unicode terminal, an ASCII stand-in for
// terminals without Unicode, and the way back for typed characters; and
// whole texts both ways, the books' bytes against UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallimon {

// The glyph of a cell byte. Byte 0 shows as a blank.
char16_t Cp437ToUnicode(unsigned char byte);
// A printable ASCII character that resembles the glyph.
char Cp437Lookalike(unsigned char byte);
// The byte whose glyph is the code point, or -1. Bytes 1..31 and 127 are
// never returned (a typed character there is a control key, not a glyph).
int UnicodeToCp437(unsigned codePoint);
// The UTF-8 bytes of a code point of the Basic Multilingual Plane, which
// holds every glyph of the set.
std::string Utf8Bytes(unsigned codePoint);

// The books' bytes (code page 437, as the screen shows them) as UTF-8.
std::string Utf8FromCp437(std::string_view bytes);
// Typed UTF-8 as the books' bytes; nothing when a character has no place
// in code page 437 or the UTF-8 is not valid.
std::optional<std::string> Cp437FromUtf8(std::string_view text);

}  // namespace tallimon
