/*
 * Turns the byte stream a terminal program writes into a grid of characters that tests can read by
 * row and column. Feed runs each byte through a state machine that prints it, acts on it as a
 * control, or collects it into an escape sequence that Esc or Csi then carries out on the cells,
 * cursor and scroll region. Parser state lives in the object, so a sequence cut between two Feed
 * calls continues in the next. Cells and cursor count from 0 inside, while Row and At take rows
 * and columns from 1.
 */
#include "vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace tallimon::stress {

VtScreen::VtScreen() {
  for (auto& row : cells_) row.fill(U' ');
}

// Finds field i by skipping i semicolons. A missing, empty or zero field gives the fallback: with
// params_ "?5;0;12", Param(0, 1) is 5, Param(1, 1) is 1 and Param(2, 1) is 12.
int VtScreen::Param(int i, int fallback) const {
  // params_ holds "n;m;..." with an optional private marker first.
  std::string_view text = params_;
  while (!text.empty() && (text[0] == '?' || text[0] == '>' || text[0] == '=' || text[0] == '<'))
    text.remove_prefix(1);
  for (int k = 0; k < i; ++k) {
    const auto semi = text.find(';');
    if (semi == std::string_view::npos) return fallback;
    text.remove_prefix(semi + 1);
  }
  const auto end = text.find(';');
  const std::string field(text.substr(0, end));
  if (field.empty()) return fallback;
  const int value = std::atoi(field.c_str());
  return value == 0 ? fallback : value;
}

// Both ends are inclusive and clamped to the line, so callers may pass an end beyond the last
// column; the row must already be valid.
void VtScreen::ClearCells(int row, int from, int to) {
  for (int c = std::max(from, 0); c <= std::min(to, kCols - 1); ++c) cells_[row][c] = U' ';
}

// Moves rows top to bottom, both inclusive, up one line per pass; lines pushed out at the top are
// lost, and an n above the region's height just leaves it blank.
void VtScreen::ScrollUp(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    for (int r = top; r < bottom; ++r) cells_[r] = cells_[r + 1];
    cells_[bottom].fill(U' ');
  }
}

void VtScreen::ScrollDown(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    for (int r = bottom; r > top; --r) cells_[r] = cells_[r - 1];
    cells_[top].fill(U' ');
  }
}

// Only the bottom row of the scroll region scrolls. A cursor below the region moves down until the
// last screen row and then stays there.
void VtScreen::LineFeed() {
  wrapPending_ = false;
  if (row_ == bottom_)
    ScrollUp(top_, bottom_, 1);
  else if (row_ < kRows - 1)
    ++row_;
}

// Filling the last column leaves the cursor there with wrapPending_ set, and the wrap happens only
// when another character arrives. Without this delay, writing the bottom right cell would scroll
// the screen at once.
void VtScreen::Put(char32_t ch) {
  const bool graphics = shiftOut_ ? g1LineDrawing_ : lineDrawing_;
  // For example 'q' (0x71) is stored as 0x2571, which Row shows as '#'.
  if (graphics && ch >= 0x60 && ch <= 0x7E) ch = 0x2500 + ch;  // any non-ASCII stands for a line piece
  if (wrapPending_) {
    col_ = 0;
    LineFeed();
  }
  cells_[row_][col_] = ch;
  last_ = ch;
  if (col_ == kCols - 1)
    wrapPending_ = true;
  else
    ++col_;
}

void VtScreen::Control(unsigned char byte) {
  switch (byte) {
    case '\r':
      col_ = 0;
      wrapPending_ = false;
      break;
    case '\n':
    case 0x0B:
    case 0x0C:
      LineFeed();
      break;
    case '\b':
      if (col_ > 0) --col_;
      wrapPending_ = false;
      break;
    case '\t':
      // Goes to the next multiple of 8, held at the last column: column 5 gives 8, 8 gives 16, and
      // 75 gives 79 on an 80-column line.
      col_ = std::min(kCols - 1, (col_ / 8 + 1) * 8);
      break;
    case 0x0E:
      shiftOut_ = true;
      break;
    case 0x0F:
      shiftOut_ = false;
      break;
    default:
      break;  // BEL and the rest
  }
}

void VtScreen::Esc(char final) {
  switch (final) {
    case '7':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case '8':
      row_ = savedRow_;
      col_ = savedCol_;
      wrapPending_ = false;
      break;
    case 'D':
      LineFeed();
      break;
    case 'E':
      col_ = 0;
      LineFeed();
      break;
    case 'M':
      wrapPending_ = false;
      // The mirror of LineFeed: at the top of the region the lines move down instead of the cursor
      // moving up.
      if (row_ == top_)
        ScrollDown(top_, bottom_, 1);
      else if (row_ > 0)
        --row_;
      break;
    case 'c':
      *this = VtScreen();
      break;
    default:
      break;  // keypad modes and the like
  }
}

