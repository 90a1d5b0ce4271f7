// The terminal's own codes from terminfo: its entry loaded, its key
// sequences as the keys they stand for, the codes TerminalOutput writes the
// cells with, how each byte is shown, and the bytes that put the terminal
// back from a signal. The one file that includes <term.h> (its macros name
// every capability, lines and columns among them).
#include <term.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <cwchar>
#include <memory>
#include <unordered_map>
#include <vector>

#include "console/terminal_run.h"
#include "text/cp437.h"

namespace tallimon::terminal_run {
namespace {

// CGA colour order to ANSI colour numbers (black, blue, green, cyan, red,
// magenta, yellow, white).
constexpr int kCgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The line-drawing set's letter for each family of CP437 pieces (single
// lines only): the terminal's acsc says which of them it draws.
struct LinePiece {
  const char* bytes;
  char vt100;
};
constexpr LinePiece kLinePieces[] = {
    {"\xB3\xBA", 'x'},         {"\xC4\xCD", 'q'},         {"\xBF\xBB\xB7\xB8", 'k'}, {"\xC0\xC8\xD3\xD4", 'm'},
    {"\xD9\xBC\xBD\xBE", 'j'}, {"\xDA\xC9\xD6\xD5", 'l'}, {"\xB4\xB5\xB6\xB9", 'u'}, {"\xC3\xC6\xC7\xCC", 't'},
    {"\xC1\xCA\xCF\xD0", 'v'}, {"\xC2\xCB\xD1\xD2", 'w'}, {"\xC5\xCE\xD7\xD8", 'n'}, {"\xB0", 'h'},
    {"\xB1\xB2", 'a'},         {"\xDB\xDC\xDD\xDE\xDF", '0'}, {"\x18", '-'},          {"\x19", '.'},
    {"\x1A\x10", '+'},         {"\x1B\x11", ','},         {"\x04", '`'},              {"\xF1", 'g'},
    {"\xF2", 'z'},             {"\xF3", 'y'},             {"\xF8", 'f'},              {"\xE3", '{'},
    {"\x9C", '}'},             {"\x07\xF9\xFA", '~'},
};

}  // namespace

namespace {

// Appends a terminfo string to bytes kept for a signal handler, without
// the $<n> padding marks; what does not fit is left off.
template <std::size_t N>
void AddKept(char (&kept)[N], std::size_t& length, const char* cap) {
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    if (length + 1 < N) kept[length++] = *p;
  }
}

}  // namespace

void AddRestore(const char* cap) { AddKept(tty.restore, tty.restoreLength, cap); }

void AddEnter(const char* cap) { AddKept(tty.enter, tty.enterLength, cap); }

bool LoadTerminfo() {
  int status = 0;
  return setupterm(nullptr, STDOUT_FILENO, &status) == 0 && status == 1;
}

int Number(const char* name) { return tigetnum(const_cast<char*>(name)); }

bool Flag(const char* name) { return tigetflag(const_cast<char*>(name)) > 0; }

std::string WithParams(const char* cap, int a, int b) {
  if (cap == nullptr) return {};
  return Unpadded(tiparm(cap, a, b));
}

const char* Cap(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

// The bytes that put the terminal's own cursor shape back (terminfo Se, or
// Ss with shape 0). Only where Ss is known.
const char* ShapeReset() {
  const char* reset = Cap("Se");
  return reset != nullptr ? reset : tiparm(tty.setShape, 0);
}

std::string TermName() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "(unset)";
}

// Without the $<n> padding marks, which only very old terminals need.
std::string Unpadded(const char* cap) {
  std::string text;
  if (cap == nullptr) return text;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text.push_back(*p);
  }
  return text;
}

// How each byte is shown. In a UTF-8 locale, its glyph wherever the locale
// gives it one cell. Otherwise the locale's own character where it has the
// glyph (a Latin-1 locale shows the accented letters), then the terminal's
// line-drawing set for the pieces its acsc defines (terminfo says which;
// a letter it does not list would show as whatever the terminal makes of
// it), then an ASCII look-alike.
void BuildGlyphs() {
  tty.glyphs.assign(256, Glyph{});
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(byte));
    Glyph& shown = tty.glyphs[b];
    shown.alternate = false;
    shown.bytes = std::string(1, Cp437Lookalike(byte));
    tty.shows[b] = glyph < 0x7F;
    if (glyph < 0x7F) continue;
    if (tty.utf8) {
      if (wcwidth(glyph) == 1) {
        shown.bytes = Utf8Bytes(static_cast<unsigned>(glyph));
        tty.shows[b] = true;
      }
      continue;
    }
    char local[MB_LEN_MAX];
    std::mbstate_t state{};
    if (wcrtomb(local, glyph, &state) == 1 && static_cast<unsigned char>(local[0]) >= 0xA0 && wcwidth(glyph) == 1) {
      shown.bytes = std::string(1, local[0]);
      tty.shows[b] = true;
    }
  }
  if (tty.utf8) return;
  const char* acsc = Cap("acsc");
  if (acsc == nullptr || Cap("smacs") == nullptr) return;
  const std::size_t pairs = std::strlen(acsc) / 2;
  for (const LinePiece& piece : kLinePieces) {
    for (std::size_t i = 0; i < pairs; ++i) {
      if (acsc[2 * i] != piece.vt100) continue;
      for (const char* p = piece.bytes; *p != '\0'; ++p) {
        Glyph& shown = tty.glyphs[static_cast<unsigned char>(*p)];
        if (tty.shows[static_cast<unsigned char>(*p)]) continue;
        shown.bytes = std::string(1, acsc[2 * i + 1]);
        shown.alternate = true;
      }
      break;
    }
  }
}

