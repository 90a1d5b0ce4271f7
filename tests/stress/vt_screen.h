// Just enough of an xterm to follow what ncurses draws on an 80x25
// pseudo-terminal: cursor moves, erases, inserts and deletes, scrolling,
// repeats, UTF-8 and the line-drawing set. Colours and modes are ignored;
// the kill trials only ask which text stands where.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tallimon::stress {

class VtScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  VtScreen();
  // Feeds bytes the program wrote. Replies the terminal owes (a cursor
  // position report) are appended to replies.
  void Feed(std::string_view bytes, std::string& replies);

  // Row 1..25 as text: ASCII as it is, anything else as '#'.
  std::string Row(int row) const;
  // True when text stands at row, col (1-based).
  bool At(int row, int col, std::string_view text) const;
  // True when text stands anywhere on the screen.
  bool Contains(std::string_view text) const;
  std::string Dump() const;

 private:
  void Put(char32_t ch);
  void Control(unsigned char byte);
  void Csi(char final);
  void Esc(char final);
  void LineFeed();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void ClearCells(int row, int from, int to);
  int Param(int i, int fallback) const;

  std::array<std::array<char32_t, kCols>, kRows> cells_{};
  int row_ = 0, col_ = 0;
  int savedRow_ = 0, savedCol_ = 0;
  int top_ = 0, bottom_ = kRows - 1;
  bool wrapPending_ = false;
  bool lineDrawing_ = false;  // G0 is the DEC special graphics set
  bool shiftOut_ = false;
  bool g1LineDrawing_ = false;
  char32_t last_ = ' ';

  enum class Mode { Ground, Escape, EscapeCharset, Csi, String, StringEsc } mode_ = Mode::Ground;
  char charsetSlot_ = '(';
  std::string params_;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
  std::string* replies_ = nullptr;
};

}  // namespace tallimon::stress
