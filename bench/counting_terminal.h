// A terminal for the in-process key benchmarks: it runs each presented page
// through the real TerminalOutput with the codes of an xterm and counts what
// that would send (bytes), the cells that changed and the runs they form;
// keys come from a fixed opening and then a cycle repeated for as long as
// the benchmark runs. The screen code above it is the program's own.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "console/terminal_output.h"

namespace tallimon::bench {

// Thrown from the key wait when the benchmark has run its iterations, to
// leave the screens; not a std::exception, so no menu's trap takes it.
struct BenchmarkDone {};

// The codes xterm-256color's terminfo entry gives (cup, cuf, hpa, cub1,
// sgr0, setaf/setab for 16 colours), so that the figures match the real
// program in an xterm.
TerminalCodes XtermCodes();

class CountingTerminal : public Terminal {
 public:
  CountingTerminal();

  // Keys read before the measured part (the way to the screen measured),
  // then the keys repeated while it is measured. Each wait for a key in the
  // measured part is one benchmark iteration: from one key to the next.
  void Script(std::vector<std::string> opening, std::vector<std::string> cycle, benchmark::State* state);

  std::string PollKey(int timeoutMs) override;
  void Present(const Page& page, const CursorState& cursor) override;
  void Beep() override {}

  // Totals over the measured keys.
  std::int64_t keys = 0;
  std::int64_t bytes = 0;
  std::int64_t cells = 0;
  std::int64_t runs = 0;

 private:
  TerminalOutput output_;
  Page shown_{};
  bool measuring_ = false;
  std::vector<std::string> opening_;
  std::vector<std::string> cycle_;
  std::size_t next_ = 0;
  benchmark::State* state_ = nullptr;
};

}  // namespace tallimon::bench
