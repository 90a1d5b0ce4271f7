// The code-page-437 tables.
#include "text/cp437.h"

#include "text/utf8.h"

namespace tallimon {
namespace {

// Code page 437 as Unicode: bytes 0..31 (0 shown blank), 127, and 128..255;
// 32..126 are ASCII.
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kDeleteGlyph = 0x2302;
// Indexed by the byte less 128, so the order is the code page's own. Both directions read this
// table: Cp437ToUnicode by index, UnicodeToCp437 by searching it.
constexpr char16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// ASCII look-alikes for terminals without Unicode: bytes 0..31, then 128..255.
constexpr char kLowAscii[] = " oo+*++.#o#mfdd*><|!PS_|^v><L-^v";
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--24!<>###|++++++|+++++++++-++++++++=+++++++++++++#####"
    "aBGpSstmFTOd8fen=+><()/~o..vn2# ";
// 32 and 128 characters plus the closing NUL of each literal. One character dropped or added would
// shift the look-alikes after it.
static_assert(sizeof(kLowAscii) == 33 && sizeof(kHighAscii) == 129);

}  // namespace

char16_t Cp437ToUnicode(unsigned char b) {
  if (b < 32) return kLowGlyphs[b];
  if (b == 127) return kDeleteGlyph;
  // Byte 225 reads entry 97, U+00DF.
  if (b > 127) return kHighGlyphs[b - 128];
  return static_cast<char16_t>(b);
}

char Cp437Lookalike(unsigned char b) {
  if (b < 32) return kLowAscii[b];
  if (b == 127) return '^';
  if (b > 127) return kHighAscii[b - 128];
  return static_cast<char>(b);
}

int UnicodeToCp437(unsigned codePoint) {
  // Stops short of 127, so DEL goes on to the search and ends as -1.
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  // Only the high table is searched. The glyphs of bytes 1..31 and U+2302 of byte 127 are missing
  // from it and give -1; U+00E9 is its entry 2 and gives 130.
  for (int b = 128; b < 256; ++b) {
    if (kHighGlyphs[b - 128] == codePoint) return b;
  }
  return -1;
}

std::string Utf8Bytes(unsigned c) {
  std::string bytes;
  AppendUtf8(bytes, static_cast<char32_t>(c));
  return bytes;
}

std::string Utf8FromCp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  // Taken as unsigned char: where plain char is signed, bytes past 127 would be negative and fail
  // the range tests.
  for (unsigned char b : bytes) {
    // A line feed is not kept as one: byte 10 becomes the glyph U+25D9, and byte 0 a space.
    if (b >= 32 && b < 127)
      out += static_cast<char>(b);
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

std::optional<std::string> Cp437FromUtf8(std::string_view text) {
  std::string out;
  // No step here, because NextUtf8 moves at past each character it reads.
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> code = NextUtf8(text, at);
    if (!code) return std::nullopt;
    const int byte = UnicodeToCp437(*code);
    // One character without a byte refuses the whole text, tabs and line ends included. An empty
    // text gives an empty string, not nothing.
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

}  // namespace tallimon
