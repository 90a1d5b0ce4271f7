// CountingTerminal: the bytes, cells and runs of every presented page.
#include "counting_terminal.h"

#include "text/cp437.h"

namespace tallimon::bench {

// Feeds scripted keys to the screens and totals what their pages would send to an xterm. Script
// must set the keys first; PollKey hands them out and starts measuring once the opening is used
// up, and Present counts only from then on.
TerminalCodes XtermCodes() {
  TerminalCodes codes;
  codes.moveTo = [](int row, int col) { return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H"; };
  codes.right = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  codes.column = [](int col) { return "\x1b[" + std::to_string(col + 1) + "G"; };
  codes.left1 = "\b";
  codes.normal = "\x1b(B\x1b[m";
  codes.bold = "\x1b[1m";
  codes.blink = "\x1b[5m";
  codes.reverse = "\x1b[7m";
  codes.altOn = "\x1b(0";
  codes.altOff = "\x1b(B";
  codes.cursorOn = "\x1b[?12l\x1b[?25h";
  codes.cursorOff = "\x1b[?25l";
  // Palette order (CGA) to ANSI colour numbers.
  static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int c = 0; c < 16; ++c) {
    // Colour 1 gives 30 + 4 = 34, and its bright form, colour 9, gives 90 + 4 = 94.
    codes.foreground[c] = "\x1b[" + std::to_string(c < 8 ? 30 + kAnsi[c] : 90 + kAnsi[c - 8]) + "m";
  }
  for (int c = 0; c < 8; ++c) codes.background[c] = "\x1b[" + std::to_string(40 + kAnsi[c]) + "m";
  codes.colours = ColourMode::kSixteen;
  for (int b = 0; b < 256; ++b) codes.glyphs[b].bytes = Utf8Bytes(Cp437ToUnicode(static_cast<unsigned char>(b)));
  return codes;
}

CountingTerminal::CountingTerminal() : output_(XtermCodes()) { output_.Forget(kScreenRows, kScreenCols); }

void CountingTerminal::Script(std::vector<std::string> opening, std::vector<std::string> cycle,
                              benchmark::State* state) {
  opening_ = std::move(opening);
  cycle_ = std::move(cycle);
  next_ = 0;
  state_ = state;
  measuring_ = false;
}

std::string CountingTerminal::PollKey(int timeoutMs) {
  // A pause ends at once, as if its time had passed.
  if (timeoutMs >= 0 && !measuring_ && next_ >= opening_.size()) return "";
  // Opening keys also answer timed waits.
  if (!measuring_ && next_ < opening_.size()) return opening_[next_++];
  if (timeoutMs >= 0) return "";
  if (!measuring_) {
    measuring_ = true;
    next_ = 0;
  } else {
    // A key counts when the next wait begins, after its pages were presented; the first measured
    // wait has no key behind it.
    ++keys;
  }
  if (state_ == nullptr || !state_->KeepRunning()) throw BenchmarkDone{};
  return cycle_[next_++ % cycle_.size()];
}

void CountingTerminal::Present(const Page& page, const CursorState& cursor) {
  // Runs during the opening too, so output_ has already taken those pages when measuring starts.
  const std::string sent = output_.Update(page, cursor);
  if (measuring_) {
    bytes += static_cast<std::int64_t>(sent.size());
    for (int r = 0; r < kScreenRows; ++r) {
      bool inRun = false;
      for (int c = 0; c < kScreenCols; ++c) {
        const bool changed = !(page[r][c] == shown_[r][c]);
        if (changed) {
          ++cells;
          if (!inRun) ++runs;
        }
        // Changes in columns 3, 4 and 7 make three cells but two runs; a run never carries over to
        // the next row.
        inRun = changed;
      }
    }
  }
  shown_ = page;
}

}  // namespace tallimon::bench
