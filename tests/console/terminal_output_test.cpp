// TerminalOutput against an emulated ANSI terminal: whatever the pages,
// the terminal ends up showing each one cell for cell; an update sends
// only what changed, by the shortest move, and leaves attributes as they
// are. And the wrapping of the size notice.
#include "console/terminal_output.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/vt_screen.h"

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
  codes.normal = "\x1b[0m\x0f";  // as sgr0 does, it leaves the line-drawing set too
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

// An ANSI terminal of the given size, its G1 set the line-drawing one, so
// that SO and SI switch to it and back.
vt::VtScreen AnsiTerminal(int rows, int cols, bool scrollsAtCorner) {
  vt::VtScreen terminal(rows, cols);
  terminal.ScrollAtCorner(scrollsAtCorner);
  terminal.Feed("\x1b)0");
  return terminal;
}

// Makes what the terminal shows unknown to the writer: every cell a glyph
// no page has (but the corner, where writing would scroll), the cursor
// elsewhere and the attributes changed.
void Garble(vt::VtScreen& terminal, bool scrollsAtCorner) {
  std::string bytes = "\x1b[1;35m";
  for (int r = 1; r <= terminal.Rows(); ++r) {
    bytes += "\x1b[" + std::to_string(r) + ";1H";
    const int width = r == terminal.Rows() && scrollsAtCorner ? terminal.Cols() - 1 : terminal.Cols();
    for (int c = 0; c < width; ++c) bytes += "\xEF\xBF\xBD";  // U+FFFD
  }
  terminal.Feed(bytes + "\x1b[" + std::to_string(terminal.Rows()) + ";4H");
}

// What a cell of the page should look like on the emulated terminal.
vt::VtScreen::Cell Expected(const TerminalCodes& codes, const Cell& cell) {
  vt::VtScreen::Cell shown;
  const std::string& glyph = codes.glyphs[cell.ch].bytes;
  const auto lead = static_cast<unsigned char>(glyph.at(0));
  shown.ch = lead;
  if (lead >= 0x80) {  // two or three bytes of UTF-8
    shown.ch = lead & (glyph.size() == 2 ? 0x1F : 0x0F);
    for (std::size_t k = 1; k < glyph.size(); ++k) shown.ch = (shown.ch << 6) | (glyph[k] & 0x3F);
  }
  std::uint8_t attrs = 0;
  if (codes.glyphs[cell.ch].alternate) attrs |= vt::VtScreen::kLineDrawing;
  if ((cell.fg & 16) != 0) attrs |= vt::VtScreen::kBlink;
  const int fg = cell.fg & 15;
  const int bg = cell.bg & 7;
  switch (codes.colours) {
    case ColourMode::kSixteen:
      shown.fg = static_cast<std::int16_t>(fg);
      shown.bg = static_cast<std::int16_t>(bg);
      break;
    case ColourMode::kEight:
      shown.fg = static_cast<std::int16_t>(fg & 7);
      shown.bg = static_cast<std::int16_t>(bg);
      if (fg >= 8) attrs |= vt::VtScreen::kBold;
      break;
    case ColourMode::kNone:
      if (fg >= 8) attrs |= vt::VtScreen::kBold;
      if (bg != 0) attrs |= vt::VtScreen::kReverse;
      break;
  }
  shown.attrs = attrs;
  return shown;
}

void ExpectShows(const vt::VtScreen& terminal, const TerminalCodes& codes, const Page& page, const CursorState& cursor,
                 bool cornerSpared, const std::string& what) {
  ASSERT_EQ(terminal.Unknown(), 0) << what << ": codes the terminal does not know";
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      if (cornerSpared && r == terminal.Rows() - 1 && c == terminal.Cols() - 1) continue;
      ASSERT_EQ(terminal.CellAt(r + 1, c + 1), Expected(codes, page[r][c])) << what << ": row " << r + 1 << " col " << c + 1;
    }
  }
  ASSERT_EQ(terminal.CursorVisible(), cursor.visible) << what;
  if (cursor.visible) {
    ASSERT_EQ(terminal.CursorRow(), cursor.row) << what;
    ASSERT_EQ(terminal.CursorCol(), cursor.col) << what;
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
    vt::VtScreen terminal = AnsiTerminal(c.rows, c.cols, c.autoWrapScrolls);
    Garble(terminal, c.autoWrapScrolls);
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
            Garble(terminal, c.autoWrapScrolls);
            output.Forget(c.rows, c.cols);
          }
          break;
      }
      terminal.Feed(output.Update(page, cursor));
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
  vt::VtScreen terminal = AnsiTerminal(25, 80, false);
  terminal.Feed(output.Update(page, hidden));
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
    terminal.Feed(bytes);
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
