// Alt keys and typed characters, as ReadKey's keys.
#include "console/terminal_keys.h"

#include <cstring>

#include "console/cp437.h"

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

}  // namespace tallimon
