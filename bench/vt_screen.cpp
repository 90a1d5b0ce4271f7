// VtScreen: the subset of xterm's codes that curses and the program send.
#include "vt_screen.h"

#include <algorithm>
#include <cstdlib>

namespace tallimon::bench {
namespace {

// Turns a stream of terminal bytes into a grid of character cells. Feed runs a byte-at-a-time
// state machine whose state lasts between calls, so an escape sequence or UTF-8 character split
// across two reads still decodes. It hands finished characters to Print, control bytes to Control
// and complete sequences to Csi, which share the cursor, the pen and the pending-wrap flag.
// Contains, Compare and RowText only read the resulting cells.
std::vector<int> Numbers(const std::string& params) {
  // Starting with one zero lets callers read the first number even when there are no parameters;
  // an omitted one also stays zero. "5;12" gives 5 and 12, ";7" gives 0 and 7.
  std::vector<int> out{0};
  for (char c : params) {
    if (c == ';') {
      out.push_back(0);
    } else if (c >= '0' && c <= '9') {
      out.back() = out.back() * 10 + (c - '0');
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // The bits are split 4, 6 and 6: U+2500 becomes E2 94 80.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

VtScreen::VtScreen(int rows, int cols) : rows_(rows), cols_(cols), cells_(rows, std::vector<Cell>(cols)) {}

VtScreen::Cell VtScreen::Blank() const {
  Cell blank;
  blank.bg = pen_.bg;  // erasing paints the current background (bce)
  return blank;
}

void VtScreen::Erase(int row, int from, int to) {
  if (row < 0 || row >= rows_) return;
  // Both ends are clipped, so callers may pass a range past the edge: on 80 columns, from 78 to 83
  // erases 78 and 79.
  for (int c = std::max(0, from); c < std::min(cols_, to); ++c) cells_[row][c] = Blank();
}

void VtScreen::ScrollUp() {
  // Removing the top row moves the others up one index; the caller then puts row_ back on the last
  // row.
  cells_.erase(cells_.begin());
  cells_.emplace_back(cols_, Blank());
}

void VtScreen::Print(char32_t ch) {
  // The wrap waits for the next character, so filling the bottom right cell does not scroll by
  // itself. On 80 columns the 80th character lands in column 79 and the 81st starts the next row.
  if (pendingWrap_) {
    pendingWrap_ = false;
    col_ = 0;
    if (++row_ >= rows_) {
      ScrollUp();
      row_ = rows_ - 1;
    }
  }
  Cell cell = pen_;
  cell.ch = ch;
  // The flag goes on the cell, not the pen, so an attribute reset leaves the character set alone.
  // The character itself is stored untranslated.
  if (lineDrawing_) cell.attrs |= 8;
  if (row_ >= 0 && row_ < rows_ && col_ >= 0 && col_ < cols_) cells_[row_][col_] = cell;
  if (col_ >= cols_ - 1) {
    pendingWrap_ = true;
  } else {
    ++col_;
  }
}

void VtScreen::Control(char c) {
  switch (c) {
    case '\r':
      col_ = 0;
      pendingWrap_ = false;
      break;
    case '\n':
      pendingWrap_ = false;
      // The column is kept; only a carriage return goes back to column 0.
      if (++row_ >= rows_) {
        ScrollUp();
        row_ = rows_ - 1;
      }
      break;
    case '\b':
      pendingWrap_ = false;
      if (col_ > 0) --col_;
      break;
    case 0x0e:
      lineDrawing_ = true;
      break;
    case 0x0f:
      lineDrawing_ = false;
      break;
    default:
      break;  // the bell and the rest change no cell
  }
}

void VtScreen::Csi(char final, const std::string& params, bool privateMode) {
  if (privateMode) return;  // modes: the cursor, the alternate screen, keypad
  const std::vector<int> n = Numbers(params);
  const int first = n[0];
  // A missing or zero count means one. The raw value stays in first because K and J have a mode 0
  // of their own.
  const int count = std::max(1, first);
  // A colour change between the last column and the next character must not cancel the wrap, or
  // that character would overwrite the last cell.
  if (final != 'm') pendingWrap_ = false;
  switch (final) {
    case 'H':
    case 'f':
      // Positions arrive counted from 1 and are held from 0: "5;10" gives row 4, column 9, and no
      // parameters give the top left corner.
      row_ = std::clamp(std::max(1, first) - 1, 0, rows_ - 1);
      col_ = std::clamp((n.size() > 1 ? std::max(1, n[1]) : 1) - 1, 0, cols_ - 1);
      break;
    case 'G':
    case '`':
      col_ = std::clamp(count - 1, 0, cols_ - 1);
      break;
    case 'd':
      row_ = std::clamp(count - 1, 0, rows_ - 1);
      break;
    case 'A':
      row_ = std::max(0, row_ - count);
      break;
    case 'B':
      row_ = std::min(rows_ - 1, row_ + count);
      break;
    case 'C':
      col_ = std::min(cols_ - 1, col_ + count);
      break;
    case 'D':
      col_ = std::max(0, col_ - count);
      break;
    case 'X':
      Erase(row_, col_, col_ + count);
      break;
    case 'K':
      if (first == 0) Erase(row_, col_, cols_);
      // The cell under the cursor is erased too, hence the + 1 on an exclusive end.
      if (first == 1) Erase(row_, 0, col_ + 1);
      if (first == 2) Erase(row_, 0, cols_);
      break;
    case 'J':
      if (first == 0) {
        Erase(row_, col_, cols_);
        for (int r = row_ + 1; r < rows_; ++r) Erase(r, 0, cols_);
      } else if (first == 1) {
        for (int r = 0; r < row_; ++r) Erase(r, 0, cols_);
        Erase(row_, 0, col_ + 1);
      } else {
        for (int r = 0; r < rows_; ++r) Erase(r, 0, cols_);
      }
      break;
    case 'm':
      // Parameters apply from left to right: "0;1;31" resets the pen, then sets bold and colour 1.
      // An empty list reads as a single 0 and so resets.
      for (std::size_t i = 0; i < n.size(); ++i) {
        const int p = n[i];
        if (p == 0) {
          pen_ = Cell{};
        } else if (p == 1) {
          pen_.attrs |= 1;
        } else if (p == 5) {
          pen_.attrs |= 2;
        } else if (p == 7) {
          pen_.attrs |= 4;
        } else if (p == 22) {
          pen_.attrs &= static_cast<std::uint8_t>(~1);
        } else if (p == 25) {
          pen_.attrs &= static_cast<std::uint8_t>(~2);
        } else if (p == 27) {
          pen_.attrs &= static_cast<std::uint8_t>(~4);
        } else if (p >= 30 && p <= 37) {
          pen_.fg = static_cast<std::int16_t>(p - 30);
        } else if (p == 39) {
          pen_.fg = -1;
        } else if (p >= 40 && p <= 47) {
          pen_.bg = static_cast<std::int16_t>(p - 40);
        } else if (p == 49) {
          pen_.bg = -1;
        } else if (p >= 90 && p <= 97) {
          // The bright colours follow the eight normal ones: 91 is stored as 9.
          pen_.fg = static_cast<std::int16_t>(p - 90 + 8);
        } else if (p >= 100 && p <= 107) {
          pen_.bg = static_cast<std::int16_t>(p - 100 + 8);
        } else if ((p == 38 || p == 48) && i + 2 < n.size() && n[i + 1] == 5) {
          (p == 38 ? pen_.fg : pen_.bg) = static_cast<std::int16_t>(n[i + 2]);
          // Skips the 5 and the colour index, which would otherwise be taken as attributes:
          // "38;5;1" would also turn on blink and bold.
          i += 2;
        }
      }
      break;
    default:
      break;  // scroll region, window reports, insert mode...: no cell changes
  }
}

void VtScreen::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    switch (state_) {
      case State::kText:
        if (utf8Left_ > 0 && (b & 0xC0) == 0x80) {
          // Each continuation byte adds six bits. E2 94 80 goes from 0x2 to 0x94 to 0x2500,
          // printed when the count reaches zero.
          utf8_ = (utf8_ << 6) | (b & 0x3F);
          if (--utf8Left_ == 0) Print(utf8_);
        } else if (b == 0x1b) {
          // An unfinished character is dropped without printing, and the new byte is handled
          // normally.
          utf8Left_ = 0;
          state_ = State::kEscape;
        } else if (b < 0x20 || b == 0x7f) {
          utf8Left_ = 0;
          Control(byte);
        } else if (b < 0x80) {
          utf8Left_ = 0;
          Print(b);
        } else if ((b & 0xE0) == 0xC0) {
          utf8_ = b & 0x1F;
          utf8Left_ = 1;
        } else if ((b & 0xF0) == 0xE0) {
          utf8_ = b & 0x0F;
          utf8Left_ = 2;
        } else if ((b & 0xF8) == 0xF0) {
          utf8_ = b & 0x07;
          utf8Left_ = 3;
        }
        break;
      case State::kEscape:
        if (b == '[') {
          params_.clear();
          private_ = false;
          state_ = State::kCsi;
        } else if (b == '(') {
          state_ = State::kCharset;
        } else if (b == ')' || b == '*' || b == '+' || b == '#' || b == ' ') {
          state_ = State::kOther;
        } else {
          state_ = State::kText;  // ESC 7, ESC 8, ESC =, ESC >...
        }
        break;
      case State::kCharset:
        // Sets the same flag as the shift controls 0x0e and 0x0f, so whichever came last decides.
        lineDrawing_ = b == '0';
        state_ = State::kText;
        break;
      case State::kOther:
        // Swallows the one byte after the introducer so that it is not printed as text.
        state_ = State::kText;
        break;
      case State::kCsi:
        if (b == '?' || b == '>' || b == '!') {
          private_ = true;
        } else if ((b >= '0' && b <= '9') || b == ';') {
          params_.push_back(byte);
        } else if (b >= 0x40 && b <= 0x7e) {
          // The final byte ends the sequence; bytes matching no branch are skipped and parsing
          // goes on.
          Csi(byte, params_, private_);
          state_ = State::kText;
        }
        break;
    }
  }
}

bool VtScreen::Contains(std::u32string_view text) const {
  for (const auto& row : cells_) {
    // Each row is searched alone, so a text that wraps onto the next row is not found.
    std::u32string line;
    for (const Cell& cell : row) line.push_back(cell.ch);
    if (line.find(text) != std::u32string::npos) return true;
  }
  return false;
}

void VtScreen::Compare(const VtScreen& before, long long& cells, long long& runs) const {
  cells = runs = 0;
  for (int r = 0; r < rows_; ++r) {
    // Runs end with the row. Changes in columns 3, 4, 5 and 9 count as four cells in two runs; a
    // change of colour or attributes alone counts too.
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

std::string VtScreen::RowText(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row]) AppendUtf8(text, cell.ch);
  return text;
}

}  // namespace tallimon::bench
