// Decoding a statement's bytes. Banks write UTF-8, UTF-16 (with a BOM, as
// spreadsheets save "Unicode text"), their country's code page or, in
// Japan, Shift_JIS; a byte that is no valid UTF-8 is given to uchardet,
// which tells those apart by the letters' frequencies.
#include "import/import_encoding.h"

#include <uchardet.h>

#include <algorithm>
#include <memory>

#include "command/books_access.h"
#include "import/import_text.h"
#include "text/utf8.h"

namespace tallimon {

namespace {

// U+00A0..U+00FF of ISO-8859-2 (Windows-1250 shares 0xC0..0xFF).
constexpr char16_t kIso8859_2[96] = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
    0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170,
    0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

// U+0080..U+00BF of Windows-1250; 0 where it has nothing.
constexpr char16_t kWindows1250[64] = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C};

// Latin1 also stands for windows-1252, and ASCII is read as Utf8. Decode hands these two pages to
// StatementUtf8 and reads the others with the functions below.
enum class Page { Utf8, Utf16LE, Utf16BE, Latin1, Windows1250, Iso8859_2, Iso8859_15, ShiftJis };

// One spelling of an encoding. Several may lead to the same page, and each must be in lower case,
// since FindPage folds only the name it is asked for.
struct PageName {
  const char* name;
  Page page;
};

// Names as the rule and uchardet write them, lower case.
constexpr PageName kPages[] = {
    {"utf-8", Page::Utf8},           {"utf8", Page::Utf8},
    {"ascii", Page::Utf8},           {"utf-16le", Page::Utf16LE},
    {"utf-16be", Page::Utf16BE},     {"latin-1", Page::Latin1},
    {"latin1", Page::Latin1},        {"iso-8859-1", Page::Latin1},
    {"windows-1252", Page::Latin1},  {"cp1252", Page::Latin1},
    {"windows-1250", Page::Windows1250}, {"cp1250", Page::Windows1250},
    {"iso-8859-2", Page::Iso8859_2}, {"latin-2", Page::Iso8859_2},
    {"iso-8859-15", Page::Iso8859_15}, {"latin-9", Page::Iso8859_15},
    {"shift_jis", Page::ShiftJis},   {"shift-jis", Page::ShiftJis},
    {"sjis", Page::ShiftJis},        {"cp932", Page::ShiftJis},
    {"windows-31j", Page::ShiftJis},
};

// Looks a name up whatever its case, folding A to Z only. The result points into the static table,
// so it stays valid; a name the table lacks gives nullptr, which callers must test.
const PageName* FindPage(std::string name) {
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  for (const PageName& p : kPages)
    if (name == p.name) return &p;
  return nullptr;
}

// One byte of a single-byte page as its code point. Decode comes here only for the two Central
// European pages and ISO-8859-15. In the first two, a byte from 0xC0 up is looked up at its
// distance from 0xA0: 0xE9 is index 0x49 of kIso8859_2.
char32_t SingleByte(unsigned char b, Page page) {
  if (b < 0x80) return b;
  switch (page) {
    case Page::Iso8859_2:
      return b < 0xA0 ? b : kIso8859_2[b - 0xA0];
    case Page::Windows1250:
      // Must come before the lookup below: kWindows1250 has 64 places, so only 0x80..0xBF may
      // index it.
      if (b >= 0xC0) return kIso8859_2[b - 0xA0];
      // A 0 in the table means no character; U+FFFD takes its place so that no NUL gets into the
      // text.
      return kWindows1250[b - 0x80] ? kWindows1250[b - 0x80] : 0xFFFD;
    // Eight places differ from Latin-1; every other byte is its own code point.
    case Page::Iso8859_15:
      switch (b) {
        case 0xA4: return 0x20AC;
        case 0xA6: return 0x0160;
        case 0xA8: return 0x0161;
        case 0xB4: return 0x017D;
        case 0xB8: return 0x017E;
        case 0xBC: return 0x0152;
        case 0xBD: return 0x0153;
        case 0xBE: return 0x0178;
        default: return b;
      }
    default:
      return b;
  }
}

std::string FromUtf16(std::string_view bytes, bool little, const std::string& fileName) {
  // An even length also guarantees that bytes[i + 1] exists in each turn of the loop.
  if (bytes.size() % 2 != 0) throw CommandFailure(fileName + ": UTF-16 text of an odd number of bytes (cut short?)");
  std::string out;
  out.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
    char32_t c = little ? (b << 8 | a) : (a << 8 | b);
    // A high surrogate is joined only with a low one right behind it, and i + 3 must lie inside
    // the bytes. Otherwise the next unit is left for its own turn.
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
      const auto x = static_cast<unsigned char>(bytes[i + 2]), y = static_cast<unsigned char>(bytes[i + 3]);
      const char32_t low = little ? (y << 8 | x) : (x << 8 | y);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half gives ten bits: 0xD83D and 0xDE00 make 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // extra step of 2 then passes over the low half.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // What is still in this range is half a pair, which UTF-8 cannot hold. A joined pair is at
    // least 0x10000 and passes.
    if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
    AppendUtf8(out, c);
  }
  return out;
}

