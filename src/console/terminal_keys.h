// The keys a terminal sends, sorted out in ReadKey's form: its own key
// sequences, Alt held with a key, and typed characters outside ASCII.
// Knows no terminfo: the sequences come from the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallimon {

// An extended key no screen acts on: the menus ignore it without a sound
// (the menu chooser's "other extended key"), the fields beep. It stands
// for a typed character the books cannot hold and for Alt with a key the
// PC keyboard gives no scan code of its own.
std::string UnknownKey();

// Alt held with a key: a terminal sends Esc and the key within the Esc
// delay. Letters (either case) and digits, "-" and "=" give the PC
// keyboard's Alt scan codes (Alt-Q 16 ... Alt-M 50, Alt-1 120 ... Alt-0
// 129, 130, 131), as extended keys; every other key gives UnknownKey().
std::string AltKey(unsigned codePoint);

// The code-page-437 byte a typed character is stored as, or -1: printable
// ASCII as itself, and every other character the code page holds (its
// letters, signs, box pieces and "⌂") as its byte. The glyphs of bytes 1
// to 31 give -1: in the books' files those bytes are line ends and
// controls. The double quote is a byte like any other here; the fields
// decide whether they take it.
int TypedCp437(unsigned codePoint);

// The key an application-mode keypad sends as Esc O and this final byte:
// Enter, the digits, the point and the four operators, as the same keys
// give with the keypad in numeric mode; "" for any other.
std::string KeypadKey(unsigned last);

// Sorts the bytes a terminal sends into keys, the way curses would with
// its keypad on, and the Esc rules on top: the terminal's own key
// sequences (from terminfo), Esc with a key behind it within the Esc delay
// as Alt and that key, Esc O and a byte as the application keypad, other
// control sequences swallowed whole, and a lone Esc once the delay is
// over. Characters are decoded in the program's locale (mbrtowc).
class KeyDecoder {
 public:
  // A key sequence of the terminal and the key it stands for in ReadKey's
  // form; "" for one no screen takes (read and dropped). The first one
  // added for a sequence keeps it.
  void Add(std::string_view sequence, std::string key);
  // After the terminal's own: the cursor keys in both cursor modes
  // (Esc [ A and Esc O A), Home and End in every form terminals send
  // (Esc [ H/F, Esc O H/F, Esc [ 1~/4~, Esc [ 7~/8~) and the Linux
  // console's F1 to F5 (Esc [ [ A to E), as readline and vim take them:
  // a terminal left in the other mode, or a multiplexer under another
  // TERM, still has its arrows.
  void AddUsualKeys();

  struct Decoded {
    // Bytes taken from the front; 0: the bytes may be the start of a
    // longer key, and more may come within the Esc delay.
    std::size_t used = 0;
    // A typed character (its code point in char) rather than a key.
    bool isChar = false;
    unsigned character = 0;
    std::string key;  // "" with used > 0: bytes that make no key
  };
  // An operating system command (Esc ], then up to BEL or Esc \) is taken
  // whole and dropped, so that a pasted title or clipboard sequence types
  // nothing. One still open when the Esc delay ends was typed (Alt with ],
  // then keys): its Esc ] is Alt with ] and the bytes after it are keys.
  // At most this many bytes are waited for without a pause; past them the
  // command is dropped as far as it came.
  static constexpr std::size_t kMaxControlString = 4096;
  // The first key in bytes. final: nothing more comes within the Esc
  // delay, so what may be the start of a longer key is taken as it is.
  Decoded Decode(std::string_view bytes, bool final) const;

 private:
  struct Sequence {
    std::string bytes;
    std::string key;
  };
  // The longest sequence bytes starts with, or null; prefix is set when
  // bytes is the start of a longer one.
  const Sequence* Match(std::string_view bytes, bool& prefix) const;
  std::vector<Sequence> sequences_;
};

}  // namespace tallimon
