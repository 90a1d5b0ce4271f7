// The books' texts are blank-padded fields of plain bytes: trimming them,
// and folding the case of their ASCII letters (month names, typed keys);
// bytes past ASCII are the code page's glyphs and are left as they are.
#pragma once

#include <string>
#include <string_view>

namespace tallimon {

// The text without its trailing blanks (the books pad their texts).
std::string_view TrimTrailing(std::string_view text);
// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// The text with its ASCII letters in upper or in lower case.
std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// Whether every byte of the text is an ASCII digit (true for no bytes).
bool AllAsciiDigits(std::string_view text);

}  // namespace tallimon
