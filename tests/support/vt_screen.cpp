/*
 * Turns a stream of terminal output into a grid of cells that tests can read back. Feed runs a
 * state machine over the bytes: printable characters go to Put, control bytes to Control, and
 * finished escape sequences to Esc or Csi, which move the cursor, scroll or erase. The parser
 * state lives in members, so a sequence or character split between two Feed calls is still put
 * together. Positions are 0-based inside and 1-based in the query methods. Cells keep the raw
 * character with its attributes, and the line-drawing set is translated when a cell is read.
 */
#include "support/vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace tallimon::vt {
namespace {

// The DEC special graphics set, 0x60..0x7E, as Unicode.
constexpr char32_t kLinePieces[] = {
    U'\u25C6', U'\u2592', U'\u2409', U'\u240C', U'\u240D', U'\u240A', U'\u00B0', U'\u00B1',
    U'\u2424', U'\u240B', U'\u2518', U'\u2510', U'\u250C', U'\u2514', U'\u253C', U'\u23BA',
    U'\u23BB', U'\u2500', U'\u23BC', U'\u23BD', U'\u251C', U'\u2524', U'\u2534', U'\u252C',
    U'\u2502', U'\u2264', U'\u2265', U'\u03C0', U'\u2260', U'\u00A3', U'\u00B7'};

// Writes the lead byte with the top bits, then six bits per following byte: U+2500 becomes E2 94
// 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// A caller's text as code points; a broken sequence stands as U+FFFD,
// which no cell holds.
std::u32string Decode(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 9;
    // The sequence must fit in the text before its following bytes are looked at, which keeps
    // text[i + k] in range.
    bool whole = i + extra < text.size();
    for (std::size_t k = 1; whole && k <= extra; ++k) whole = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!whole) {
      out.push_back(U'\uFFFD');
      // Skips a single byte, so a good character right after a broken one is still decoded.
      ++i;
      continue;
    }
    // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
    // three following bytes.
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(c);
    i += extra + 1;
  }
  return out;
}

}  // namespace

// The scroll region starts as the whole screen, with its bottom at the last row.
VtScreen::VtScreen(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(rows, std::vector<Cell>(cols)), bottom_(rows - 1) {}

VtScreen::Cell VtScreen::Blank() const {
  Cell blank;
  blank.bg = pen_.bg;  // erasing paints the current background (bce)
  return blank;
}

int VtScreen::Param(int i, int fallback) const {
  // params_ holds "n;m;..." with an optional private marker first.
  std::string_view text = params_;
  while (!text.empty() && (text[0] == '?' || text[0] == '>' || text[0] == '=' || text[0] == '<'))
    text.remove_prefix(1);
  // Drops one field for each step: for "5;20", index 0 reads 5 and index 1 reads 20, while index 2
  // gives the fallback.
  for (int k = 0; k < i; ++k) {
    const auto semi = text.find(';');
    if (semi == std::string_view::npos) return fallback;
    text.remove_prefix(semi + 1);
  }
  const auto end = text.find(';');
  const std::string field(text.substr(0, end));
  if (field.empty()) return fallback;
  const int value = std::atoi(field.c_str());
  // A zero counts as a field left out, so a move by 0 goes one step and row 0 means row 1.
  return value == 0 ? fallback : value;
}

void VtScreen::ClearCells(int row, int from, int to) {
  if (row < 0 || row >= rows_) return;
  // Both ends are clipped to the row, so callers may pass a range that runs past the edge.
  for (int c = std::max(from, 0); c <= std::min(to, cols_ - 1); ++c) cells_[row][c] = Blank();
}

void VtScreen::ScrollUp(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    // Rows are copied from the top down, so each source row is read before it is overwritten.
    // ScrollDown goes the other way for the same reason.
    for (int r = top; r < bottom; ++r) cells_[r] = cells_[r + 1];
    cells_[bottom].assign(static_cast<std::size_t>(cols_), Blank());
  }
}

