// Test stand-ins for the devices: a terminal fed from a queue of keys, a
// printer that keeps its lines, a clock with a fixed date, and a fixture
// that builds a Program over a temporary books folder.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/terminal.h"
#include "console/text_screen.h"
#include "books/devices.h"
#include "shell/program.h"

namespace tallimon::testing {

// Thrown when the program waits for a key the script does not hold: the
// test fails at once instead of hanging. Not a std::exception, so that the
// program's own trap for unexpected failures lets it through.
struct ScriptExhausted {
  const char* what() const noexcept { return "the program waited for a key the script does not hold"; }
};

class ScriptedTerminal : public Terminal {
 public:
  std::string PollKey(int timeoutMs) override;
  void Present(const Page& page, const CursorState& cursor) override;
  void Beep() override { ++beeps; }

  // Queues keys: each string is one key (see tallimon::keys).
  void Keys(std::initializer_list<std::string> list);
  // Queues every character of the text as one plain key each.
  void Type(const std::string& text);
  bool Empty() const { return queue.empty(); }

  std::deque<std::string> queue;
  // Called each time the program waits for a key (before the key is
  // taken), so a test can look at the screen as the user sees it then.
  std::function<void()> onKeyWait;
  int beeps = 0;
  int presents = 0;
  Page lastShown{};
  CursorState lastCursor{};
  // How many times a timed wait (a pause) found no key.
  int pauses = 0;
};

class MemoryPrinter : public Printer {
 public:
  void PrintLine(std::string_view text) override;
  void EndReport() override { ++reportsEnded; }

  std::vector<std::string> lines;
  // When set, the line with this 1-based number (counted over the whole
  // run) fails with failCode instead of being printed.
  int failAtLine = 0;
  int failCode = 27;
  int attempted = 0;
  int reportsEnded = 0;
  // Everything printed as the file would hold it: lines joined with CR LF.
  std::string Text() const;
};

class FixedClock : public Clock {
 public:
  std::string DateText() override { return date; }
  std::string date = "12-22-2026";
};

// A temporary folder removed when the test ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Reads a whole file as bytes.
std::string ReadBytes(const std::filesystem::path& file);
// Writes bytes to a file.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);
// Splits a file's bytes at CR LF (the last, empty piece after the final
// CR LF is dropped).
std::vector<std::string> SplitCrLf(const std::string& bytes);

// A Program over a fresh temporary folder, with a scripted terminal, a
// memory printer and a fixed clock.
struct TestProgram {
  TestProgram();
  // Copies the starter books (data/starter) into the folder.
  void CopyStarterBooks();
  // Copies the demo books (data/demo) into the folder.
  void CopyDemoBooks();

  TempDir dir;
  ScriptedTerminal terminal;
  MemoryPrinter printer;
  FixedClock clock;
  Program program;
  LedgerState& state;
  TextScreen& screen;
};

}  // namespace tallimon::testing
