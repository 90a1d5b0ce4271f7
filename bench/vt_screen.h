// A small terminal emulator for the pty benchmarks: enough of xterm to
// follow what the program and curses send (cursor moves, colours and
// attributes, erasing, UTF-8 text), so the driver can wait for a text on
// the screen and count the cells a key changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallimon::bench {

class VtScreen {
 public:
  struct Cell {
    char32_t ch = U' ';
    std::int16_t fg = -1;  // -1: the terminal's default
    std::int16_t bg = -1;
    std::uint8_t attrs = 0;  // bold 1, blink 2, reverse 4, line-drawing set 8
    bool operator==(const Cell&) const = default;
  };

  VtScreen(int rows, int cols);
  void Feed(std::string_view bytes);
  bool Contains(std::u32string_view text) const;
  // The cells that differ from another screen of the same size, and the
  // runs they form along the rows.
  void Compare(const VtScreen& before, long long& cells, long long& runs) const;
  std::string RowText(int row) const;  // 0-based, UTF-8

 private:
  void Print(char32_t ch);
  void Control(char c);
  void Csi(char final, const std::string& params, bool privateMode);
  void Erase(int row, int from, int to);  // columns from..to-1
  void ScrollUp();
  Cell Blank() const;

  int rows_, cols_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 0, col_ = 0;
  bool pendingWrap_ = false;
  Cell pen_;
  bool lineDrawing_ = false;
  // Parser state.
  enum class State { kText, kEscape, kCsi, kCharset, kOther } state_ = State::kText;
  std::string params_;
  bool private_ = false;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
};

}  // namespace tallimon::bench
