// Alt keys and typed characters as the program's keys: the PC keyboard's
// Alt scan codes, and the byte each character the code page holds is
// stored as.
#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "console/text_screen.h"

namespace tallimon {
namespace {

TEST(TerminalKeys, AltKeysAreTheKeyboardsExtendedKeys) {
  struct Case {
    unsigned key;
    int scan;
  };
  const Case cases[] = {
      {'q', 16}, {'p', 25}, {'a', 30}, {'A', 30}, {'l', 38}, {'z', 44}, {'m', 50}, {'r', 19}, {'R', 19},
      {'1', 120}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
      // No scan code of their own: a key nobody takes.
      {'!', 0}, {' ', 0}, {0xE9, 0}, {'[', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string key = AltKey(c.key);
    ASSERT_TRUE(keys::IsExtended(key));
    EXPECT_EQ(static_cast<unsigned char>(key[1]), c.scan);
  }
  // None of them is one of the keys the screens move or leave with.
  for (unsigned c = 32; c < 127; ++c) {
    const std::string key = AltKey(c);
    for (const std::string& taken : {keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kHome, keys::kEnd,
                                     keys::kPgUp, keys::kPgDn, keys::kInsert, keys::kDelete, keys::Extended(13),
                                     keys::Extended(27)}) {
      EXPECT_NE(key, taken) << "Alt with " << static_cast<char>(c);
    }
  }
  EXPECT_EQ(UnknownKey(), keys::Extended(0));
}

TEST(TerminalKeys, TypedCharactersAreStoredAsTheirCodePageByte) {
  struct Case {
    unsigned codePoint;
    int byte;
  };
  const Case cases[] = {
      {'C', 'C'},     {'"', '"'},     {0xE9, 0x82} /* é */, {0xFC, 0x81} /* ü */, {0xF1, 0xA4} /* ñ */,
      {0xA3, 0x9C} /* £ */, {0xDF, 0xE1} /* ß */, {0xBD, 0xAB} /* ½ */, {0x2302, 0x7F} /* ⌂ */,
      {0x2554, 0xC9} /* ╔ */, {0xA0, 0xFF},
      // Not in the code page, or the glyph of a control byte.
      {0x20AC, -1} /* € */, {0x263A, -1} /* ☺, byte 1 */, {0x266A, -1} /* ♪, byte 13 */,
      {0x25D9, -1} /* ◙, byte 10 */, {0x1B, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(TypedCp437(c.codePoint), c.byte) << "U+" << std::hex << c.codePoint;
  // Every byte from 127 up can be typed, each as its own glyph.
  for (int b = 127; b < 256; ++b) EXPECT_EQ(TypedCp437(Cp437ToUnicode(static_cast<unsigned char>(b))), b);
}

}  // namespace
}  // namespace tallimon
