// Control characters in names made visible.
#include "text/visible_name.h"

#include <cstdint>

namespace tallimon {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// The high four bits give the first digit: 0x1B is written as 1, then B.
void AppendByte(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// Four digits are enough because every code IsFormatControl accepts is below 0x10000. The shifts
// 12, 8, 4, 0 write U+202E as 2, 0, 2, E.
void AppendCodePoint(std::string& out, std::uint32_t code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 15];
}

// Characters that act on the text around them rather than standing in it.
bool IsFormatControl(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         code == 0x2028 || code == 0x2029 || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// The length of the well-formed UTF-8 character at the front of bytes and
// its code point, or 0 for a byte that starts none.
std::size_t Utf8Char(std::string_view bytes, std::uint32_t& code) {
  // Needs at least one byte; VisibleName calls it only while some are left. The code may hold a
  // partial value when 0 is returned.
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  // C0 and C1 could only begin overlong forms, so they start no character here.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, code = b0 & 0x1F, lowest = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, code = b0 & 0x0F, lowest = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, code = b0 & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if ((b & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b & 0x3F);
  }
  // The lead byte alone doesn't settle these: ED A0 80 gives the surrogate D800, and F4 90 80 80
  // gives 0x110000.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string VisibleName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x80) {
      // A line feed is escaped here as well, which is why VisibleLines splits the text before
      // calling.
      if (byte < 0x20 || byte == 0x7F)
        AppendByte(out, byte);
      else
        out += static_cast<char>(byte);
      ++i;
      continue;
    }
    std::uint32_t code = 0;
    const std::size_t length = Utf8Char(name.substr(i), code);
    if (length == 0) {
      AppendByte(out, byte);
      // Steps over one byte only, so what follows a broken character is examined afresh: C3 1B
      // comes out as \xC3\x1B, with the ESC still caught.
      ++i;
    } else {
      if (IsFormatControl(code))
        AppendCodePoint(out, code);
      else
        out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string VisibleLines(std::string_view text) {
  std::string out;
  for (;;) {
    // Without a further line end, substr takes all the rest and the loop returns. A text ending in
    // a line end leaves an empty last piece, so that line end is kept.
    const std::size_t end = text.find('\n');
    out += VisibleName(text.substr(0, end));
    if (end == std::string_view::npos) return out;
    out += '\n';
    text.remove_prefix(end + 1);
  }
}

}  // namespace tallimon