void VtScreen::Csi(char final) {
  const bool isPrivate = !params_.empty() && (params_[0] == '?' || params_[0] == '>');
  const int n = Param(0, 1);
  auto clampRow = [](int r) { return std::clamp(r, 0, kRows - 1); };
  auto clampCol = [](int c) { return std::clamp(c, 0, kCols - 1); };
  // The repeat in 'b' goes through Put, which still needs a pending wrap to place its first copy
  // on the next row.
  if (final != 'b') wrapPending_ = false;
  switch (final) {
    case 'H':
    case 'f':
      row_ = clampRow(Param(0, 1) - 1);
      col_ = clampCol(Param(1, 1) - 1);
      break;
    case 'A':
      row_ = clampRow(row_ - n);
      break;
    case 'B':
    case 'e':
      row_ = clampRow(row_ + n);
      break;
    case 'C':
    case 'a':
      col_ = clampCol(col_ + n);
      break;
    case 'D':
      col_ = clampCol(col_ - n);
      break;
    case 'E':
      row_ = clampRow(row_ + n);
      col_ = 0;
      break;
    case 'F':
      row_ = clampRow(row_ - n);
      col_ = 0;
      break;
    case 'G':
    case '`':
      col_ = clampCol(n - 1);
      break;
    case 'd':
      row_ = clampRow(n - 1);
      break;
    case 'J': {
      // Read again with fallback 0, because n has already turned an explicit 0 into 1, which here
      // selects a different part of the screen.
      const int how = Param(0, 0);
      if (how == 0) {
        ClearCells(row_, col_, kCols - 1);
        for (int r = row_ + 1; r < kRows; ++r) ClearCells(r, 0, kCols - 1);
      } else if (how == 1) {
        ClearCells(row_, 0, col_);
        for (int r = 0; r < row_; ++r) ClearCells(r, 0, kCols - 1);
      } else {
        for (int r = 0; r < kRows; ++r) ClearCells(r, 0, kCols - 1);
      }
      break;
    }
    case 'K': {
      const int how = Param(0, 0);
      if (how == 0) ClearCells(row_, col_, kCols - 1);
      else if (how == 1) ClearCells(row_, 0, col_);
      else ClearCells(row_, 0, kCols - 1);
      break;
    }
    case 'X':
      ClearCells(row_, col_, col_ + n - 1);
      break;
    case '@': {
      auto& line = cells_[row_];
      // Runs from the right so that each source cell is read before it is overwritten; the
      // deletion in 'P' runs from the left for the same reason.
      for (int c = kCols - 1; c >= col_; --c) line[c] = c - n >= col_ ? line[c - n] : U' ';
      break;
    }
    case 'P': {
      auto& line = cells_[row_];
      for (int c = col_; c < kCols; ++c) line[c] = c + n < kCols ? line[c + n] : U' ';
      break;
    }
    case 'L':
      // The cursor row acts as the top of the scroll, so lines above it stay put; outside the
      // region nothing happens.
      if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n);
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n);
      break;
    case 'S':
      ScrollUp(top_, bottom_, n);
      break;
    case 'T':
      if (!isPrivate) ScrollDown(top_, bottom_, n);
      break;
    case 'r':
      if (!isPrivate) {
        top_ = clampRow(Param(0, 1) - 1);
        bottom_ = clampRow(Param(1, kRows) - 1);
        // The scroll functions rely on top_ being above bottom_, so an empty or reversed region
        // becomes the whole screen. "5;20" gives rows 4 to 19.
        if (top_ >= bottom_) {
          top_ = 0;
          bottom_ = kRows - 1;
        }
        row_ = 0;
        col_ = 0;
      }
      break;
    case 'b':
      // last_ holds the character after line-drawing translation, and a translated one lies
      // outside the range Put translates, so it is not shifted twice.
      for (int k = 0; k < n; ++k) Put(last_);
      break;
    // Shares its one slot with ESC 7, so whichever saved last is what either restore returns to.
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      row_ = savedRow_;
      col_ = savedCol_;
      break;
    case 'n':
      // Answers a cursor position query, counting from 1: row_ 4 and col_ 9 give "5;10".
      // PtyProgram::Pump sends the reply back to the program as input.
      if (!isPrivate && Param(0, 0) == 6 && replies_ != nullptr)
        *replies_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(col_ + 1) + "R";
      break;
    case 'c':
      if (!isPrivate && replies_ != nullptr) *replies_ += "\x1b[?1;2c";
      break;
    default:
      break;  // colours (m), modes (h, l) and the rest
  }
}

