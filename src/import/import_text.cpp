// Statement texts: decoding, the characters an entry may hold, payee keys.
#include "import/import_text.h"

#include <algorithm>
#include <cstring>

#include "command/books_access.h"
#include "text/cp437.h"
#include "text/utf8.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// U+0080..U+009F in Windows-1252; 0 where the code page has nothing.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The ASCII of U+00C0..U+017F, accents dropped.
constexpr const char* kLatinAscii[192] = {
    "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I", "D", "N", "O", "O",
    "O", "O", "O", "x", "O", "U", "U", "U", "U", "Y", "TH", "ss", "a", "a", "a", "a", "a", "a", "ae",
    "c", "e", "e", "e", "e", "i", "i", "i", "i", "d", "n", "o", "o", "o", "o", "o", "/", "o", "u", "u",
    "u", "u", "y", "th", "y", "A", "a", "A", "a", "A", "a", "C", "c", "C", "c", "C", "c", "C", "c", "D",
    "d", "D", "d", "E", "e", "E", "e", "E", "e", "E", "e", "E", "e", "G", "g", "G", "g", "G", "g", "G",
    "g", "H", "h", "H", "h", "I", "i", "I", "i", "I", "i", "I", "i", "I", "i", "IJ", "ij", "J", "j",
    "K", "k", "k", "L", "l", "L", "l", "L", "l", "L", "l", "L", "l", "N", "n", "N", "n", "N", "n", "n",
    "N", "n", "O", "o", "O", "o", "O", "o", "OE", "oe", "R", "r", "R", "r", "R", "r", "S", "s", "S",
    "s", "S", "s", "S", "s", "T", "t", "T", "t", "T", "t", "U", "u", "U", "u", "U", "u", "U", "u", "U",
    "u", "U", "u", "W", "w", "Y", "y", "Y", "Z", "z", "Z", "z", "Z", "z", "s"};

// The Greek and Cyrillic letters in Latin ones (ISO 843 and the common
// passport forms), the capitals from U+0391 and U+0410; "" where a letter
// has no sound of its own.
constexpr const char* kGreekAscii[25] = {"A", "V", "G", "D", "E", "Z", "I", "TH", "I", "K", "L", "M", "N",
                                         "X", "O", "P", "R", "S", "S", "T", "Y", "F", "CH", "PS", "O"};
// The 32 entries follow the code points from U+0410 without a gap, because NearestAscii indexes by
// offset. The small letters from U+0430 use the same table at the same offset, so an entry changed
// here changes both cases.
constexpr const char* kCyrillicAscii[32] = {"A", "B", "V", "G",  "D",  "E",    "ZH", "Z", "I", "Y", "K",
                                            "L", "M", "N", "O",  "P",  "R",    "S",  "T", "U", "F", "KH",
                                            "TS", "CH", "SH", "SHCH", "", "Y", "", "E", "YU", "YA"};

