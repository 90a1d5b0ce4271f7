// The running terminal's state and the pieces NcursesTerminal is made of,
// shared by its three files: ncurses_terminal.cpp (curses: the set-up, the
// page and the size notice, restoring), terminal_terminfo.cpp (the
// terminal's codes, glyphs and key sequences from terminfo) and
// terminal_input.cpp (the keys read and decoded, the signals). Signal
// handlers and the terminate handler need to reach the state, so it lives
// at namespace scope; at most one terminal exists at a time. Knows no
// curses; only the tallimon_terminal target includes it.
#pragma once

#include <termios.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <exception>
#include <string>

#include "console/terminal_keys.h"
#include "console/terminal_output.h"

namespace tallimon::terminal_run {

struct RunState {
  bool utf8 = false;
  ColourMode colours = ColourMode::kNone;
  const char* setShape = nullptr;  // terminfo Ss, or null
  Glyph glyphs[256];               // how each byte is shown
  bool shows[256] = {};            // the glyph is the byte's own character, not a stand-in
  bool noticePair = false;         // the size notice has a colour pair of its own
  termios saved{};
  bool haveSaved = false;
  char restore[256] = {};  // bytes that undo our terminal modes, for signals
  std::size_t restoreLength = 0;
  std::terminate_handler previousTerminate = nullptr;
  bool exitHooked = false;
  int wake[2] = {-1, -1};      // the signals' pipe: read end, write end
  KeyDecoder keys;             // the terminal's key sequences
  std::string typed;           // bytes read and not yet made into keys
  int escDelayMs = 25;
  struct sigaction winch {};  // curses' own resize handler, called first
};

extern RunState tty;
extern std::atomic<bool> active;

// Set by the signal handlers, looked at by the key wait.
extern volatile std::sig_atomic_t stopSignal;     // SIGTERM, SIGHUP, SIGINT, SIGQUIT
extern volatile std::sig_atomic_t resumed;        // SIGCONT
extern volatile std::sig_atomic_t resizedSignal;  // SIGWINCH

// terminal_terminfo.cpp
const char* Cap(const char* name);
std::string Unpadded(const char* cap);
void AddRestore(const char* cap);
const char* ShapeReset();
std::string TermName();
void BuildGlyphs();
void LoadKeys();
TerminalCodes LoadCodes();

// terminal_input.cpp
bool WriteAll(const char* bytes, std::size_t length, int limitMs = -1);
bool WriteAll(const std::string& bytes);
// The exit, terminate and signal handlers, once curses has set its own.
void InstallHandlers();
void DrainWake();

}  // namespace tallimon::terminal_run
