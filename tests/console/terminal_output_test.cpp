// TerminalOutput against a small ANSI terminal emulated here: whatever the
// pages, the terminal ends up showing each one cell for cell; an update
// sends only what changed, by the shortest move, and leaves attributes as
// they are. And the wrapping of the size notice.
#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tallimon {
namespace {

// The codes of an ANSI terminal, numbers in decimal, 1-based positions; its
// colour numbers are the palette's own.
TerminalCodes AnsiCodes(ColourMode colours) {
  TerminalCodes codes;
  codes.moveTo = [](int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; };
  codes.right = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  codes.column = [](int col) { return "\x1b[" + std::to_string(col + 1) + "G"; };
  codes.left1 = "\b";
  codes.normal = "\x1b[0m";
  codes.bold = "\x1b[1m";
  codes.blink = "\x1b[5m";
  codes.reverse = "\x1b[7m";
  codes.altOn = "\x0e";
  codes.altOff = "\x0f";
  codes.cursorOn = "\x1b[?25h";
  codes.cursorOff = "\x1b[?25l";
  for (int c = 0; c < 16; ++c) codes.foreground[c] = "\x1b[" + std::to_string(c < 8 ? 30 + c : 90 + c - 8) + "m";
  for (int c = 0; c < 8; ++c) codes.background[c] = "\x1b[" + std::to_string(40 + c) + "m";
  codes.colours = colours;
  for (int b = 0; b < 256; ++b) {
    if (b >= 32 && b < 127) codes.glyphs[b].bytes = std::string(1, static_cast<char>(b));
  }
  codes.glyphs[0xCD].bytes = "\xE2\x95\x90";  // a double line, three bytes in UTF-8
  codes.glyphs[0xC4].bytes = "q";             // a single line from the line-drawing set
  codes.glyphs[0xC4].alternate = true;
  return codes;
}

// What an ANSI terminal of the given size holds: the glyph, its colours
// and attributes per cell, and the cursor. Writing the last column leaves
// the cursor waiting to wrap; with autoWrapScrolls a write in the
// bottom-right corner scrolls the screen, as a terminal without xenl does.
struct Emulator {
  struct Shown {
    std::string glyph = "?";  // nothing known: matches no page
    int fg = -2, bg = -2;
    bool bold = false, blink = false, reverse = false, alternate = false;
    bool operator==(const Shown&) const = default;
  };
  int rows, cols;
  bool autoWrapScrolls;
  std::vector<std::vector<Shown>> cells;
  int row = 0, col = 0;
  bool pendingWrap = false;
  bool cursorVisible = true;
  Shown pen;  // the current attributes (glyph unused)

  Emulator(int r, int c, bool scrolls) : rows(r), cols(c), autoWrapScrolls(scrolls), cells(r, std::vector<Shown>(c)) {
    pen.fg = pen.bg = -1;
  }

  void Garble() {
    for (auto& line : cells) line.assign(static_cast<std::size_t>(cols), Shown{});
    row = rows - 1;
    col = 3;
    pen.bold = true;
    pen.fg = 5;
  }

  void Print(const std::string& glyph) {
    if (pendingWrap) {
      pendingWrap = false;
      col = 0;
      if (++row == rows) {
        cells.erase(cells.begin());
        cells.emplace_back(static_cast<std::size_t>(cols), Shown{});
        row = rows - 1;
      }
    }
    Shown cell = pen;
    cell.glyph = glyph;
    cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = cell;
    if (col == cols - 1) {
      if (autoWrapScrolls && row == rows - 1) {
        cells.erase(cells.begin());
        cells.emplace_back(static_cast<std::size_t>(cols), Shown{});
        col = 0;
      } else {
        pendingWrap = true;
      }
    } else {
      ++col;
    }
  }

  void Sgr(const std::vector<int>& params) {
    for (int p : params) {
      if (p == 0) {
        pen = Shown{};
        pen.fg = pen.bg = -1;
      } else if (p == 1) {
        pen.bold = true;
      } else if (p == 5) {
        pen.blink = true;
      } else if (p == 7) {
        pen.reverse = true;
      } else if (p >= 30 && p <= 37) {
        pen.fg = p - 30;
      } else if (p >= 90 && p <= 97) {
        pen.fg = p - 90 + 8;
      } else if (p >= 40 && p <= 47) {
        pen.bg = p - 40;
      } else {
        ADD_FAILURE() << "unexpected SGR " << p;
      }
    }
  }