// The nearest ASCII of a character that is no ASCII, "?" when none.
std::string NearestAscii(char32_t c) {
  // The index is the offset from U+00C0: U+00DC gives 28, which holds "U". A result may be longer
  // than one character ("AE", "ss"), so callers add it character by character.
  if (c >= 0xC0 && c <= 0x17F) return kLatinAscii[c - 0xC0];
  if (c >= 0x391 && c <= 0x3A9) return kGreekAscii[c - 0x391];
  // Final sigma U+03C2 has its own place among the small letters (offset 17), which is why the
  // table holds "S" twice in a row.
  if (c >= 0x3B1 && c <= 0x3C9) return LowerAscii(kGreekAscii[c - 0x3B1]);
  if (c >= 0x410 && c <= 0x42F) return kCyrillicAscii[c - 0x410];
  if (c >= 0x430 && c <= 0x44F) return LowerAscii(kCyrillicAscii[c - 0x430]);
  // Accents written after their letter (as some systems decompose "U"):
  // the letter alone is its nearest ASCII.
  if (c >= 0x300 && c <= 0x36F) return "";
  switch (c) {
    case 0x218: return "S";  // the comma below of Romanian
    case 0x219: return "s";
    case 0x21A: return "T";
    case 0x21B: return "t";
    case 0x1E9E: return "SS";
    // Greek with its accent, and the letters Cyrillic adds for Ukrainian.
    case 0x386: return "A";
    case 0x388: return "E";
    case 0x389: case 0x38A: return "I";
    case 0x38C: case 0x38F: return "O";
    case 0x38E: return "Y";
    case 0x3AC: return "a";
    case 0x3AD: return "e";
    case 0x3AE: case 0x3AF: case 0x390: case 0x3CA: return "i";
    case 0x3CC: case 0x3CE: return "o";
    case 0x3CD: case 0x3CB: case 0x3B0: return "y";
    // These Cyrillic letters lie outside the run U+0410..U+044F that the table covers, so each
    // needs its own case.
    case 0x401: return "YO";
    case 0x451: return "yo";
    case 0x404: return "YE";
    case 0x454: return "ye";
    case 0x406: return "I";
    case 0x456: return "i";
    case 0x407: return "YI";
    case 0x457: return "yi";
    case 0x490: return "G";
    case 0x491: return "g";
    // Special blanks become a plain one, so that FieldText can fold them into a run of blanks and
    // trim them at the ends.
    case 0xA0: case 0x2002: case 0x2003: case 0x2009: case 0x202F: return " ";
    case 0x2018: case 0x2019: case 0x201A: case 0x2032: case 0xB4: case 0x60: return "'";
    // Double quotation marks become a single quote too, in line with FieldText, which lets no
    // double quote into its result.
    case 0x201C: case 0x201D: case 0x201E: case 0x2033: case 0xAB: case 0xBB: return "'";
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: case 0xAD: return "-";
    case 0x2026: return "...";
    case 0x20AC: return "EUR";
    case 0xA3: return "GBP";
    case 0xA5: return "JPY";
    case 0xA9: return "(C)";
    case 0xAE: return "(R)";
    case 0x2122: return "TM";
    case 0x2022: case 0xB7: return "*";
    case 0xB0: return "o";
    case 0x2039: return "<";
    case 0x203A: return ">";
    case 0x0192: return "f";
    case 0x02C6: return "^";
    case 0x02DC: return "~";
    // The "?" stays visible in an entry field, while PayeeKey treats it like other punctuation, as
    // a break between words.
    default: return "?";
  }
}

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow: 0xE2 >> 4 is 14, so two more. A continuation byte
    // (0x80..0xBF) in the lead's place matches no pattern and gives -1.
    int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // 0xC0 and 0xC1 could only spell characters below 0x80, which UTF-8 writes in one byte.
    if (more < 0 || (more == 1 && b < 0xC2)) return false;
    // A sequence cut off by the end of the text is invalid; this check also keeps the loop below
    // from reading past the end.
    if (i + static_cast<std::size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) >> 6) != 2) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace

std::string StatementUtf8(std::string_view bytes, StatementEncoding encoding, const std::string& fileName,
                          bool* wasLatin1) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    throw CommandFailure(fileName + " is written in UTF-16; save it as UTF-8 or Latin-1 and import it again");
  // The mark is removed whatever encoding was asked for, but it settles only a guess: an encoding
  // given by the caller stands.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    if (encoding == StatementEncoding::Guess) encoding = StatementEncoding::Utf8;
  }
  // UTF-8 has to be tried first, since every byte string can be read as Latin-1. Pure ASCII passes
  // as UTF-8, so a guess reports Latin-1 only when some byte breaks the UTF-8 form.
  if (encoding == StatementEncoding::Guess)
    encoding = ValidUtf8(bytes) ? StatementEncoding::Utf8 : StatementEncoding::Latin1;
  if (wasLatin1) *wasLatin1 = encoding == StatementEncoding::Latin1;
  // The bytes are handed on unchecked when UTF-8 was asked for or marked; CodePoints copes with
  // invalid ones later.
  if (encoding == StatementEncoding::Utf8) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    // Byte 0x80 becomes U+20AC here. A byte without an entry, such as 0x81, keeps its own value, a
    // control character that FieldText later turns into a blank.
    if (b >= 0x80 && b < 0xA0 && kWindows1252High[b - 0x80] != 0) c = kWindows1252High[b - 0x80];
    AppendUtf8(out, c);
  }
  return out;
}

