// Just enough of an xterm to follow what the program and curses write to a
// pseudo-terminal: cursor moves, erases, inserts and deletes, scroll
// regions, repeats, colours and attributes, UTF-8 and the line-drawing set,
// and the answers to a cursor position report. The stress trials ask which
// text stands where; the benchmarks count the cells a key changed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tallimon::vt {

class VtScreen {
 public:
  // Attribute bits of a cell.
  static constexpr std::uint8_t kBold = 1;
  static constexpr std::uint8_t kBlink = 2;
  static constexpr std::uint8_t kReverse = 4;
  static constexpr std::uint8_t kLineDrawing = 8;  // drawn from the DEC special graphics set

  struct Cell {
    char32_t ch = U' ';    // as sent: a line piece keeps its ASCII letter
    std::int16_t fg = -1;  // -1: the terminal's default
    std::int16_t bg = -1;
    std::uint8_t attrs = 0;
    bool operator==(const Cell&) const = default;
  };

  explicit VtScreen(int rows = 25, int cols = 80);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // As a terminal without xenl: a write in the bottom-right corner
  // scrolls the screen at once instead of leaving a wrap pending.
  void ScrollAtCorner(bool on) { scrollAtCorner_ = on; }

  // The cursor, 1-based, and whether it is shown.
  int CursorRow() const { return row_ + 1; }
  int CursorCol() const { return col_ + 1; }
  bool CursorVisible() const { return cursorVisible_; }
  // Codes fed that this terminal does not know (an unknown escape or
  // colour); they change nothing.
  int Unknown() const { return unknown_; }

  // Feeds bytes the program wrote. Replies the terminal owes (a cursor
  // position report, the device attributes) are appended to replies; the
  // first form drops them.
  void Feed(std::string_view bytes);
  void Feed(std::string_view bytes, std::string& replies);

  // Rows and columns are 1-based.
  const Cell& CellAt(int row, int col) const;
  // What the cell shows: its character, or the line piece it stands for.
  static char32_t Glyph(const Cell& cell);
  // Row 1..Rows() as UTF-8.
  std::string Row(int row) const;
  // True when text (UTF-8) stands at row, col.
  bool At(int row, int col, std::string_view text) const;
  // True when text (UTF-8) stands anywhere on the screen.
  bool Contains(std::string_view text) const;
  // Every row, one a line.
  std::string Dump() const;
  // The cells that differ from another screen of the same size, and the
  // runs they form along the rows.
  void Compare(const VtScreen& before, long long& cells, long long& runs) const;

 private:
  void Put(char32_t ch);
  void Control(unsigned char byte);
  void Csi(char final);
  void Esc(char final);
  void Sgr();
  void LineFeed();
  void ScrollUp(int top, int bottom, int n);
  void ScrollDown(int top, int bottom, int n);
  void ClearCells(int row, int from, int to);  // columns from..to, 0-based
  Cell Blank() const;
  int Param(int i, int fallback) const;

  int rows_, cols_;
  std::vector<std::vector<Cell>> cells_;
  int row_ = 0, col_ = 0;
  int savedRow_ = 0, savedCol_ = 0;
  int top_ = 0, bottom_ = 0;
  bool wrapPending_ = false;
  bool scrollAtCorner_ = false;
  bool cursorVisible_ = true;
  int unknown_ = 0;
  Cell pen_;
  bool lineDrawing_ = false;  // G0 is the DEC special graphics set
  bool shiftOut_ = false;
  bool g1LineDrawing_ = false;
  char32_t last_ = U' ';

  enum class Mode { Ground, Escape, EscapeCharset, EscapeSkip, Csi, String, StringEsc } mode_ = Mode::Ground;
  char charsetSlot_ = '(';
  std::string params_;
  char32_t utf8_ = 0;
  int utf8Left_ = 0;
  std::string* replies_ = nullptr;
};

}  // namespace tallimon::vt