  void Apply(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1b) {
        ASSERT_LT(i + 1, bytes.size());
        ASSERT_EQ(bytes[i + 1], '[') << "only CSI codes are sent";
        std::size_t j = i + 2;
        bool privateMode = j < bytes.size() && bytes[j] == '?';
        if (privateMode) ++j;
        std::vector<int> params{0};
        while (j < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
          if (bytes[j] == ';') {
            params.push_back(0);
          } else {
            params.back() = params.back() * 10 + (bytes[j] - '0');
          }
          ++j;
        }
        ASSERT_LT(j, bytes.size());
        const char final = bytes[j];
        i = j + 1;
        if (privateMode) {
          ASSERT_EQ(params, std::vector<int>{25});
          cursorVisible = final == 'h';
          continue;
        }
        pendingWrap = false;
        switch (final) {
          case 'H':
            ASSERT_EQ(params.size(), 2u);
            row = params[0] - 1;
            col = params[1] - 1;
            break;
          case 'G':
            col = params[0] - 1;
            break;
          case 'C':
            col = std::min(cols - 1, col + params[0]);
            break;
          case 'm':
            Sgr(params);
            break;
          default:
            FAIL() << "unexpected code " << final;
        }
        continue;
      }
      if (c == '\b') {
        pendingWrap = false;
        if (col > 0) --col;
        ++i;
      } else if (c == 0x0e || c == 0x0f) {
        pen.alternate = c == 0x0e;
        ++i;
      } else {
        std::size_t length = c < 0x80 ? 1 : c >= 0xE0 ? 3 : 2;
        Print(bytes.substr(i, length));
        i += length;
      }
    }
  }
};

// What a cell of the page should look like on the emulated terminal.
Emulator::Shown Expected(const TerminalCodes& codes, const Cell& cell) {
  Emulator::Shown shown;
  shown.glyph = codes.glyphs[cell.ch].bytes;
  shown.alternate = codes.glyphs[cell.ch].alternate;
  shown.blink = (cell.fg & 16) != 0;
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  switch (codes.colours) {
    case ColourMode::kSixteen:
      shown.fg = fg;
      shown.bg = bg;
      break;
    case ColourMode::kEight:
      shown.fg = fg & 7;
      shown.bg = bg;
      shown.bold = fg >= 8;
      break;
    case ColourMode::kNone:
      shown.fg = shown.bg = -1;
      shown.bold = fg >= 8;
      shown.reverse = bg != 0;
      break;
  }
  return shown;
}

void ExpectShows(const Emulator& terminal, const TerminalCodes& codes, const Page& page, const CursorState& cursor,
                 bool cornerSpared, const std::string& what) {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (cornerSpared && r == terminal.rows - 1 && c == terminal.cols - 1) continue;
      ASSERT_EQ(terminal.cells[r][c], Expected(codes, page[r][c])) << what << ": row " << r + 1 << " col " << c + 1;
    }
  }
  ASSERT_EQ(terminal.cursorVisible, cursor.visible) << what;
  if (cursor.visible) {
    ASSERT_EQ(terminal.row, cursor.row - 1) << what;
    ASSERT_EQ(terminal.col, cursor.col - 1) << what;
  }
}

Cell RandomCell(std::mt19937& random) {
  static const std::uint8_t kChars[] = {' ', ' ', ' ', 'a', 'B', '7', '.', 0xCD, 0xC4};
  Cell cell;
  cell.ch = kChars[random() % sizeof kChars];
  cell.fg = static_cast<std::uint8_t>(random() % 32);
  cell.bg = static_cast<std::uint8_t>(random() % 16);
  return cell;
}

// Pages that change as screens do: text runs, highlight moves, whole new
// screens, the last column and row included; now and then the terminal is
// cleared behind the writer's back and told so.
TEST(TerminalOutputTest, TheTerminalShowsEveryPage) {
  struct Case {
    ColourMode colours;
    int rows, cols;
    bool autoWrapScrolls;  // and so the corner is spared
  };
  const Case cases[] = {
      {ColourMode::kSixteen, 25, 80, false},
      {ColourMode::kEight, 25, 80, false},
      {ColourMode::kNone, 25, 80, false},
      {ColourMode::kSixteen, 25, 80, true},
      {ColourMode::kSixteen, 30, 100, false},
  };
  for (const Case& c : cases) {
    TerminalCodes codes = AnsiCodes(c.colours);
    codes.spareCorner = c.autoWrapScrolls;
    TerminalOutput output(codes);
    Emulator terminal(c.rows, c.cols, c.autoWrapScrolls);
    terminal.Garble();
    output.Forget(c.rows, c.cols);
    std::mt19937 random(7);
    Page page{};
    CursorState cursor;
    const bool spared = c.autoWrapScrolls && c.rows == kScreenRows && c.cols == kScreenCols;
    for (int step = 0; step < 400; ++step) {
      switch (random() % 6) {
        case 0: {  // a run of text in one look
          const int row = static_cast<int>(random() % kScreenRows);
          const int from = static_cast<int>(random() % kScreenCols);
          const int length = 1 + static_cast<int>(random() % 30);
          const Cell look = RandomCell(random);
          for (int k = from; k < std::min(kScreenCols, from + length); ++k) {
            page[row][k] = look;
            page[row][k].ch = RandomCell(random).ch;
          }
          break;
        }
        case 1:  // scattered cells, the last column and row among them
          for (int k = 0; k < 12; ++k) {
            const int row = random() % 3 == 0 ? kScreenRows - 1 : static_cast<int>(random() % kScreenRows);
            const int col = random() % 3 == 0 ? kScreenCols - 1 : static_cast<int>(random() % kScreenCols);
            page[row][col] = RandomCell(random);
          }
          break;
        case 2:  // a new screen
          for (auto& line : page) {
            for (auto& cell : line) cell = RandomCell(random);
          }
          break;
        case 3:  // nearly the same row, gaps of unchanged cells between changes
          for (int col = 0; col < kScreenCols; col += 1 + static_cast<int>(random() % 4)) {
            page[5][col].fg = static_cast<std::uint8_t>(random() % 32);
          }
          break;
        case 4:
          cursor.row = 1 + static_cast<int>(random() % kScreenRows);
          cursor.col = 1 + static_cast<int>(random() % kScreenCols);
          cursor.visible = random() % 2 == 0;
          break;
        case 5:
          if (random() % 4 == 0) {
            terminal.Garble();
            output.Forget(c.rows, c.cols);
          }
          break;
      }
      terminal.Apply(output.Update(page, cursor));
      ASSERT_NO_FATAL_FAILURE(ExpectShows(terminal, codes, page, cursor, spared, "step " + std::to_string(step)));
    }
  }
}

