// The code-page-437 tables: the glyphs the screens use by number, a
// one-to-one table (a slip in transcription shows as a duplicate), and the
// way back for typed characters.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace tallimon {
namespace {

TEST(Cp437, GlyphsTheScreensUseByNumber) {
  struct Case {
    int byte;
    char16_t glyph;
  };
  const Case cases[] = {
      {17, u'\u25C4'},  {177, u'\u2592'}, {186, u'\u2551'}, {187, u'\u2557'}, {188, u'\u255D'},
      {200, u'\u255A'}, {201, u'\u2554'}, {205, u'\u2550'}, {196, u'\u2500'}, {217, u'\u2518'},
      {169, u'\u2310'}, {170, u'\u00AC'}, {0, u' '},        {'A', u'A'},      {127, u'\u2302'},
      {130, u'\u00E9'}, {219, u'\u2588'}, {255, u'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(static_cast<unsigned char>(c.byte)), c.glyph) << "byte " << c.byte;
  }
}

TEST(Cp437, EveryByteHasItsOwnVisibleGlyph) {
  std::set<char16_t> seen;
  for (int b = 1; b < 256; ++b) {
    char16_t glyph = Cp437ToUnicode(static_cast<unsigned char>(b));
    EXPECT_GE(glyph, 0x20) << "byte " << b << " would reach the terminal as a control";
    EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << "byte " << b;
    EXPECT_TRUE(seen.insert(glyph).second) << "byte " << b << " repeats another byte's glyph";
  }
}

TEST(Cp437, TypedCharactersMapBackToTheirByte) {
  for (int b = 128; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(b))), b);
  }
  EXPECT_EQ(UnicodeToCp437('x'), 'x');
  EXPECT_EQ(UnicodeToCp437(0x263A), -1);  // the glyph of byte 1: a control key, not text
  EXPECT_EQ(UnicodeToCp437(0x20AC), -1);  // the euro sign is not in the code page
  EXPECT_EQ(UnicodeToCp437(0x1B), -1);
}

TEST(Cp437, LookalikesArePrintableAscii) {
  for (int b = 0; b < 256; ++b) {
    char c = Cp437Lookalike(static_cast<unsigned char>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << b;
  }
  EXPECT_EQ(Cp437Lookalike(205), '=');
  EXPECT_EQ(Cp437Lookalike(186), '|');
  EXPECT_EQ(Cp437Lookalike(130), 'e');
}

TEST(Utf8BytesTest, EncodesOneTwoAndThreeByteCodePoints) {
  struct Case {
    unsigned codePoint;
    const char* bytes;
  };
  const Case cases[] = {{0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x2550, "\xE2\x95\x90"}, {0x7FF, "\xDF\xBF"},
                        {0x800, "\xE0\xA0\x80"}};
  for (const Case& c : cases) EXPECT_EQ(Utf8Bytes(c.codePoint), c.bytes) << std::hex << c.codePoint;
}

}  // namespace
}  // namespace tallimon