void VtScreen::ScrollDown(int top, int bottom, int n) {
  for (int k = 0; k < n; ++k) {
    for (int r = bottom; r > top; --r) cells_[r] = cells_[r - 1];
    cells_[top].assign(static_cast<std::size_t>(cols_), Blank());
  }
}

// Moves down and keeps the column. At the bottom of the scroll region the region scrolls instead;
// below the region the cursor goes on to the last row of the screen and stays there without
// scrolling.
void VtScreen::LineFeed() {
  wrapPending_ = false;
  if (row_ == bottom_)
    ScrollUp(top_, bottom_, 1);
  else if (row_ < rows_ - 1)
    ++row_;
}

void VtScreen::Put(char32_t ch) {
  // A character in the last column leaves the cursor on it and the wrap pending. The next
  // character makes the wrap happen; a carriage return in between cancels it, so a full row does
  // not cause an extra line.
  if (wrapPending_) {
    col_ = 0;
    LineFeed();
  }
  Cell cell = pen_;
  cell.ch = ch;
  // The set in use is stored with the cell, because a later switch of sets must not change
  // characters already drawn.
  if (shiftOut_ ? g1LineDrawing_ : lineDrawing_) cell.attrs |= kLineDrawing;
  cells_[row_][col_] = cell;
  last_ = ch;
  if (col_ < cols_ - 1) {
    // With scrollAtCorner_ set, filling the bottom right cell scrolls at once instead of leaving
    // the wrap pending.
    ++col_;
  } else if (scrollAtCorner_ && row_ == rows_ - 1) {
    ScrollUp(top_, bottom_, 1);
    col_ = 0;
  } else {
    wrapPending_ = true;
  }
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
      // Tab stops stand at every eighth column: from column 3 to 8, and from 78 to 79 on an
      // 80-column screen, where the edge stops it.
      col_ = std::min(cols_ - 1, (col_ / 8 + 1) * 8);
      break;
    case 0x0E:
      shiftOut_ = true;
      break;
    case 0x0F:
      shiftOut_ = false;
      break;
    default:
      break;  // BEL and the rest change no cell
  }
}

void VtScreen::Esc(char final) {
  switch (final) {
    case '7':
      // CSI s and u share this saved position with ESC 7 and 8, so a later save by either form
      // replaces it.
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
      // The reverse of a line feed: at the top of the region the region scrolls down, elsewhere
      // the cursor goes up a row and stops at row 0.
      wrapPending_ = false;
      if (row_ == top_)
        ScrollDown(top_, bottom_, 1);
      else if (row_ > 0)
        --row_;
      break;
    case 'c': {
      // The assignment below resets the whole object in the middle of a Feed call. The reply
      // target must survive it for later bytes of that call, and the corner setting is carried
      // over as well.
      std::string* replies = replies_;
      const bool scrollAtCorner = scrollAtCorner_;
      *this = VtScreen(rows_, cols_);
      replies_ = replies;
      scrollAtCorner_ = scrollAtCorner;
      break;
    }
    default:
      break;  // keypad modes and the like
  }
}

