// Alt keys and typed characters as the program's keys: the PC keyboard's
// Alt scan codes, and the byte each character the code page holds is
// stored as.
#include "console/terminal_keys.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "text/cp437.h"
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

// The sequences of an xterm with its keypad in application mode, as the
// terminal reads them from terminfo.
KeyDecoder XtermKeys() {
  KeyDecoder keys;
  keys.Add("\x1bOA", keys::kUp);
  keys.Add("\x1bOB", keys::kDown);
  keys.Add("\x1b[5~", keys::kPgUp);
  keys.Add("\x1b[6~", keys::kPgDn);
  keys.Add("\x1bOP", keys::Extended(59));
  keys.Add("\x1bOM", "\r");
  keys.Add("\x7f", "\b");
  keys.Add("\x1b[25~", "");  // F13: read, taken by no screen
  return keys;
}

TEST(KeyDecoder, SortsBytesIntoKeysAsCursesAndTheEscRulesDo) {
  struct Case {
    const char* what;
    std::string bytes;
    bool final;
    std::size_t used;
    std::string key;
  };
  const Case cases[] = {
      {"a cursor key", "\x1bOB", false, 3, keys::kDown},
      {"a key with more typed behind it", "\x1bOBj", false, 3, keys::kDown},
      {"a page key", "\x1b[6~", false, 4, keys::kPgDn},
      {"keypad Enter", "\x1bOM", false, 3, "\r"},
      {"backspace", "\x7f", false, 1, "\b"},
      {"a listed key no screen takes", "\x1b[25~", false, 5, ""},
      {"Esc alone waits for the delay", "\x1b", false, 0, ""},
      {"Esc alone after the delay", "\x1b", true, 1, "\x1b"},
      {"the start of a key waits", "\x1bO", false, 0, ""},
      {"the start of a key, cut off, is dropped", "\x1bO", true, 2, ""},
      {"the start of a control sequence waits", "\x1b[1", false, 0, ""},
      {"Esc and a digit: Alt-1", "\x1b" "1", false, 2, keys::Extended(120)},
      {"Esc and a letter: Alt-A", "\x1b" "a", false, 2, keys::Extended(30)},
      {"Esc and a key: Alt with it, a key nobody takes", "\x1b\x1bOB", false, 4, UnknownKey()},
      {"Esc Esc may be Alt with a key: it waits", "\x1b\x1b", false, 0, ""},
      {"Esc Esc: the first is an Esc", "\x1b\x1b", true, 1, "\x1b"},
      {"Esc Esc and a letter: an Esc, then Alt with it", "\x1b\x1b" "a", false, 1, "\x1b"},
      {"an unlisted control sequence, dropped whole", "\x1b[1;5A", false, 6, ""},
      {"the keypad in application mode, unlisted", "\x1bOp", false, 3, "0"},
      {"keypad plus", "\x1bOk", false, 3, "+"},
      {"an unlisted SS3 key", "\x1bOZ", false, 3, ""},
  };
  const KeyDecoder keys = XtermKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyDecoder::Decoded d = keys.Decode(c.bytes, c.final);
    EXPECT_EQ(d.used, c.used);
    EXPECT_FALSE(d.isChar);
    EXPECT_EQ(d.key, c.key);
  }
}

// The Linux console's sequences (cursor keys in normal mode, Home as
// Esc [ 1 ~, F1 as Esc [ [ A), as terminfo gives them for TERM=linux.
KeyDecoder LinuxKeys() {
  KeyDecoder keys;
  keys.Add("\x1b[A", keys::kUp);
  keys.Add("\x1b[D", keys::kLeft);
  keys.Add("\x1b[1~", keys::kHome);
  keys.Add("\x1b[4~", keys::kEnd);
  keys.Add("\x1b[[A", keys::Extended(59));
  return keys;
}

TEST(KeyDecoder, CursorKeysHomeAndEndReadInEitherModeUnderAnyTerminal) {
  struct Case {
    std::string bytes;
    std::string key;
  };
  const Case cases[] = {
      {"\x1b[A", keys::kUp},   {"\x1b[B", keys::kDown},  {"\x1b[C", keys::kRight}, {"\x1b[D", keys::kLeft},
      {"\x1bOA", keys::kUp},   {"\x1bOB", keys::kDown},  {"\x1bOC", keys::kRight}, {"\x1bOD", keys::kLeft},
      {"\x1b[H", keys::kHome}, {"\x1b[F", keys::kEnd},   {"\x1bOH", keys::kHome},  {"\x1bOF", keys::kEnd},
      {"\x1b[1~", keys::kHome}, {"\x1b[4~", keys::kEnd}, {"\x1b[7~", keys::kHome}, {"\x1b[8~", keys::kEnd},
      // The Linux console's F1 to F5.
      {"\x1b[[A", keys::Extended(59)}, {"\x1b[[C", keys::Extended(61)}, {"\x1b[[E", keys::Extended(63)},
  };
  for (KeyDecoder keys : {XtermKeys(), LinuxKeys(), KeyDecoder()}) {
    keys.AddUsualKeys();
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::PrintToString(c.bytes));
      const KeyDecoder::Decoded d = keys.Decode(c.bytes + "x", false);
      EXPECT_EQ(d.used, c.bytes.size());
      EXPECT_EQ(d.key, c.key);
    }
  }
  KeyDecoder xterm = XtermKeys();
  xterm.AddUsualKeys();
  // The terminal's own sequences keep their meaning.
  EXPECT_EQ(xterm.Decode("\x1b[6~", false).key, keys::kPgDn);
  EXPECT_EQ(xterm.Decode("\x1bOP", false).key, keys::Extended(59));
  EXPECT_EQ(xterm.Decode("\x1b[25~", false).key, "");
}

