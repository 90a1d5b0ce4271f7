/*
 * Turns code points into one to four UTF-8 bytes and reads them back strictly. The reader moves
 * the caller's position only on success, so a loop over a text must stop or step on by itself when
 * it gets nothing.
 */
#include "text/utf8.h"

namespace tallimon {

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // U+00E9 becomes C3 A9: the top bits 3 go into the lead byte, the low six bits 29 into the
    // next.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}


std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& at) {
  // The end of the text gives nothing too, so callers compare at with the size to tell it from a
  // bad byte.
  if (at >= text.size()) return std::nullopt;
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  char32_t code = 0;
  std::size_t length = 1;
  char32_t least = 0;  // the smallest code point of that length: shorter forms are overlong
  if (lead < 0x80) {
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    code = lead & 0x1F;
    length = 2;
    least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    code = lead & 0x0F;
    length = 3;
    least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    code = lead & 0x07;
    length = 4;
    least = 0x10000;
  } else {
    return std::nullopt;
  }
  // Checked before the loop, which then can't read past the end.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  // C0 80 decodes to 0, below its least of 0x80, and is refused.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  at += length;
  return code;
}

}  // namespace tallimon