void VtScreen::Sgr() {
  // The list starts with one 0, so a sequence without parameters resets the pen. "1;31" becomes 1
  // and 31, and an empty field counts as 0.
  std::vector<int> n{0};
  for (char c : params_) {
    if (c == ';') n.push_back(0);
    else if (c >= '0' && c <= '9') n.back() = n.back() * 10 + (c - '0');
  }
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int p = n[i];
    if (p == 0) {
      pen_ = Cell{};
    } else if (p == 1) {
      pen_.attrs |= kBold;
    } else if (p == 5) {
      pen_.attrs |= kBlink;
    } else if (p == 7) {
      pen_.attrs |= kReverse;
    } else if (p == 22) {
      pen_.attrs &= static_cast<std::uint8_t>(~kBold);
    } else if (p == 25) {
      pen_.attrs &= static_cast<std::uint8_t>(~kBlink);
    } else if (p == 27) {
      pen_.attrs &= static_cast<std::uint8_t>(~kReverse);
    } else if (p >= 30 && p <= 37) {
      pen_.fg = static_cast<std::int16_t>(p - 30);
    } else if (p == 39) {
      pen_.fg = -1;
    } else if (p >= 40 && p <= 47) {
      pen_.bg = static_cast<std::int16_t>(p - 40);
    } else if (p == 49) {
      pen_.bg = -1;
    } else if (p >= 90 && p <= 97) {
      // The bright colours follow the eight plain ones: 90 to 97 become 8 to 15.
      pen_.fg = static_cast<std::int16_t>(p - 90 + 8);
    } else if (p >= 100 && p <= 107) {
      pen_.bg = static_cast<std::int16_t>(p - 100 + 8);
    } else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
      (p == 38 ? pen_.fg : pen_.bg) = static_cast<std::int16_t>(n[i + 2]);
      // Steps over the two operands. Without this, "38;5;7" would go on to switch on blink for the
      // 5 and reverse for the 7.
      i += 2;
    } else {
      ++unknown_;
    }
  }
}

void VtScreen::Csi(char final) {
  // Private codes set modes (the cursor, the alternate screen, the keypad)
  // or ask for reports this terminal does not give: no cell changes.
  if (!params_.empty() && (params_[0] == '?' || params_[0] == '>' || params_[0] == '=' || params_[0] == '<')) {
    // The whole parameter text must match, so a cursor switch combined with other modes in one
    // sequence is not followed.
    if (params_ == "?25" && (final == 'h' || final == 'l')) cursorVisible_ = final == 'h';
    return;
  }
  const int n = Param(0, 1);
  // Cursor moves are held to the screen, not to the scroll region.
  auto clampRow = [this](int r) { return std::clamp(r, 0, rows_ - 1); };
  auto clampCol = [this](int c) { return std::clamp(c, 0, cols_ - 1); };
  // As in xterm, a change of colours or a repeat leaves a wrap pending.
  if (final != 'm' && final != 'b') wrapPending_ = false;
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
      // Part 0, the default, erases from the cursor to the end and part 1 from the start to the
      // cursor. The cursor's own cell is erased in both.
      const int how = Param(0, 0);
      if (how == 0) {
        ClearCells(row_, col_, cols_ - 1);
        for (int r = row_ + 1; r < rows_; ++r) ClearCells(r, 0, cols_ - 1);
      } else if (how == 1) {
        ClearCells(row_, 0, col_);
        for (int r = 0; r < row_; ++r) ClearCells(r, 0, cols_ - 1);
      } else {
        for (int r = 0; r < rows_; ++r) ClearCells(r, 0, cols_ - 1);
      }
      break;
    }
    case 'K': {
      const int how = Param(0, 0);
      if (how == 0) ClearCells(row_, col_, cols_ - 1);
      else if (how == 1) ClearCells(row_, 0, col_);
      else ClearCells(row_, 0, cols_ - 1);
      break;
    }
    case 'X':
      ClearCells(row_, col_, col_ + n - 1);
      break;
    case '@': {
      auto& line = cells_[row_];
      // Runs from the right so that cells are read before they are overwritten. With the cursor at
      // column 10 and n of 3, column 13 takes the cell from 10, and columns 10 to 12 turn blank.
      for (int c = cols_ - 1; c >= col_; --c) line[c] = c - n >= col_ ? line[c - n] : Blank();
      break;
    }
    case 'P': {
      auto& line = cells_[row_];
      // Runs from the left, as cells move that way. On 80 columns with n of 3, column 10 takes the
      // cell from 13, and columns 77 to 79 turn blank.
      for (int c = col_; c < cols_; ++c) line[c] = c + n < cols_ ? line[c + n] : Blank();
      break;
    }
    case 'L':
      // Inserting lines is a scroll of the part from the cursor row to the region's bottom.
      // Outside the region nothing moves, so rows beyond its edges keep their text.
      if (row_ >= top_ && row_ <= bottom_) ScrollDown(row_, bottom_, n);
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) ScrollUp(row_, bottom_, n);
      break;
    case 'S':
      ScrollUp(top_, bottom_, n);
      break;
    case 'T':
      ScrollDown(top_, bottom_, n);
      break;
    case 'r':
      top_ = clampRow(Param(0, 1) - 1);
      // A missing bottom means the last row: "5;20" gives rows 4 to 19 counted from 0, and "5"
      // alone reaches the end of the screen.
      bottom_ = clampRow(Param(1, rows_) - 1);
      // A region needs at least two rows; a shorter or reversed one becomes the whole screen.
      if (top_ >= bottom_) {
        top_ = 0;
        bottom_ = rows_ - 1;
      }
      row_ = 0;
      col_ = 0;
      break;
    case 'b':
      // Goes through Put, so repeats wrap and scroll like typed text and take the current pen. An
      // X followed by a repeat of 4 gives five in all.
      for (int k = 0; k < n; ++k) Put(last_);
      break;
    case 's':
      savedRow_ = row_;
      savedCol_ = col_;
      break;
    case 'u':
      row_ = savedRow_;
      col_ = savedCol_;
      break;
    case 'm':
      Sgr();
      break;
    case 'n':
      if (Param(0, 0) == 6 && replies_ != nullptr)
        *replies_ += "\x1b[" + std::to_string(row_ + 1) + ";" + std::to_string(col_ + 1) + "R";
      break;
    case 'c':
      if (replies_ != nullptr) *replies_ += "\x1b[?1;2c";
      break;
    case 'h':
    case 'l':
    case 't':
      break;  // modes and window reports: no cell changes
    default:
      ++unknown_;
      break;
  }
}

