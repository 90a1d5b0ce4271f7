// TerminalOutput: the difference between two pages as terminal codes.
#include "console/terminal_output.h"

#include <cstring>
#include <type_traits>
#include <utility>

namespace tallimon {
namespace {

// A gap of unchanged cells is written over rather than jumped when that is
// no longer than the jump; gaps wider than this are always jumped.
constexpr int kLongestGap = 8;

// Roughly what a colour change costs, to weigh writing over a gap.
constexpr std::size_t kColourCost = 5;

}  // namespace

TerminalOutput::TerminalOutput(TerminalCodes codes) : codes_(std::move(codes)) {}

void TerminalOutput::Forget(int rows, int cols) {
  valid_ = false;
  row_ = col_ = -1;
  lookKnown_ = false;
  lookCell_ = -1;
  cursorShown_ = -1;
  rows_ = rows;
  cols_ = cols;
}

TerminalOutput::Look TerminalOutput::LookOf(const Cell& cell) const {
  Look look;
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  look.blink = (cell.fg & 16) != 0;
  look.alternate = codes_.glyphs[cell.ch].alternate;
  switch (codes_.colours) {
    case ColourMode::kSixteen:
      look.fg = fg;
      look.bg = bg;
      break;
    case ColourMode::kEight:
      look.fg = fg & 7;
      look.bg = bg;
      look.bold = fg >= 8;
      break;
    case ColourMode::kNone:
      look.bold = fg >= 8;
      look.reverse = bg != 0;
      break;
  }
  return look;
}

std::string TerminalOutput::LookCodes(const Look& from, const Look& to, bool known) const {
  std::string out;
  Look now = from;
  // An attribute can only be switched off by switching all off.
  if (!known || (now.bold && !to.bold) || (now.blink && !to.blink) || (now.reverse && !to.reverse)) {
    out += codes_.normal;
    now = Look{};
  }
  if (to.bold && !now.bold) out += codes_.bold;
  if (to.blink && !now.blink) out += codes_.blink;
  if (to.reverse && !now.reverse) out += codes_.reverse;
  if (to.alternate != now.alternate) out += to.alternate ? codes_.altOn : codes_.altOff;
  if (to.fg >= 0 && to.fg != now.fg) out += codes_.foreground[static_cast<std::size_t>(to.fg)];
  if (to.bg >= 0 && to.bg != now.bg) out += codes_.background[static_cast<std::size_t>(to.bg)];
  return out;
}

void TerminalOutput::SetLook(std::string& out, const Look& look) {
  if (lookKnown_ && look == look_) return;
  out += LookCodes(look_, look, lookKnown_);
  look_ = look;
  lookKnown_ = true;
}

std::string TerminalOutput::MoveCodes(int row, int col) const {
  std::string best = codes_.moveTo(row, col);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (row_ == row && col_ >= 0) {
    if (col > col_ && codes_.right) consider(codes_.right(col - col_));
    if (col < col_ && col_ - col <= 4 && !codes_.left1.empty()) {
      std::string back;
      for (int i = col; i < col_; ++i) back += codes_.left1;
      consider(std::move(back));
    }
    if (codes_.column) consider(codes_.column(col));
  }
  return best;
}

void TerminalOutput::MoveTo(std::string& out, int row, int col) {
  if (row == row_ && col == col_) return;
  if (codes_.moveNeedsNormal && lookKnown_ && !(look_ == Look{})) {
    out += codes_.normal;
    look_ = Look{};
    lookCell_ = -1;
  }
  out += MoveCodes(row, col);
  row_ = row;
  col_ = col;
}

// True when writing the unchanged cells from..to-1 again (the cursor stands
// at from) costs no more than jumping over them to the changed cell at to;
// either way the colours then have to be those of that cell.
bool TerminalOutput::WriteThrough(const std::array<Cell, kScreenCols>& cells, int row, int from, int to) const {
  if (to - from > kLongestGap) return false;
  const Look target = LookOf(cells[static_cast<std::size_t>(to)]);
  std::size_t through = 0;
  Look look = look_;
  for (int c = from; c <= to; ++c) {
    if (Spared(row, c)) return false;
    const Look want = c == to ? target : LookOf(cells[static_cast<std::size_t>(c)]);
    if (!(want == look)) {
      through += kColourCost;
      look = want;
    }
    if (c < to) through += codes_.glyphs[cells[static_cast<std::size_t>(c)].ch].bytes.size();
  }
  const std::size_t jump = MoveCodes(row, to).size() + (target == look_ ? 0 : kColourCost);
  return through <= jump;
}

bool TerminalOutput::Spared(int row, int col) const {
  return codes_.spareCorner && row == rows_ - 1 && col == cols_ - 1;
}

void TerminalOutput::Put(std::string& out, int row, int col, const Cell& cell) {
  if (row != row_ || col != col_) MoveTo(out, row, col);
  // Everything LookOf reads of a cell: a cell that shares it with the one
  // the look was last set for is written as it stands. Most cells of a
  // change are such, and the look itself costs far more to work out.
  const Glyph& glyph = codes_.glyphs[cell.ch];
  const int key = (cell.fg & 31) | (cell.bg & 7) << 5 | (glyph.alternate ? 256 : 0);
  if (key != lookCell_ || !lookKnown_) {
    SetLook(out, LookOf(cell));
    lookCell_ = key;
  }
  out += glyph.bytes;
  // In the terminal's last column the cursor waits to wrap, or wraps: from
  // there on only an absolute move is sure.
  if (col + 1 >= cols_) {
    row_ = col_ = -1;
  } else {
    col_ = col + 1;
  }
}

namespace {

// A row's cells as bytes: a cell is its three bytes and nothing between
// them, so one memcmp tells an unchanged row (the cell-by-cell operator==
// is several times the cost, on every row of every key).
static_assert(sizeof(Cell) == 3 && std::has_unique_object_representations_v<Cell>);
bool SameRow(const std::array<Cell, kScreenCols>& a, const std::array<Cell, kScreenCols>& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

}  // namespace

std::string TerminalOutput::Update(const Page& page, const CursorState& cursor) {
  std::string out;
  const int wantShown = cursor.visible ? 1 : 0;
  if (wantShown == 0 && cursorShown_ != 0) {
    out += codes_.cursorOff;
    cursorShown_ = 0;
  }
  for (int r = 0; r < kScreenRows; ++r) {
    const auto& want = page[static_cast<std::size_t>(r)];
    auto& have = shown_[static_cast<std::size_t>(r)];
    if (valid_ && SameRow(want, have)) continue;
    int c = 0;
    while (c < kScreenCols) {
      auto same = [&](int k) { return valid_ && want[static_cast<std::size_t>(k)] == have[static_cast<std::size_t>(k)]; };
      if (same(c) || Spared(r, c)) {
        have[static_cast<std::size_t>(c)] = want[static_cast<std::size_t>(c)];
        ++c;
        continue;
      }
      // A run of changed cells, carried over short gaps where that is
      // cheaper than a move; reached the same way from a cursor that stands
      // a little to the left on the same row.
      if (row_ == r && col_ >= 0 && col_ < c && WriteThrough(want, r, col_, c)) {
        for (int k = col_; k < c; ++k) Put(out, r, k, want[static_cast<std::size_t>(k)]);
      }
      for (;;) {
        Put(out, r, c, want[static_cast<std::size_t>(c)]);
        have[static_cast<std::size_t>(c)] = want[static_cast<std::size_t>(c)];
        ++c;
        if (c >= kScreenCols || !same(c)) {
          if (c >= kScreenCols || Spared(r, c)) break;
          continue;
        }
        int next = c;
        while (next < kScreenCols && same(next)) ++next;
        if (next >= kScreenCols || row_ != r || !WriteThrough(want, r, c, next)) break;
        while (c < next) {
          Put(out, r, c, want[static_cast<std::size_t>(c)]);
          ++c;
        }
      }
    }
  }
  valid_ = true;
  if (wantShown == 1) {
    MoveTo(out, cursor.row - 1, cursor.col - 1);
    if (cursorShown_ != 1) {
      out += codes_.cursorOn;
      cursorShown_ = 1;
    }
  }
  return out;
}

std::string TerminalOutput::Leave() {
  std::string out;
  if (!lookKnown_ || !(look_ == Look{})) out += codes_.normal;
  look_ = Look{};
  lookKnown_ = true;
  lookCell_ = -1;
  return out;
}

std::vector<std::string> WrapToWidth(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width < 1) width = 1;
  const std::size_t w = static_cast<std::size_t>(width);
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(at, end - at);
    at = end;
    if (word.empty()) break;
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > w) {
      if (!line.empty()) {
        lines.push_back(line);
        line.clear();
      }
      lines.emplace_back(word.substr(0, w));
      word.remove_prefix(w);
    }
    if (word.empty()) continue;
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace tallimon