std::vector<char32_t> CodePoints(std::string_view s) {
  std::vector<char32_t> out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // When the sequence would run past the end, ok is false from the start and the loop below
    // reads nothing.
    bool ok = more >= 0 && i + static_cast<std::size_t>(more) < s.size();
    // The lead byte's marker bits are masked off; each following byte then shifts in six more.
    // 0xC3 0xBC gives 3, then (3 << 6) | 0x3C = 0xFC.
    char32_t c = more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : more == 3 ? (b & 0x07) : b;
    for (int k = 1; ok && k <= more; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((n >> 6) != 2) ok = false;
      c = (c << 6) | (n & 0x3F);
    }
    if (!ok) {
      // Only the lead byte is consumed, so the bytes after it are read afresh: 0xE9 followed by
      // "ab" gives U+00E9, "a", "b", and no letter is swallowed.
      out.push_back(b);
      ++i;
    } else {
      out.push_back(c);
      i += static_cast<std::size_t>(more) + 1;
    }
  }
  return out;
}

namespace {

// A letter and the accent written after it ("u" and U+0308, as macOS and
// some banks' systems write "ü") as the one character, for the accents of
// the Latin letters an entry may hold.
struct Composition {
  char32_t mark;
  // The ASCII letters that take this mark; letters[i] is the composed form of bases[i], so both
  // lists must keep the same order and length.
  const char* bases;
  char16_t letters[24];
};
constexpr Composition kCompositions[] = {
    {0x300, "AEIOUaeiou", {0xC0, 0xC8, 0xCC, 0xD2, 0xD9, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9}},
    {0x301, "AEIOUYaeiouyCcNnSsZz", {0xC1, 0xC9, 0xCD, 0xD3, 0xDA, 0xDD, 0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xFD,
                                     0x106, 0x107, 0x143, 0x144, 0x15A, 0x15B, 0x179, 0x17A}},
    {0x302, "AEIOUaeiou", {0xC2, 0xCA, 0xCE, 0xD4, 0xDB, 0xE2, 0xEA, 0xEE, 0xF4, 0xFB}},
    {0x303, "ANOano", {0xC3, 0xD1, 0xD5, 0xE3, 0xF1, 0xF5}},
    {0x308, "AEIOUaeiouyY", {0xC4, 0xCB, 0xCF, 0xD6, 0xDC, 0xE4, 0xEB, 0xEF, 0xF6, 0xFC, 0xFF, 0x178}},
    {0x30A, "AaUu", {0xC5, 0xE5, 0x16E, 0x16F}},
    {0x30C, "CcSsZzEeRrNn", {0x10C, 0x10D, 0x160, 0x161, 0x17D, 0x17E, 0x11A, 0x11B, 0x158, 0x159, 0x147, 0x148}},
    {0x327, "CcSsTt", {0xC7, 0xE7, 0x15E, 0x15F, 0x162, 0x163}},
};

// Works in place: to never passes i, so no character is overwritten before it is read. With "u"
// and U+0308, "u" is at position 9 of its bases, and letters[9] is U+00FC.
std::vector<char32_t> Composed(std::vector<char32_t> text) {
  std::size_t to = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    // Only an ASCII letter can take a mark. A second accent after a composed letter therefore
    // stays a character of its own.
    if (to > 0 && c >= 0x300 && c <= 0x36F && text[to - 1] < 128) {
      bool done = false;
      for (const Composition& k : kCompositions) {
        if (k.mark != c) continue;
        const char* at = std::strchr(k.bases, static_cast<char>(text[to - 1]));
        // strchr also finds the terminating zero of bases, so a NUL character in the text must be
        // ruled out, or it would select an entry past the last letter.
        if (at != nullptr && text[to - 1] != 0) {
          text[to - 1] = k.letters[at - k.bases];
          done = true;
        }
        // Each mark has one entry in the table, so no later one can match.
        break;
      }
      if (done) continue;
    }
    text[to++] = c;
  }
  text.resize(to);
  return text;
}