void VtScreen::Feed(std::string_view bytes) {
  std::string dropped;
  Feed(bytes, dropped);
}

void VtScreen::Feed(std::string_view bytes, std::string& replies) {
  // Held for the length of this call, so that Csi can answer a request at the point where it
  // stands in the stream.
  replies_ = &replies;
  for (const char signedByte : bytes) {
    const auto byte = static_cast<unsigned char>(signedByte);
    switch (mode_) {
      case Mode::Ground:
        if (utf8Left_ > 0) {
          // A following byte adds six bits, and the character is drawn when the last one arrives.
          // It takes one cell, whatever its code point.
          if ((byte & 0xC0) == 0x80) {
            utf8_ = (utf8_ << 6) | (byte & 0x3F);
            if (--utf8Left_ == 0) Put(utf8_);
            continue;
          }
          utf8Left_ = 0;
          // The sequence broke off, so a question mark stands for it. The current byte is not part
          // of it and is handled below as a fresh one.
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
          // Parameters left from the previous sequence would otherwise run into this one.
          params_.clear();
          mode_ = Mode::Csi;
        } else if (byte == '(' || byte == ')' || byte == '*' || byte == '+') {
          charsetSlot_ = static_cast<char>(byte);
          mode_ = Mode::EscapeCharset;
        } else if (byte == '#' || byte == ' ' || byte == '%') {
          mode_ = Mode::EscapeSkip;  // line sizes, conformance, code sets: one byte follows
        } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^') {
          mode_ = Mode::String;
        } else {
          Esc(static_cast<char>(byte));
          mode_ = Mode::Ground;
        }
        break;
      case Mode::EscapeCharset:
        // The next byte names the set for the chosen slot, and '0' is line drawing. For the slots
        // '*' and '+' it is consumed without effect, so that it is not drawn as text.
        if (charsetSlot_ == '(') lineDrawing_ = byte == '0';
        if (charsetSlot_ == ')') g1LineDrawing_ = byte == '0';
        mode_ = Mode::Ground;
        break;
      case Mode::EscapeSkip:
        mode_ = Mode::Ground;
        break;
      case Mode::Csi:
        if (byte >= 0x40 && byte <= 0x7E) {
          Csi(static_cast<char>(byte));
          mode_ = Mode::Ground;
        } else if (byte >= 0x30 && byte <= 0x3F) {
          params_ += static_cast<char>(byte);
        } else if (byte == 0x1B) {
          // An escape inside an unfinished sequence abandons it and starts a new one.
          mode_ = Mode::Escape;
        }
        // intermediates (0x20..0x2F) are dropped: " q" sets the cursor shape
        break;
      case Mode::String:
        // A title or similar string ends at BEL or at ESC and a backslash; its text never reaches
        // the cells.
        if (byte == 0x07) mode_ = Mode::Ground;
        else if (byte == 0x1B) mode_ = Mode::StringEsc;
        break;
      case Mode::StringEsc:
        mode_ = byte == '\\' ? Mode::Ground : Mode::String;
        break;
    }
  }
  // The target belongs to the caller and may be gone after this call.
  replies_ = nullptr;
}

