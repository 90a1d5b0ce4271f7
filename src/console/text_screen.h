// TextScreen: three display pages of 25x80 cells with an active and a
// visible page, a cursor, current colours and the keyboard. All drawing in
// the program goes through it; it knows nothing of curses.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace tallimon {

// Names of the keys as ReadKey returns them.
namespace keys {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kBackspace = "\b";
inline const std::string kTab = "\t";
inline std::string Extended(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
inline const std::string kUp = Extended(72);
inline const std::string kDown = Extended(80);
inline const std::string kLeft = Extended(75);
inline const std::string kRight = Extended(77);
inline const std::string kHome = Extended(71);
inline const std::string kEnd = Extended(79);
inline const std::string kPgUp = Extended(73);
inline const std::string kPgDn = Extended(81);
inline const std::string kInsert = Extended(82);
inline const std::string kDelete = Extended(83);
inline std::string F(int n) { return Extended(58 + n); }  // F1..F10: scan 59..68
// True for a two-character extended key.
inline bool IsExtended(const std::string& key) { return key.size() == 2 && key[0] == '\0'; }
}  // namespace keys

// Thrown by the Esc key trap while it is on (a printed report is running).
struct EscAbortSignal {};

class TextScreen {
 public:
  explicit TextScreen(Terminal& terminal);

  void SetColour(int fg);
  void SetColour(int fg, int bg);
  void PlaceCursor(int row, int col);
  void PlaceCursor(int row, int col, bool visible);
  void PlaceCursor(int row, int col, bool visible, int start, int stop);
  void ShowCursor(bool visible);                    // visibility alone
  void ShowCursor(bool visible, int start, int stop);  // visibility and shape
  void SetPages(int active, int visible);
  // Fills the active page with blanks in the current colours; cursor to 1,1.
  void ClearPage();
  // Writes CP437 bytes at the cursor; past column 80 the text wraps to the
  // next row; past row 25 it stays on row 25 (the screen never scrolls).
  void Write(std::string_view text);
  void WriteLine(std::string_view text = {});
  void TabTo(int col);
  void Beep();
  // Returns at once: "" or one key (see namespace keys).
  std::string ReadKey();
  // Blocks until a key arrives; the program's "read keys until one comes".
  std::string WaitKey();
  // Waits up to the given seconds; a key ends the wait and stays queued.
  void Pause(double seconds);
  void SetEscTrap(bool on);
  bool EscTrapOn() const { return escTrap_; }
  // A step boundary of a printed report: with the trap on and Esc pressed,
  // throws EscAbortSignal. Other keys stay queued.
  void CheckEscTrap();
  // Puts the visible page on the terminal now.
  void Refresh();

  // Inspection.
  const Cell& CellAt(int page, int row, int col) const;   // 1-based row/col
  const Cell& CellAt(int row, int col) const;             // visible page
  std::string RowText(int row) const;                     // visible page, 80 chars
  std::string RowText(int page, int row) const;
  const Page& PageCells(int page) const { return pages_[page]; }
  int ActivePage() const { return active_; }
  int VisiblePage() const { return visible_; }
  const CursorState& Cursor() const { return cursor_; }
  int Foreground() const { return fg_; }
  int Background() const { return bg_; }

 private:
  std::string NextKey(int timeoutMs);
  std::string TakeKey(std::string key);
  Cell& At(int row, int col) { return pages_[active_][row - 1][col - 1]; }

  Terminal& terminal_;
  Page pages_[3];
  int active_ = 0;
  int visible_ = 0;
  CursorState cursor_;
  int fg_ = 7;
  int bg_ = 0;
  bool escTrap_ = false;
  std::deque<std::string> pending_;  // keys seen by Pause or the trap, not yet read
};

// Double-line frame with its top-left corner at (row, col); inside untouched.
void DrawBox(TextScreen& screen, int row, int col, int width, int height);
// Blanks the same rectangle.
void ClearBox(TextScreen& screen, int row, int col, int width, int height);

}  // namespace tallimon