// A statement text as an entry field holds it, before it is cut or padded.
std::string FieldText(std::string_view utf8, bool cp437) {
  std::string out;
  auto add = [&](char c) {
    // Dropping a blank at the start or after another blank folds runs as they arrive; only a
    // trailing blank is left to remove at the end.
    if (c == ' ' && (out.empty() || out.back() == ' ')) return;
    out += c;
  };
  for (char32_t c : Composed(CodePoints(utf8))) {
    if (c == '"') {
      add('\'');
    } else if (c < 32 || c == 127 || (c >= 0x80 && c < 0xA0)) {
      add(' ');
    } else if (c < 127) {
      add(static_cast<char>(c));
    } else {
      // With cp437 false this is always -1, so the whole result is ASCII, which FoldedText relies
      // on for its lower-casing.
      const int byte = cp437 && c <= 0xFFFF ? UnicodeToCp437(static_cast<unsigned>(c)) : -1;
      if (byte >= 128) {
        out += static_cast<char>(byte);
      } else {
        // One character may add several bytes ("EUR") or none, as an accent left uncomposed does.
        for (char a : NearestAscii(c)) add(a);
      }
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string FieldBytes(std::string_view utf8, int width, bool cp437) {
  std::string out = FieldText(utf8, cp437);
  // The width counts bytes after conversion, when each character is a single byte, so a cut never
  // splits one, though it can shorten a replacement such as "EUR". The width must not be negative.
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

std::string PayeeKey(std::string_view cp437Bytes) {
  std::string key;
  auto add = [&](char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') {
      // Letters are joined across whatever was dropped between them: "O'Neil" becomes "ONEIL" and
      // "A1B" becomes "AB".
      key += c;
    } else if (c != '\'' && !(c >= '0' && c <= '9') && !key.empty() && key.back() != ' ') {
      // Digits vanish without a trace ("4431"); every other sign parts words.
      key += ' ';
    }
  };
  for (char ch : cp437Bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 128) {
      add(static_cast<char>(b));
    } else {
      // The replacement passes through add as well, so it is put in upper case and its punctuation
      // parts words like any other.
      for (char a : NearestAscii(Cp437ToUnicode(b))) add(a);
    }
  }
  while (!key.empty() && key.back() == ' ') key.pop_back();
  return key;
}

std::string FoldedText(std::string_view utf8) {
  // Most of a statement is plain ASCII: lower case is all it needs.
  const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    // A blank also sends the text to FieldText, because runs and ends of blanks must be folded
    // there; a double quote does so because it becomes a single one. Bytes above 127 fail this
    // test whether char is signed or not.
    return c > ' ' && c < 127 && c != '"';
  });
  std::string out = plain ? std::string(utf8) : FieldText(utf8, false);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool PayeeKeysMeet(std::string_view a, std::string_view b) {
  // A payee of digits and punctuation alone has an empty key; without this, all such payees would
  // meet each other.
  if (a.empty() || b.empty()) return false;
  // Equal keys meet at any length; the four-letter minimum below applies only when one key is part
  // of the other.
  if (a == b) return true;
  if (a.size() > b.size()) std::swap(a, b);
  std::size_t letters = 0;
  // Blanks are not counted: "A B C" is five characters long but has three letters, too few to
  // match.
  for (char c : a) letters += c != ' ';
  if (letters < 4) return false;
  // a as whole words of b: where it starts and ends, a blank or b's end.
  for (std::size_t at = b.find(a); at != std::string_view::npos; at = b.find(a, at + 1))
    if ((at == 0 || b[at - 1] == ' ') && (at + a.size() == b.size() || b[at + a.size()] == ' ')) return true;
  // Reached once every occurrence has failed, not just the first: in "ACMEX ACME" the key "ACME"
  // fails at 0, where "X" follows, and is accepted at 6.
  return false;
}

}  // namespace tallimon