const VtScreen::Cell& VtScreen::CellAt(int row, int col) const {
  // Row or column 0 wraps round to a huge index, so at() throws for it as for one past the end.
  return cells_.at(static_cast<std::size_t>(row - 1)).at(static_cast<std::size_t>(col - 1));
}

char32_t VtScreen::Glyph(const Cell& cell) {
  // The table starts at 0x60, so 'q' (0x71) reads entry 17, the horizontal line. Characters
  // outside the table's range stand for themselves even in the line-drawing set.
  if ((cell.attrs & kLineDrawing) != 0 && cell.ch >= 0x60 && cell.ch <= 0x7E) return kLinePieces[cell.ch - 0x60];
  return cell.ch;
}

std::string VtScreen::Row(int row) const {
  std::string text;
  for (const Cell& cell : cells_.at(static_cast<std::size_t>(row - 1))) AppendUtf8(text, Glyph(cell));
  return text;
}

bool VtScreen::At(int row, int col, std::string_view text) const {
  const std::u32string wanted = Decode(text);
  // Length is counted in code points, one per cell. On 80 columns, three characters fit at column
  // 78 but not at 79, and text that does not fit gives false rather than a match of its first
  // part.
  if (row < 1 || row > rows_ || col < 1 || col - 1 + static_cast<int>(wanted.size()) > cols_) return false;
  const auto& line = cells_[static_cast<std::size_t>(row - 1)];
  for (std::size_t k = 0; k < wanted.size(); ++k)
    if (Glyph(line[static_cast<std::size_t>(col - 1) + k]) != wanted[k]) return false;
  return true;
}

bool VtScreen::Contains(std::string_view text) const {
  const std::u32string wanted = Decode(text);
  // Rows are searched one by one, so text that wraps onto the next row is not found.
  for (const auto& row : cells_) {
    std::u32string line;
    for (const Cell& cell : row) line.push_back(Glyph(cell));
    if (line.find(wanted) != std::u32string::npos) return true;
  }
  return false;
}

std::string VtScreen::Dump() const {
  std::string text;
  for (int r = 1; r <= rows_; ++r) text += Row(r) + "\n";
  return text;
}

// Counts changed cells and the unbroken stretches they form within a row: changes in columns 3, 4
// and 7 give three cells and two runs. The earlier screen must be at least as large as this one,
// since its cells are read at the same indexes.
void VtScreen::Compare(const VtScreen& before, long long& cells, long long& runs) const {
  cells = runs = 0;
  for (int r = 0; r < rows_; ++r) {
    // Starting afresh on each row makes a change that continues from one row's end to the next
    // row's start count as two runs.
    bool inRun = false;
    for (int c = 0; c < cols_; ++c) {
      const bool changed = !(cells_[r][c] == before.cells_[r][c]);
      if (changed) {
        ++cells;
        if (!inRun) ++runs;
      }
      inRun = changed;
    }
  }
}

}  // namespace tallimon::vt