TEST(KeyDecoder, NoPieceOfAnUnlistedSequenceIsTyped) {
  struct Case {
    const char* what;
    std::string bytes;
    bool final;
    std::size_t used;
    std::string key;
  };
  const Case cases[] = {
      {"a Linux function key not listed", "\x1b[[Bq", false, 4, ""},
      {"its start waits", "\x1b[[", false, 0, ""},
      {"a title set by BEL, pasted", "\x1b]0;X\x07q", false, 6, ""},
      {"a clipboard write ended by ST", "\x1b]52;c;aGk=\x1b\\q", false, 13, ""},
      {"a command not ended yet waits", "\x1b]0;X", false, 0, ""},
      {"one still open at a pause was typed: Alt with ] first", "\x1b]0;X", true, 2, UnknownKey()},
      {"Esc ] alone: Alt with ], a key nobody takes", "\x1b]", true, 2, UnknownKey()},
  };
  const KeyDecoder keys = XtermKeys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KeyDecoder::Decoded d = keys.Decode(c.bytes, c.final);
    EXPECT_EQ(d.used, c.used);
    EXPECT_FALSE(d.isChar);
    EXPECT_EQ(d.key, c.key);
  }
  // A command that never ends is not waited for past its limit.
  const std::string endless = "\x1b]0;" + std::string(KeyDecoder::kMaxControlString, 'X');
  EXPECT_EQ(keys.Decode(endless, false).used, endless.size());
}

// The keys in bytes as the key wait takes them: decoded while more may
// come, and at the pause that ends the bytes decoded as final.
std::vector<std::string> KeysTyped(const KeyDecoder& keys, std::string bytes) {
  std::vector<std::string> typed;
  while (!bytes.empty()) {
    KeyDecoder::Decoded d = keys.Decode(bytes, false);
    if (d.used == 0) d = keys.Decode(bytes, true);
    typed.push_back(d.isChar ? std::string(1, static_cast<char>(d.character)) : d.key);
    bytes.erase(0, d.used);
  }
  return typed;
}

TEST(KeyDecoder, AltBracketAndTheKeysTypedAfterItAreAllKeys) {
  const KeyDecoder keys = XtermKeys();
  // Alt-] and a word typed before the program read any of it: the word
  // is typed, not taken as the rest of a command that never ends.
  const std::vector<std::string> expected = {UnknownKey(), "s", "h", "o", "p", "\r"};
  EXPECT_EQ(KeysTyped(keys, "\x1b]shop\r"), expected);
  // Alt-] and a word typed over and over, more bytes in all than the
  // limit: every Alt-] ends at its pause, and every letter is typed.
  std::string held;
  for (int i = 0; i < 1000; ++i) held += "\x1b]ab";
  const std::vector<std::string> got = KeysTyped(keys, held);
  ASSERT_EQ(got.size(), 3000u);
  for (std::size_t i = 0; i < got.size(); i += 3) {
    EXPECT_EQ(got[i], UnknownKey());
    EXPECT_EQ(got[i + 1], "a");
    EXPECT_EQ(got[i + 2], "b");
  }
  // A whole command in the same bytes is still dropped, keys around it kept.
  const std::vector<std::string> around = {"x", "", "y"};
  EXPECT_EQ(KeysTyped(keys, "x\x1b]0;title\x07y"), around);
}

TEST(KeyDecoder, TypedCharactersComeWholeInTheLocale) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  const KeyDecoder keys = XtermKeys();
  KeyDecoder::Decoded d = keys.Decode("q", false);
  EXPECT_TRUE(d.isChar);
  EXPECT_EQ(d.used, 1u);
  EXPECT_EQ(d.character, static_cast<unsigned>('q'));
  d = keys.Decode("\xC3\xA9x", false);  // é, then x
  EXPECT_TRUE(d.isChar);
  EXPECT_EQ(d.used, 2u);
  EXPECT_EQ(d.character, 0xE9u);
  // Half a character waits for the rest; cut off, or a byte that starts
  // no character, it is a key nobody takes.
  EXPECT_EQ(keys.Decode("\xC3", false).used, 0u);
  for (const char* bytes : {"\xC3", "\xFF"}) {
    d = keys.Decode(bytes, true);
    EXPECT_EQ(d.used, 1u);
    EXPECT_FALSE(d.isChar);
    EXPECT_EQ(d.key, UnknownKey());
  }
  // Alt with a character outside ASCII: a key nobody takes.
  d = keys.Decode("\x1b\xC3\xA9", false);
  EXPECT_EQ(d.used, 3u);
  EXPECT_EQ(d.key, UnknownKey());
  std::setlocale(LC_CTYPE, before.c_str());
}

}  // namespace
}  // namespace tallimon
