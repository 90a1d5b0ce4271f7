// What the real terminal is sent to show a page: only the cells that differ
// from what it shows already, each run of them reached with the shortest
// cursor move the terminal offers, the colours changed only where they
// change, and nothing put back after the update. Knows no curses: the
// terminal's codes come in a TerminalCodes (from terminfo in the program,
// plain ANSI in the tests).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/terminal.h"

namespace tallimon {

// How the 16-colour palette reaches the terminal: as 16 colours, as 8 with
// bold for the bright half, or as bold and reverse alone.
enum class ColourMode { kNone, kEight, kSixteen };

// One CP437 byte as the terminal shows it.
struct Glyph {
  std::string bytes = " ";  // UTF-8, or one byte of the terminal's set
  bool alternate = false;   // from the line-drawing set (smacs .. rmacs)
};

struct TerminalCodes {
  // Rows and columns are 0-based. moveTo is required; the others are empty
  // where the terminal lacks them.
  std::function<std::string(int row, int col)> moveTo;
  std::function<std::string(int n)> right;     // n columns right
  std::function<std::string(int col)> column;  // to a column of the same row
  std::string left1;                           // one column left
  std::string normal;                          // every attribute off, the line-drawing set too
  std::string bold, blink, reverse;
  std::string altOn, altOff;
  std::string cursorOn, cursorOff;
  std::array<std::string, 16> foreground;  // by palette colour (only 0..7 used without 16 colours)
  std::array<std::string, 8> background;
  ColourMode colours = ColourMode::kSixteen;
  bool moveNeedsNormal = false;  // moves are unsafe with attributes on
  bool spareCorner = false;      // writing the bottom-right cell would scroll
  std::array<Glyph, 256> glyphs;
};

class TerminalOutput {
 public:
  explicit TerminalOutput(TerminalCodes codes);

  // The bytes that turn what the terminal shows into the page and cursor.
  // Empty when nothing differs.
  std::string Update(const Page& page, const CursorState& cursor);
  // The terminal's screen, cursor and attributes are no longer known (it
  // was cleared or resized, or someone else wrote to it): the next Update
  // sends every cell. The size is the terminal's, at least 80x25.
  void Forget(int rows, int cols);
  // Attributes and the line-drawing set back to normal, for leaving.
  std::string Leave();

 private:
  struct Look {
    int fg = -1;  // -1: none sent since the last reset
    int bg = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    bool alternate = false;
    bool operator==(const Look&) const = default;
  };

  Look LookOf(const Cell& cell) const;
  std::string LookCodes(const Look& from, const Look& to, bool known) const;
  void SetLook(std::string& out, const Look& look);
  std::string MoveCodes(int row, int col) const;
  void MoveTo(std::string& out, int row, int col);
  bool WriteThrough(const std::array<Cell, kScreenCols>& cells, int row, int from, int to) const;
  void Put(std::string& out, int row, int col, const Cell& cell);
  bool Spared(int row, int col) const;

  TerminalCodes codes_;
  Page shown_{};
  bool valid_ = false;  // shown_ is what the terminal shows
  int row_ = -1;        // the terminal's cursor, -1 when not known
  int col_ = -1;
  Look look_;
  bool lookKnown_ = false;
  // The colours and line-drawing flag of the cell look_ was last set for
  // by Put, -1 when look_ was set otherwise: a cell of
  // the same needs no look of its own.
  int lookCell_ = -1;
  int cursorShown_ = -1;  // 0 hidden, 1 shown, -1 not known
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;
};

// Breaks text into lines of at most width characters at its blanks; a word
// longer than the width is cut.
std::vector<std::string> WrapToWidth(std::string_view text, int width);

}  // namespace tallimon
