// Alt keys and typed characters, as ReadKey's keys.
#include "console/terminal_keys.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "text/cp437.h"

namespace tallimon {
namespace {

// The letters of the PC keyboard's three letter rows, in scan-code order:
// Q is 16, A is 30, Z is 44.
struct LetterRow {
  const char* letters;
  int firstScan;
};
constexpr LetterRow kLetterRows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};

std::string Extended(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

}  // namespace

std::string UnknownKey() { return Extended(0); }

std::string AltKey(unsigned c) {
  if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  if (c >= 'a' && c <= 'z') {
    for (const LetterRow& row : kLetterRows) {
      const char* at = std::strchr(row.letters, static_cast<int>(c));
      if (at != nullptr) return Extended(row.firstScan + static_cast<int>(at - row.letters));
    }
  }
  if (c >= '1' && c <= '9') return Extended(120 + static_cast<int>(c - '1'));
  if (c == '0') return Extended(129);
  if (c == '-') return Extended(130);
  if (c == '=') return Extended(131);
  return UnknownKey();
}

int TypedCp437(unsigned codePoint) {
  if (codePoint == Cp437ToUnicode(127)) return 127;
  return UnicodeToCp437(codePoint);
}

std::string KeypadKey(unsigned last) {
  if (last >= 'p' && last <= 'y') return std::string(1, static_cast<char>('0' + (last - 'p')));
  switch (last) {
    case 'M': return "\r";
    case 'n': return ".";
    case 'm': return "-";
    case 'k': return "+";
    case 'j': return "*";
    case 'o': return "/";
    default: return "";
  }
}

void KeyDecoder::Add(std::string_view sequence, std::string key) {
  if (sequence.empty()) return;
  for (const Sequence& known : sequences_)
    if (known.bytes == sequence) return;  // the first capability named keeps it, as in curses
  // A terminal's entry gives some fifty sequences, the usual keys twenty
  // more: room for them at once, not a copy of all at every doubling.
  if (sequences_.capacity() == 0) sequences_.reserve(96);
  sequences_.push_back({std::string(sequence), std::move(key)});
}

void KeyDecoder::AddUsualKeys() {
  struct Usual {
    const char* bytes;
    int scan;
  };
  static constexpr Usual kUsual[] = {
      {"\x1b[A", 72},  {"\x1b[B", 80},  {"\x1b[C", 77},  {"\x1b[D", 75},  {"\x1bOA", 72},  {"\x1bOB", 80},
      {"\x1bOC", 77},  {"\x1bOD", 75},  {"\x1b[H", 71},  {"\x1b[F", 79},  {"\x1bOH", 71},  {"\x1bOF", 79},
      {"\x1b[1~", 71}, {"\x1b[4~", 79}, {"\x1b[7~", 71}, {"\x1b[8~", 79}, {"\x1b[[A", 59}, {"\x1b[[B", 60},
      {"\x1b[[C", 61}, {"\x1b[[D", 62}, {"\x1b[[E", 63},
  };
  for (const Usual& u : kUsual) Add(u.bytes, Extended(u.scan));
}

const KeyDecoder::Sequence* KeyDecoder::Match(std::string_view bytes, bool& prefix) const {
  const Sequence* best = nullptr;
  prefix = false;
  for (const Sequence& s : sequences_) {
    // Nearly every sequence starts with Esc: the second byte sorts most
    // of them out before any comparison of the whole.
    if (s.bytes[0] != bytes[0] || (s.bytes.size() > 1 && bytes.size() > 1 && s.bytes[1] != bytes[1])) continue;
    if (bytes.size() >= s.bytes.size()) {
      if (bytes.compare(0, s.bytes.size(), s.bytes) == 0 && (best == nullptr || s.bytes.size() > best->bytes.size()))
        best = &s;
    } else if (s.bytes.compare(0, bytes.size(), bytes) == 0) {
      prefix = true;
    }
  }
  return best;
}

namespace {

// One character of the locale from the front of bytes: its length, 0 when
// it is not whole yet, or -1 for a byte that starts none.
int CharAt(std::string_view bytes, unsigned& character) {
  std::mbstate_t state{};
  wchar_t wc = 0;
  const std::size_t n = std::mbrtowc(&wc, bytes.data(), bytes.size(), &state);
  if (n == static_cast<std::size_t>(-2)) return 0;
  if (n == static_cast<std::size_t>(-1)) return -1;
  character = static_cast<unsigned>(wc);
  return n == 0 ? 1 : static_cast<int>(n);  // 0: a NUL byte
}

using Decoded = KeyDecoder::Decoded;

// A character of the locale, not behind Esc.
Decoded DecodeCharacter(std::string_view bytes, bool final) {
  Decoded out;
  const int n = CharAt(bytes, out.character);
  if (n == 0 && !final) return out;
  out.used = n > 0 ? static_cast<std::size_t>(n) : 1;
  out.isChar = n > 0;
  // A byte that starts no character of the locale (or half of one, cut
  // off) is a key no screen takes: the fields beep at it.
  if (n <= 0) out.key = UnknownKey();
  return out;
}

// SS3: the numeric keypad in application mode, which terminfo may not
// list (screen, tmux). rest is what follows the Esc.
Decoded DecodeKeypad(std::string_view bytes, std::string_view rest, bool final) {
  Decoded out;
  if (rest.size() < 2) {
    if (!final) return out;
    out.used = bytes.size();
    return out;
  }
  out.used = 3;
  out.key = KeypadKey(static_cast<unsigned char>(rest[1]));
  return out;
}

// An operating system command (a title, a colour, the clipboard), as a
// paste may carry one: up to BEL or ST (Esc \), and dropped.
Decoded DecodeOperatingSystemCommand(std::string_view bytes, std::string_view rest, bool final) {
  Decoded out;
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] == '\x07') {
      out.used = 2 + i;
      return out;
    }
    if (rest[i] == '\x1b' && i + 1 < rest.size() && rest[i + 1] == '\\') {
      out.used = 3 + i;
      return out;
    }
  }
  // A terminal sends its commands in one burst. Esc ] still open at a
  // pause was typed: Alt with ], and what came after it are keys of
  // their own, as after any Esc the delay ends. Only a command that goes
  // on past the limit with no pause is dropped, as far as it came.
  if (!final && bytes.size() < KeyDecoder::kMaxControlString) return out;
  if (final) {
    out.used = 2;
    out.key = AltKey(static_cast<unsigned char>(rest[0]));
    return out;
  }
  out.used = bytes.size();
  return out;
}