void VtScreen::Feed(std::string_view bytes, std::string& replies) {
  // Borrowed for this call only and cleared at the end, so no pointer to the caller's string
  // outlives it.
  replies_ = &replies;
  for (const char signedByte : bytes) {
    const auto byte = static_cast<unsigned char>(signedByte);
    switch (mode_) {
      case Mode::Ground:
        if (utf8Left_ > 0) {
          if ((byte & 0xC0) == 0x80) {
            // Each continuation byte adds six bits: E2 94 80 goes from 0x2 to 0x94 to 0x2500, and
            // is put on the screen once utf8Left_ reaches 0.
            utf8_ = (utf8_ << 6) | (byte & 0x3F);
            if (--utf8Left_ == 0) Put(utf8_);
            continue;
          }
          // A sequence broken off early shows as one '?', and the byte that broke it is then
          // handled below in its own right, so an escape there is not lost.
          utf8Left_ = 0;
          Put(U'?');
        }
        if (byte == 0x1B) {
          mode_ = Mode::Escape;
        } else if (byte < 0x20 || byte == 0x7F) {
          Control(byte);
        } else if (byte < 0x80) {
          Put(byte);
        } else if ((byte & 0xE0) == 0xC0) {
          utf8_ = byte & 0x1F;
          utf8Left_ = 1;
        } else if ((byte & 0xF0) == 0xE0) {
          utf8_ = byte & 0x0F;
          utf8Left_ = 2;
        } else if ((byte & 0xF8) == 0xF0) {
          utf8_ = byte & 0x07;
          utf8Left_ = 3;
        } else {
          Put(U'?');
        }
        break;
      case Mode::Escape:
        if (byte == '[') {
          params_.clear();
          mode_ = Mode::Csi;
        } else if (byte == '(' || byte == ')' || byte == '*' || byte == '+') {
          charsetSlot_ = static_cast<char>(byte);
          mode_ = Mode::EscapeCharset;
        } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
          mode_ = Mode::String;
        } else {
          Esc(static_cast<char>(byte));
          mode_ = Mode::Ground;
        }
        break;
      case Mode::EscapeCharset:
        // The byte naming the set is consumed even for the '*' and '+' slots, which change
        // nothing; otherwise it would be printed.
        if (charsetSlot_ == '(') lineDrawing_ = byte == '0';
        if (charsetSlot_ == ')') g1LineDrawing_ = byte == '0';
        mode_ = Mode::Ground;
        break;
      case Mode::Csi:
        if (byte >= 0x40 && byte <= 0x7E) {
          Csi(static_cast<char>(byte));
          mode_ = Mode::Ground;
        } else if (byte >= 0x30 && byte <= 0x3F) {
          params_ += static_cast<char>(byte);
        } else if (byte == 0x1B) {
          mode_ = Mode::Escape;
        }
        // intermediates (0x20..0x2F) are dropped: " q" sets the cursor shape
        break;
      // The text of such a string is dropped until BEL or ESC backslash ends it, so titles and the
      // like never reach the cells.
      case Mode::String:
        if (byte == 0x07) mode_ = Mode::Ground;
        else if (byte == 0x1B) mode_ = Mode::StringEsc;
        break;
      case Mode::StringEsc:
        mode_ = byte == '\\' ? Mode::Ground : Mode::String;
        break;
    }
  }
  replies_ = nullptr;
}

// Every cell becomes exactly one char, so string offsets equal columns; anything outside printable
// ASCII becomes '#'.
std::string VtScreen::Row(int row) const {
  std::string text;
  for (char32_t ch : cells_[static_cast<std::size_t>(row - 1)])
    text += ch < 0x80 && ch >= 0x20 ? static_cast<char>(ch) : '#';
  return text;
}

// At(3, 15, text) compares from cells_[2][14]. Text that would run past the right edge meets a
// shorter piece and so does not match.
bool VtScreen::At(int row, int col, std::string_view text) const {
  if (row < 1 || row > kRows || col < 1) return false;
  return Row(row).substr(static_cast<std::size_t>(col - 1), text.size()) == text;
}

// Looks within one row at a time, so text wrapped over two rows is not found.
bool VtScreen::Contains(std::string_view text) const {
  for (int r = 1; r <= kRows; ++r)
    if (Row(r).find(text) != std::string::npos) return true;
  return false;
}

std::string VtScreen::Dump() const {
  std::string text;
  for (int r = 1; r <= kRows; ++r) text += Row(r) + "\n";
  return text;
}

}  // namespace tallimon::stress