// Shift_JIS: ASCII, the half-width katakana, and each two-byte character
// as one U+FFFD, which an entry field shows as "?": the books' character
// set holds no kanji, and the separators and quotes stand where they are.
std::string FromShiftJis(std::string_view bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
    } else if (b >= 0xA1 && b <= 0xDF) {
      // The half-width katakana lie in the same order in Unicode: 0xB1 becomes 0xFF61 + 0x10 =
      // 0xFF71.
      AppendUtf8(out, 0xFF61 + (b - 0xA1));
    } else {
      // The second byte is skipped with its lead, because it can have the value of an ASCII letter
      // or of "|" and would be read as one. A lead that ends the text, or a byte that is no lead,
      // gives one U+FFFD alone.
      if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && i + 1 < bytes.size()) ++i;
      AppendUtf8(out, 0xFFFD);
    }
  }
  return out;
}

std::string Decode(std::string_view bytes, Page page, const std::string& fileName) {
  switch (page) {
    case Page::Utf8: return StatementUtf8(bytes, StatementEncoding::Utf8, fileName);
    case Page::Latin1: return StatementUtf8(bytes, StatementEncoding::Latin1, fileName);
    case Page::Utf16LE: return FromUtf16(bytes, true, fileName);
    case Page::Utf16BE: return FromUtf16(bytes, false, fileName);
    case Page::ShiftJis: return FromShiftJis(bytes);
    default: break;
  }
  std::string out;
  // Only a guess at the size: characters above 0x7F take two or three bytes in UTF-8, and the
  // string grows if they are many.
  out.reserve(bytes.size() + bytes.size() / 8);
  for (char ch : bytes) AppendUtf8(out, SingleByte(static_cast<unsigned char>(ch), page));
  return out;
}

// What uchardet makes of the bytes, lower case; empty when it cannot tell.
std::string Detected(std::string_view bytes) {
  // The deleter frees the detector on every way out of the function.
  const std::unique_ptr<struct uchardet, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
  if (!detector) return "";
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return "";
  // The detector settles its verdict here, so this must come before the charset is asked for. The
  // name is then copied, as the detector is gone after the return.
  uchardet_data_end(detector.get());
  std::string name = uchardet_get_charset(detector.get());
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name;
}

// UTF-16 without a BOM: ASCII text with every other byte zero.
bool ZeroEveryOther(std::string_view bytes, std::size_t at) {
  // At most the first 400 bytes, rounded down to whole pairs, are looked at.
  const std::size_t n = std::min<std::size_t>(bytes.size() / 2 * 2, 400);
  if (n < 8) return false;
  // "at" is the place of the zero byte in each pair: 0 for big-endian, 1 for little-endian. The
  // other byte must not be zero, so a run of zeros does not pass.
  for (std::size_t i = at; i < n; i += 2)
    if (bytes[i] != 0) return false;
  for (std::size_t i = 1 - at; i < n; i += 2)
    if (bytes[i] == 0) return false;
  return true;
}

}  // namespace

bool EncodingKnown(const std::string& name) { return FindPage(name) != nullptr; }

// The surest signs come first: a workbook's first bytes, a UTF-16 mark (which outranks the rule),
// the rule's encoding, the pattern of zeros, valid UTF-8, and last the detector. Each way that
// returns sets described.
std::string StatementText(std::string_view bytes, const ImportRules& rules, const std::string& fileName,
                          std::string& described) {
  if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
    throw CommandFailure(fileName + " is a spreadsheet's workbook (.xlsx, .xls or .ods), not a CSV statement: "
                                    "open it in the spreadsheet, save it as CSV (comma separated) and import that "
                                    "file");
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    const bool little = bytes[0] == '\xFF';
    described = little ? "UTF-16LE" : "UTF-16BE";
    return FromUtf16(bytes.substr(2), little, fileName);
  }
  if (!rules.encodingName.empty()) {
    const PageName* page = FindPage(rules.encodingName);
    if (!page) throw CommandFailure(rules.fileName + ": no encoding '" + rules.encodingName + "'");
    described = rules.encodingName + " (the rule 'encoding')";
    std::string_view body = bytes;
    if (page->page == Page::Utf8 && body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    return Decode(body, page->page, fileName);
  }
  // Has to precede the UTF-8 test: ASCII letters with zeros between them are valid UTF-8 too.
  if (rules.encoding == StatementEncoding::Guess && (ZeroEveryOther(bytes, 0) || ZeroEveryOther(bytes, 1))) {
    // The second byte exists, as ZeroEveryOther turns down fewer than 8 bytes.
    const bool little = bytes[1] == 0;
    described = little ? "UTF-16LE" : "UTF-16BE";
    return FromUtf16(bytes, little, fileName);
  }
  bool latin1 = false;
  std::string text = StatementUtf8(bytes, rules.encoding, fileName, &latin1);
  // With Latin-1 set by the rules the detector is not asked.
  if (!latin1 || rules.encoding == StatementEncoding::Latin1) {
    described = latin1 ? "Latin-1" : "UTF-8";
    return text;
  }
  // Not UTF-8: the detector tells the code page; Windows-1252 when it
  // names none this reader knows, as before it.
  const std::string detected = Detected(bytes);
  const PageName* page = FindPage(detected);
  // A verdict of UTF-8 or ASCII cannot hold for bytes that failed as UTF-8, so the Latin-1 reading
  // already in text stands.
  if (!page || page->page == Page::Latin1 || page->page == Page::Utf8) {
    described = "Latin-1";
    return text;
  }
  described = detected + " (detected)";
  // Decodes the raw bytes anew; text holds them read as Latin-1 and is dropped.
  return Decode(bytes, page->page, fileName);
}

}  // namespace tallimon
