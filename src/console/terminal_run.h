// The running terminal's state and the pieces NcursesTerminal is made of,
// shared by its three files: ncurses_terminal.cpp (the set-up, the page and
// the size notice, restoring), terminal_terminfo.cpp (the terminal's entry,
// codes, glyphs and key sequences from terminfo) and terminal_input.cpp
// (the keys read and decoded, the signals). Signal handlers and the
// terminate handler need to reach the state, so it lives at namespace
// scope; at most one terminal exists at a time. Only the tallimon_terminal
// target includes it.
#pragma once

#include <termios.h>

#include <atomic>
#include <csignal>
#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "console/terminal_keys.h"
#include "console/terminal_output.h"

namespace tallimon::terminal_run {

struct RunState {
  bool utf8 = false;
  ColourMode colours = ColourMode::kNone;
  const char* setShape = nullptr;  // terminfo Ss, or null
  // How each byte is shown: 256 once BuildGlyphs has run, none before, so
  // that a run that never opens the screen does not build them at start.
  std::vector<Glyph> glyphs;
  bool shows[256] = {};            // the glyph is the byte's own character, not a stand-in
  bool noticePair = false;         // the size notice has a colour pair of its own
  termios saved{};
  bool haveSaved = false;
  termios running{};  // the program's own modes: raw, no echo, CR kept
  int rows = kScreenRows;  // the terminal's size
  int cols = kScreenCols;
  // Bytes that put the terminal in the program's modes (alternate screen,
  // keypad codes, ...), sent at the start and again after a stop.
  char enter[256] = {};
  std::size_t enterLength = 0;
  char restore[256] = {};  // bytes that undo our terminal modes, for signals
  std::size_t restoreLength = 0;
  std::terminate_handler previousTerminate = nullptr;
  bool exitHooked = false;
  int wake[2] = {-1, -1};      // the signals' pipe: read end, write end
  KeyDecoder keys;             // the terminal's key sequences
  std::string typed;           // bytes read and not yet made into keys
  int escDelayMs = 25;
};

extern RunState tty;
extern std::atomic<bool> active;

// Set by the signal handlers, looked at by the key wait.
extern volatile std::sig_atomic_t stopSignal;     // SIGTERM, SIGHUP, SIGINT, SIGQUIT
extern volatile std::sig_atomic_t resumed;        // SIGCONT
extern volatile std::sig_atomic_t resizedSignal;  // SIGWINCH
extern volatile std::sig_atomic_t reenteredSignal;  // the modes were taken back after SIGTSTP

// terminal_terminfo.cpp
// Loads the entry of $TERM for standard output; false when there is none.
bool LoadTerminfo();
const char* Cap(const char* name);
int Number(const char* name);  // -1 absent, -2 not a number
bool Flag(const char* name);
// A capability with its parameters filled in, unpadded; "" when absent.
std::string WithParams(const char* cap, int a, int b = 0);
std::string Unpadded(const char* cap);
void AddRestore(const char* cap);  // to the bytes a signal restores with
void AddEnter(const char* cap);    // to the bytes that enter the modes
const char* ShapeReset();
std::string TermName();
void BuildGlyphs();
void LoadKeys();
TerminalCodes LoadCodes();

// terminal_input.cpp
bool WriteAll(const char* bytes, std::size_t length, int limitMs = -1);
bool WriteAll(const std::string& bytes);
// The exit, terminate and signal handlers.
void InstallHandlers();
// The terminal into the program's modes, or back to the user's: a
// signal handler's work too, so raw bytes and tcsetattr only.
void EnterModes();
void LeaveModes();
void DrainWake();

}  // namespace tallimon::terminal_run
