// A stop signal (or a closed window) while a printed report runs: the page
// is ended as the Esc abort ends it, then the books are saved as on any
// other stop.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::FixedClock;
using testing::ScriptedTerminal;
using testing::TempDir;

// A terminal whose stop flag is found at the first step boundary (a look
// for keys without waiting) once the printer holds stopAfter lines, as the
// real terminal finds a SIGTERM that came while the report printed. As it
// stops it calls onStop.
class StoppingTerminal : public ScriptedTerminal {
 public:
  explicit StoppingTerminal(const std::vector<std::string>& log) : log_(log) {}
  std::string PollKey(int timeoutMs) override {
    if (timeoutMs == 0 && stopAfter > 0 && Printed() >= stopAfter) Stop(SIGTERM);
    if (timeoutMs < 0 && queue.empty()) Stop(SIGHUP);
    return ScriptedTerminal::PollKey(timeoutMs);
  }
  int stopAfter = 0;
  std::function<void()> onStop;

 private:
  int Printed() const {
    int lines = 0;
    for (const std::string& entry : log_) lines += entry.rfind("line:", 0) == 0;
    return lines;
  }
  [[noreturn]] void Stop(int signal) {
    onStop();
    throw TerminalClosed{signal};
  }
  const std::vector<std::string>& log_;
};

// The printer's lines, the ends of its reports and the saves, in order.
class LoggingPrinter : public Printer {
 public:
  explicit LoggingPrinter(std::vector<std::string>& log) : log_(log) {}
  void PrintLine(std::string_view text) override { log_.push_back("line:" + std::string(text)); }
  void EndReport() override {
    if (log_.empty() || log_.back() != "end") log_.push_back("end");
  }

 private:
  std::vector<std::string>& log_;
};

TEST(StopDuringReport, ThePageIsEndedThenTheBooksSaved) {
  struct Case {
    const char* name;
    const char* keys;  // from the main menu, with the demo books
    int stopAfter;     // 0: no stop while printing; the window closes at the next key wait
    bool printing;     // a report was cut short
  };
  const Case cases[] = {
      {"P/E month/YTD, page 1", "1jan\r62", 5, true},
      {"P/E month/YTD, page 2", "1jan\r62", 60, true},
      {"P/L summary", "1jan\r67", 12, true},
      {"printed search", "1jan\r601" "27\rjan\rdec\r", 3, true},
      {"no report running", "1jan\r", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::copy(std::filesystem::path(TALLIMON_SOURCE_DIR) / "data/demo", dir.Path());
    std::vector<std::string> log;
    StoppingTerminal terminal(log);
    LoggingPrinter printer(log);
    FixedClock clock;
    Program program(terminal, printer, clock, dir.Path());
    // JAN is in memory when the stop comes: its file is taken away then, so
    // that it is there afterwards only if the stop saved it.
    terminal.onStop = [&] { std::filesystem::remove(dir.Path() / "JAN.TMD"); };
    terminal.stopAfter = c.stopAfter;
    terminal.Type(c.keys);

    EXPECT_EQ(RunTallimon(program), 128 + (c.printing ? SIGTERM : SIGHUP));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "JAN.TMD"));
    if (c.printing) {
      // Cut short: the lines printed so far, a form feed, the report let go.
      ASSERT_GE(log.size(), 3u);
      EXPECT_EQ(log[log.size() - 2], "line:\f");
      EXPECT_EQ(log[log.size() - 1], "end");
      EXPECT_NE(log[log.size() - 3], "line:\f");  // not a report that had ended already
      int lines = 0;
      for (const std::string& entry : log) lines += entry.rfind("line:", 0) == 0;
      EXPECT_EQ(lines, c.stopAfter + 1);
    } else {
      EXPECT_TRUE(log.empty());
    }
  }
}

}  // namespace
}  // namespace tallimon
