// UTF-8 written from code points, for every text the program makes, and
// read back one character at a time.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tallimon {

// Appends the UTF-8 bytes of the code point (any plane) to out.
void AppendUtf8(std::string& out, char32_t codePoint);

// The character that starts at text[at], and at moved past it; nothing
// (at left as it was) for a byte that starts no character, a character
// cut short, an overlong form, a surrogate or a code point past U+10FFFF.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at);

}  // namespace tallimon