// The terminal's key sequences, from terminfo, as the keys they stand
// for. Curses would decode the same capabilities; the program reads and
// decodes the bytes itself, all that is there in one read, as a key costs
// a read of each byte and a timed poll between them through curses.
void LoadKeys() {
  auto extended = [](int scan) { return std::string{'\0', static_cast<char>(scan)}; };
  struct KeyCap {
    const char* name;
    int scan;  // -1: backspace, -2: Enter, 0: a key no screen takes
  };
  static constexpr KeyCap kKeyCaps[] = {
      {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"ka1", 71},   {"kend", 79},
      {"kc1", 79},   {"kpp", 73},   {"ka3", 73},   {"knp", 81},   {"kc3", 81},   {"kich1", 82}, {"kdch1", 83},
      {"kcbt", 15},  {"kf1", 59},   {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},
      {"kf7", 65},   {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134}, {"kbs", -1},
      {"kent", -2},  {"kb2", 0},    {"kbeg", 0},
  };
  tty.keys = KeyDecoder();
  for (const KeyCap& cap : kKeyCaps) {
    const char* bytes = Cap(cap.name);
    if (bytes == nullptr) continue;
    tty.keys.Add(bytes, cap.scan == -1 ? "\b" : cap.scan == -2 ? "\r" : cap.scan == 0 ? "" : extended(cap.scan));
  }
  // The further function keys: read, and taken by no screen.
  for (int n = 13; n <= 63; ++n) {
    const std::string name = "kf" + std::to_string(n);
    if (const char* bytes = Cap(name.c_str())) tty.keys.Add(bytes, "");
  }
  tty.keys.AddUsualKeys();
}

// A colour code from setaf (ANSI order) or, on older entries, setf (CGA
// order), for a palette colour 0..15.
std::string ColourCode(const char* ansi, const char* cga, int colour) {
  const int base = colour & 7;
  if (ansi != nullptr) return Unpadded(tiparm(ansi, kCgaToAnsi[base] + (colour >= 8 ? 8 : 0)));
  return Unpadded(tiparm(cga, base + (colour >= 8 ? 8 : 0)));
}

// The terminal's codes from terminfo, for TerminalOutput.
TerminalCodes LoadCodes() {
  TerminalCodes codes;
  // tiparm reads its format and prints its numbers on every call, several
  // times the cost of a page's difference; the moves within a page are few
  // enough to keep once made.
  // Kept by place only as they are made: a table of every place would be
  // sixteen pages of memory to touch at every start, for the hundred or
  // so moves a page makes.
  const char* cup = Cap("cup");
  auto moves = std::make_shared<std::unordered_map<int, std::string>>();
  codes.moveTo = [cup, moves](int row, int col) {
    if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return Unpadded(tiparm(cup, row, col));
    std::string& code = (*moves)[row * kScreenCols + col];
    if (code.empty()) code = Unpadded(tiparm(cup, row, col));
    return code;
  };
  auto kept = [](const char* cap) {
    auto codes = std::make_shared<std::vector<std::string>>(kScreenCols + 1);
    return [cap, codes](int n) {
      if (n < 0 || n > kScreenCols) return Unpadded(tiparm(cap, n));
      std::string& code = (*codes)[static_cast<std::size_t>(n)];
      if (code.empty()) code = Unpadded(tiparm(cap, n));
      return code;
    };
  };
  if (const char* cuf = Cap("cuf")) codes.right = kept(cuf);
  if (const char* hpa = Cap("hpa")) codes.column = kept(hpa);
  codes.left1 = Unpadded(Cap("cub1"));
  codes.normal = Unpadded(Cap("sgr0"));
  codes.bold = Unpadded(Cap("bold"));
  codes.blink = Unpadded(Cap("blink"));
  codes.reverse = Unpadded(Cap("rev"));
  codes.altOn = Unpadded(Cap("smacs"));
  codes.altOff = Unpadded(Cap("rmacs"));
  codes.cursorOn = Unpadded(Cap("cnorm"));
  codes.cursorOff = Unpadded(Cap("civis"));
  const char* setaf = Cap("setaf");
  const char* setab = Cap("setab");
  const char* setf = Cap("setf");
  const char* setb = Cap("setb");
  codes.colours = tty.colours;
  if ((setaf == nullptr || setab == nullptr) && (setf == nullptr || setb == nullptr)) {
    codes.colours = ColourMode::kNone;
  }
  if (codes.colours != ColourMode::kNone) {
    const bool ansi = setaf != nullptr && setab != nullptr;
    const int foregrounds = codes.colours == ColourMode::kSixteen ? 16 : 8;
    for (int c = 0; c < foregrounds; ++c) codes.foreground[c] = ColourCode(ansi ? setaf : nullptr, setf, c);
    for (int c = 0; c < 8; ++c) codes.background[c] = ColourCode(ansi ? setab : nullptr, setb, c);
  }
  codes.moveNeedsNormal = !Flag("msgr");
  codes.spareCorner = Flag("am") && !Flag("xenl");
  for (int b = 0; b < 256; ++b) {
    codes.glyphs[static_cast<std::size_t>(b)] = tty.glyphs[b];
    if (codes.altOn.empty()) codes.glyphs[static_cast<std::size_t>(b)].alternate = false;
  }
  return codes;
}

}  // namespace tallimon::terminal_run