// Esc [ of a sequence the terminal's keys do not list.
Decoded DecodeControlSequence(std::string_view bytes, std::string_view rest, bool final) {
  Decoded out;
  // The Linux console's function keys, Esc [ [ and one letter, where
  // they are not listed: the letter is no final byte of its own.
  if (rest.size() >= 2 && rest[1] == '[') {
    if (rest.size() < 3 && !final) return out;
    out.used = std::min<std::size_t>(4, bytes.size());
    return out;
  }
  // A control sequence not listed (F13, a paste bracket...): up to its
  // final byte, and dropped.
  for (std::size_t i = 1; i < rest.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(rest[i]);
    if (c >= 0x40 && c <= 0x7E) {
      out.used = 2 + i;
      return out;
    }
  }
  if (!final) return out;
  out.used = bytes.size();
  return out;
}

// Alt held with a typed character.
Decoded DecodeAltCharacter(std::string_view rest, bool final) {
  Decoded out;
  unsigned character = 0;
  const int n = CharAt(rest, character);
  if (n == 0 && !final) return out;
  out.used = 1 + (n > 0 ? static_cast<std::size_t>(n) : 1);
  out.key = n > 0 ? AltKey(character) : UnknownKey();
  return out;
}

}  // namespace

KeyDecoder::Decoded KeyDecoder::Decode(std::string_view bytes, bool final) const {
  Decoded out;
  if (bytes.empty()) return out;
  bool prefix = false;
  // A key of the terminal, unless it may be the start of a longer one.
  if (const Sequence* s = Match(bytes, prefix); s != nullptr && (!prefix || final)) {
    out.used = s->bytes.size();
    out.key = s->key;
    return out;
  }
  if (prefix && !final) return out;
  if (bytes[0] != '\x1b') return DecodeCharacter(bytes, final);
  if (bytes.size() == 1) {
    out.used = 1;
    out.key = "\x1b";
    return out;
  }
  // Esc with more behind it within the delay.
  const std::string_view rest = bytes.substr(1);
  // Alt held with a function or cursor key: a key no screen takes.
  if (const Sequence* s = Match(rest, prefix); s != nullptr && (!prefix || final)) {
    out.used = 1 + s->bytes.size();
    out.key = s->key.empty() ? "" : UnknownKey();
    return out;
  }
  if (prefix && !final) return out;
  switch (rest[0]) {
    case 'O': return DecodeKeypad(bytes, rest, final);
    case ']': return DecodeOperatingSystemCommand(bytes, rest, final);
    case '[': return DecodeControlSequence(bytes, rest, final);
    case '\x1b':
      // Esc Esc: the first is a key of its own; the second may start a
      // sequence.
      out.used = 1;
      out.key = "\x1b";
      return out;
    default: return DecodeAltCharacter(rest, final);
  }
}

}  // namespace tallimon
