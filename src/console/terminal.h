// The seam between the cell buffer and whatever shows it: the real
// terminal for people (NcursesTerminal), a scripted one for tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tallimon {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// One character cell: a code-page-437 byte, foreground 0..31 (16..31 blink),
// background 0..15 (8..15 shown as 0..7).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t fg = 7;
  std::uint8_t bg = 0;
  bool operator==(const Cell&) const = default;
};

// Rows and columns are stored 0-based; TextScreen speaks 1-based.
using Page = std::array<std::array<Cell, kScreenCols>, kScreenRows>;

// Cursor shape is given in scan lines of the cell: 7..7 underline, 0..7 block.
struct CursorState {
  int row = 1;  // 1-based
  int col = 1;  // 1-based
  bool visible = true;
  int start = 7;
  int stop = 7;
  bool operator==(const CursorState&) const = default;
};

// Thrown by a terminal's PollKey when the program has to stop: the
// terminal went away (the window was closed), a signal asked it to end, or
// the user quit from the notice shown while the window is too small. The
// run unwinds from the key wait and saves the working month as quitting
// would. Not a std::exception, so no menu's trap takes it for a fault.
struct TerminalClosed {
  int signal = 0;  // the signal that asked for it; SIGHUP for a lost terminal; 0 for a quit
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Waits up to timeoutMs for a key (0: only look; negative: until one
  // comes) and returns it in ReadKey's form: one character, or character 0
  // followed by the scan code for an extended key. "" when none came.
  virtual std::string PollKey(int timeoutMs) = 0;
  // Shows a page and the cursor. Called with the visible page only.
  virtual void Present(const Page& page, const CursorState& cursor) = 0;
  virtual void Beep() = 0;
};

}  // namespace tallimon