TEST(TerminalOutputTest, SendsOnlyWhatChanged) {
  const TerminalCodes codes = AnsiCodes(ColourMode::kSixteen);
  TerminalOutput output(codes);
  output.Forget(25, 80);
  Page page{};
  CursorState hidden;
  hidden.visible = false;
  Emulator terminal(25, 80, false);
  terminal.Apply(output.Update(page, hidden));
  EXPECT_EQ(output.Update(page, hidden), "") << "an unchanged page sends nothing";

  struct Case {
    const char* what;
    int row, col;  // 0-based
    const char* text;
    int fg, bg;
    CursorState cursor;
    const char* expected;
  };
  CursorState at6_21;
  at6_21.row = 6;
  at6_21.col = 21;
  CursorState at6_22 = at6_21;
  at6_22.col = 22;
  const Case cases[] = {
      // The page was drawn in 7 on 0 (Cell's default): no colour to send.
      {"one cell", 2, 4, "x", 7, 0, hidden, "\x1b[3;5Hx"},
      {"a highlight: colours set once, nothing reset after", 5, 14, "2. Menu", 15, 1, hidden,
       "\x1b[6;15H\x1b[97m\x1b[41m2. Menu"},
      {"the same row: the column alone", 5, 3, "ab", 15, 1, hidden, "\x1b[4Gab"},
      {"further right, then the cursor shown where it stands", 5, 19, "y", 15, 1, at6_21, "\x1b[14Cy\x1b[?25h"},
      {"typed at the cursor", 5, 20, "z", 15, 1, at6_22, "z"},
      {"rubbed out before the cursor", 5, 20, " ", 7, 0, at6_21, "\b\x1b[37m\x1b[40m \b"},
      {"a gap in the same look is written over", 5, 14, "3. N", 15, 1, at6_21, "\x1b[15G\x1b[97m\x1b[41m3. N\x1b[2C"},
      {"so is a short way from the cursor", 5, 21, "W", 7, 0, hidden, "\x1b[?25l\x1b[37m\x1b[40m W"},
  };
  for (const Case& c : cases) {
    for (int k = 0; c.text[k] != '\0'; ++k) {
      page[c.row][c.col + k] = Cell{static_cast<std::uint8_t>(c.text[k]), static_cast<std::uint8_t>(c.fg),
                                    static_cast<std::uint8_t>(c.bg)};
    }
    const std::string bytes = output.Update(page, c.cursor);
    EXPECT_EQ(bytes, c.expected) << c.what;
    terminal.Apply(bytes);
    ASSERT_NO_FATAL_FAILURE(ExpectShows(terminal, codes, page, c.cursor, false, c.what));
  }
}

TEST(WrapToWidthTest, BreaksAtBlanks) {
  const std::string notice = "Tallimon needs a window of at least 80x25. Please make it larger.";
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {notice, 80, {notice}},
      {notice, 66, {notice}},
      {notice, 30, {"Tallimon needs a window of at", "least 80x25. Please make it", "larger."}},
      {notice, 8, {"Tallimon", "needs a", "window", "of at", "least", "80x25.", "Please", "make it", "larger."}},
      {notice, 5, {"Talli", "mon", "needs", "a", "windo", "w of", "at", "least", "80x25", ".", "Pleas", "e", "make", "it",
                   "large", "r."}},
      {"  two   blanks  ", 20, {"two blanks"}},
      {"ab", 1, {"a", "b"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapToWidth(c.text, c.width), c.lines) << c.width;
}

}  // namespace
}  // namespace tallimon
