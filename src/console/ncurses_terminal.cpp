// NcursesTerminal: the one place that talks to curses. Cells are drawn into
// stdscr and ncurses sends only what changed. Keys are read with a timeout
// inside curses, so an idle program sleeps in the kernel.
#include "console/ncurses_terminal.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <langinfo.h>
#include <stdexcept>

#include "console/cp437.h"

namespace tallimon {
namespace {

// CGA colour order to curses colour numbers.
constexpr short kCgaToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

enum class ColourMode { kNone, kEight, kSixteen };

// The run's curses state. Signal handlers and the terminate handler need to
// reach it, so it lives at file scope; at most one terminal exists at a time.
struct CursesState {
  SCREEN* screen = nullptr;
  bool utf8 = false;
  ColourMode colours = ColourMode::kNone;
  const char* setShape = nullptr;  // terminfo Ss, or null
  chtype narrow[256] = {};         // per byte, for a non-UTF-8 locale
  wchar_t wide[256] = {};          // per byte, for a UTF-8 locale
  termios saved{};
  bool haveSaved = false;
  char restore[256] = {};  // bytes that undo our terminal modes, for signals
  std::size_t restoreLength = 0;
  std::terminate_handler previousTerminate = nullptr;
  bool exitHooked = false;
};

CursesState tty;
std::atomic<bool> active{false};

// Appends a terminfo string to the signal-time restore bytes, without the
// $<n> padding marks.
void AddRestore(const char* cap) {
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    if (tty.restoreLength + 1 < sizeof(tty.restore)) tty.restore[tty.restoreLength++] = *p;
  }
}

const char* Cap(const char* name) {
  char* value = tigetstr(const_cast<char*>(name));
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

// The bytes that put the terminal's own cursor shape back (terminfo Se, or
// Ss with shape 0). Only where Ss is known.
const char* ShapeReset() {
  const char* reset = Cap("Se");
  return reset != nullptr ? reset : tiparm(tty.setShape, 0);
}

std::string TermName() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "(unset)";
}

void WriteAll(const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: raw bytes and tcsetattr only.
void RestoreFromSignal() {
  if (active.exchange(false)) {
    WriteAll(tty.restore, tty.restoreLength);
    if (tty.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.saved);
  }
}

// SIGTERM, SIGHUP, SIGINT, SIGQUIT: the program is asked to end. The key
// wait notices the flag and throws TerminalClosed, so the books are saved
// before the program ends, as quitting would save them.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int sig) { stopSignal = sig; }

// How long one wait for a key lasts at most before the stop flag is looked
// at again.
constexpr int kStopCheckMs = 500;

// The keyboard is gone: the terminal hung up or the descriptor is dead.
bool InputGone() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) < 0 || (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// A crash: put the terminal back, then let the signal do what it does
// (core dump included).
void OnCrashSignal(int sig) {
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnTerminate() {
  RestoreTerminalNow();
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tallimon: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "tallimon: unexpected failure\n");
    }
  }
  std::abort();
}

void OnExit() { RestoreTerminalNow(); }

// The key an application-mode keypad sends as ESC O and this final byte:
// Enter, the digits, the point and the four operators, as the same keys
// give with the keypad in numeric mode. Other SS3 keys are not ours.
std::string KeypadKey(unsigned last) {
  if (last >= 'p' && last <= 'y') return std::string(1, static_cast<char>('0' + (last - 'p')));
  switch (last) {
    case 'M': return "\r";
    case 'n': return ".";
    case 'm': return "-";
    case 'k': return "+";
    case 'j': return "*";
    case 'o': return "/";
    default: return "";
  }
}

void BuildGlyphs() {
  for (int b = 0; b < 256; ++b) {
    char fallback = Cp437Lookalike(static_cast<unsigned char>(b));
    wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<unsigned char>(b)));
    // A glyph this locale cannot show in one cell falls back to ASCII.
    tty.wide[b] = wcwidth(glyph) == 1 ? glyph : static_cast<wchar_t>(fallback);
    tty.narrow[b] = static_cast<unsigned char>(fallback);
  }
  // Line-drawing set (single lines only) where the terminal has it.
  auto set = [](const char* bytes, chtype acs) {
    for (const char* p = bytes; *p != '\0'; ++p) tty.narrow[static_cast<unsigned char>(*p)] = acs;
  };
  set("\xB3\xBA", ACS_VLINE);
  set("\xC4\xCD", ACS_HLINE);
  set("\xBF\xBB\xB7\xB8", ACS_URCORNER);
  set("\xC0\xC8\xD3\xD4", ACS_LLCORNER);
  set("\xD9\xBC\xBD\xBE", ACS_LRCORNER);
  set("\xDA\xC9\xD6\xD5", ACS_ULCORNER);
  set("\xB4\xB5\xB6\xB9", ACS_RTEE);
  set("\xC3\xC6\xC7\xCC", ACS_LTEE);
  set("\xC1\xCA\xCF\xD0", ACS_BTEE);
  set("\xC2\xCB\xD1\xD2", ACS_TTEE);
  set("\xC5\xCE\xD7\xD8", ACS_PLUS);
  set("\xB0", ACS_BOARD);
  set("\xB1\xB2", ACS_CKBOARD);
  set("\xDB\xDC\xDD\xDE\xDF", ACS_BLOCK);
  set("\x18", ACS_UARROW);
  set("\x19", ACS_DARROW);
  set("\x1A\x10", ACS_RARROW);
  set("\x1B\x11", ACS_LARROW);
  set("\x04", ACS_DIAMOND);
  set("\xF1", ACS_PLMINUS);
  set("\xF2", ACS_GEQUAL);
  set("\xF3", ACS_LEQUAL);
  set("\xF8", ACS_DEGREE);
  set("\xE3", ACS_PI);
  set("\x9C", ACS_STERLING);
  set("\x07\xF9\xFA", ACS_BULLET);
}

void SetUpColours() {
  tty.colours = ColourMode::kNone;
  if (!has_colors() || start_color() == ERR) return;
  // Pair 0 becomes black on black, so pair = fg * 8 + bg covers every cell.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 128;
  if (!sixteen && (COLORS < 8 || COLOR_PAIRS < 64)) return;
  int foregrounds = sixteen ? 16 : 8;
  for (int fg = 0; fg < foregrounds; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      if (fg == 0 && bg == 0) continue;
      short fore = static_cast<short>(kCgaToCurses[fg & 7] + (fg >= 8 ? 8 : 0));
      init_pair(static_cast<short>(fg * 8 + bg), fore, kCgaToCurses[bg]);
    }
  }
  tty.colours = sixteen ? ColourMode::kSixteen : ColourMode::kEight;
}

// Attributes and colour pair of a cell's colours: blink for 16..31,
// backgrounds 8..15 as 0..7, bold for bright colours where only eight exist.
void CellLook(const Cell& cell, attr_t& attrs, short& pair) {
  int fg = cell.fg & 15;
  int bg = cell.bg & 7;
  attrs = (cell.fg & 16) != 0 ? A_BLINK : A_NORMAL;
  switch (tty.colours) {
    case ColourMode::kSixteen:
      pair = static_cast<short>(fg * 8 + bg);
      break;
    case ColourMode::kEight:
      pair = static_cast<short>((fg & 7) * 8 + bg);
      if (fg >= 8) attrs |= A_BOLD;
      break;
    case ColourMode::kNone:
      pair = 0;
      if (fg >= 8) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      break;
  }
}

}  // namespace

void RestoreTerminalNow() {
  if (!active.exchange(false)) return;
  // The cursor shape is not curses' business: put the terminal's own back.
  if (tty.setShape != nullptr) {
    const char* bytes = ShapeReset();
    if (bytes != nullptr) WriteAll(bytes, std::strlen(bytes));
  }
  curs_set(1);
  endwin();
  std::fflush(stdout);
}

NcursesTerminal::NcursesTerminal() {
  if (active.load() || tty.screen != nullptr) throw std::logic_error("a terminal is already open");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("needs a terminal (standard input and output must be a terminal)");
  }
  std::setlocale(LC_ALL, "");
  const char* codeset = nl_langinfo(CODESET);
  tty.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  tty.haveSaved = tcgetattr(STDIN_FILENO, &tty.saved) == 0;

  tty.screen = newterm(nullptr, stdout, stdin);
  if (tty.screen == nullptr) throw std::runtime_error("cannot start the terminal of type " + TermName());
  set_term(tty.screen);
  // A terminal that cannot place the cursor (TERM=dumb, an editor's shell
  // buffer) would show nothing while keys still act on the books unseen.
  if (Cap("cup") == nullptr) {
    endwin();
    delscreen(tty.screen);
    tty.screen = nullptr;
    throw std::runtime_error("the terminal of type " + TermName() +
                             " cannot place the cursor; run it in a full-screen terminal");
  }
  active = true;
  if (!tty.exitHooked) {
    std::atexit(OnExit);
    tty.exitHooked = true;
  }
  tty.previousTerminate = std::set_terminate(OnTerminate);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &action, nullptr);
  // Crash signals only where nobody (a sanitizer, a debugger) watches them.
  action.sa_handler = OnCrashSignal;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) sigaction(sig, &action, nullptr);
  }

  // Keys: every byte reaches us (Ctrl-C, Ctrl-Z and Ctrl-\ included), Enter
  // stays CR, function keys come decoded.
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // A lone Esc is told from an arrow key's Esc within this many ms, unless
  // the user has chosen a delay of their own.
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);

  SetUpColours();
  BuildGlyphs();
  tty.setShape = Cap("Ss");

  tty.restoreLength = 0;
  if (tty.setShape != nullptr) AddRestore(ShapeReset());
  AddRestore(Cap("sgr0"));
  AddRestore(Cap("cnorm"));
  AddRestore(Cap("rmkx"));
  AddRestore(Cap("rmcup"));

  curs_set(0);
  erase();
  tooSmall_ = LINES < kScreenRows || COLS < kScreenCols;
  if (tooSmall_) ShowSizeNotice();
}

NcursesTerminal::~NcursesTerminal() {
  RestoreTerminalNow();
  if (tty.screen != nullptr) {
    delscreen(tty.screen);
    tty.screen = nullptr;
  }
  std::set_terminate(tty.previousTerminate);
}

void NcursesTerminal::Present(const Page& page, const CursorState& cursor) {
  if (!active) return;
  if (havePage_ && drawn_ && page == page_ && cursor == cursor_) return;
  page_ = page;
  cursor_ = cursor;
  havePage_ = true;
  if (tooSmall_) return;
  Draw();
}

void NcursesTerminal::Draw() {
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = page_[r][c];
      attr_t attrs = A_NORMAL;
      short pair = 0;
      CellLook(cell, attrs, pair);
      if (tty.utf8) {
        wchar_t text[2] = {tty.wide[cell.ch], L'\0'};
        cchar_t cc;
        setcchar(&cc, text, attrs, pair, nullptr);
        mvwadd_wch(stdscr, r, c, &cc);
      } else {
        mvwaddch(stdscr, r, c, tty.narrow[cell.ch] | attrs | COLOR_PAIR(pair));
      }
    }
  }
  wmove(stdscr, cursor_.row - 1, cursor_.col - 1);
  curs_set(cursor_.visible ? 1 : 0);
  wnoutrefresh(stdscr);
  doupdate();
  SetCursorShape(cursor_);
  drawn_ = true;
}

// Underline for the overwrite shape (7..7), block for anything taller, as
// DECSCUSR where terminfo knows it.
void NcursesTerminal::SetCursorShape(const CursorState& cursor) {
  if (tty.setShape == nullptr || !cursor.visible) return;
  int shape = cursor.start >= 5 ? 3 : 1;
  if (shape == shape_) return;
  const char* bytes = tiparm(tty.setShape, shape);
  if (bytes == nullptr) return;
  WriteAll(bytes, std::strlen(bytes));
  shape_ = shape;
}

void NcursesTerminal::ShowSizeNotice() {
  static const char kNotice[] = "Tallimon needs a window of at least 80x25. Please make it larger.";
  curs_set(0);
  werase(stdscr);
  attrset(A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, kNotice, COLS > 0 ? COLS : 1);
  wnoutrefresh(stdscr);
  doupdate();
  drawn_ = false;
}

void NcursesTerminal::Resized() {
  bool small = LINES < kScreenRows || COLS < kScreenCols;
  tooSmall_ = small;
  if (small) {
    ShowSizeNotice();
    return;
  }
  // Big enough again: repaint everything, the last screen exactly.
  werase(stdscr);
  clearok(stdscr, TRUE);
  if (havePage_) {
    Draw();
  } else {
    wnoutrefresh(stdscr);
    doupdate();
  }
}

void NcursesTerminal::Beep() {
  if (active) beep();
}

std::string NcursesTerminal::TranslateCode(int code) {
  auto extended = [](int scan) { return std::string{'\0', static_cast<char>(scan)}; };
  switch (code) {
    case KEY_UP: return extended(72);
    case KEY_DOWN: return extended(80);
    case KEY_LEFT: return extended(75);
    case KEY_RIGHT: return extended(77);
    case KEY_HOME: case KEY_A1: return extended(71);
    case KEY_END: case KEY_C1: return extended(79);
    case KEY_PPAGE: case KEY_A3: return extended(73);
    case KEY_NPAGE: case KEY_C3: return extended(81);
    case KEY_IC: return extended(82);
    case KEY_DC: return extended(83);
    case KEY_BTAB: return extended(15);
    case KEY_F(11): return extended(133);
    case KEY_F(12): return extended(134);
    case KEY_BACKSPACE: return "\b";
    case KEY_ENTER: return "\r";
    case KEY_RESIZE: Resized(); return "";
    default: break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(58 + code - KEY_F(0));
  return "";  // mouse, unknown function keys: not ours
}

std::string NcursesTerminal::TranslateChar(unsigned wc) {
  if (wc == '\r' || wc == '\n') return "\r";
  if (wc == 8 || wc == 127) return "\b";
  if (wc == 0) return "";
  if (wc < 128) return std::string(1, static_cast<char>(wc));
  // Typed letters outside ASCII become their code-page-437 byte, if any.
  int byte = UnicodeToCp437(wc);
  return byte >= 128 ? std::string(1, static_cast<char>(byte)) : "";
}

std::string NcursesTerminal::PollKey(int timeoutMs) {
  if (!active) return "";
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int failures = 0;
  for (;;) {
    if (stopSignal != 0) throw TerminalClosed{stopSignal};
    // A wait without end is made of long timed waits, so that a stop
    // signal is seen even if the read was restarted after it.
    int wait = kStopCheckMs;
    if (timeoutMs >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(std::min<long long>(left, kStopCheckMs)) : 0;
    }
    const auto started = Clock::now();
    wtimeout(stdscr, wait);
    wint_t wc = 0;
    int kind = wget_wch(stdscr, &wc);
    if (kind == ERR) {
      if (stopSignal != 0) continue;  // thrown at the top of the loop
      if (InputGone()) throw TerminalClosed{SIGHUP};
      // A read that waited its time simply timed out. One that fails at once
      // again and again (a signal, or a keyboard gone without a hang-up
      // flag) is lost after a hundred tries in a row.
      const bool atOnce = wait > 0 && Clock::now() - started < std::chrono::milliseconds(wait / 2);
      failures = atOnce ? failures + 1 : 0;
      if (failures >= 100) throw TerminalClosed{SIGHUP};
      if (timeoutMs >= 0 && Clock::now() >= deadline) return "";
      continue;
    }
    failures = 0;
    std::string key;
    if (kind == KEY_CODE_YES) {
      key = TranslateCode(static_cast<int>(wc));
    } else if (wc == 27) {
      // Esc with more already waiting is Alt+key or a sequence curses does
      // not know (F13, a paste bracket...): swallow it whole.
      wtimeout(stdscr, 0);
      wint_t next = 0;
      int more = wget_wch(stdscr, &next);
      if (more == ERR) {
        key = "\x1b";
      } else if (more == OK && next == 27) {
        unget_wch(static_cast<wchar_t>(next));
        key = "\x1b";
      } else if (more == OK && next == 'O') {
        // SS3: the numeric keypad in application mode, which curses leaves
        // undecoded where terminfo does not list it (screen, tmux).
        if (wget_wch(stdscr, &next) == OK) key = KeypadKey(static_cast<unsigned>(next));
      } else if (more == OK && next == '[') {
        while (wget_wch(stdscr, &next) == OK) {
          if (next >= 0x40 && next <= 0x7E) break;
        }
      } else if (more == KEY_CODE_YES && next == KEY_RESIZE) {
        Resized();
      }
    } else {
      key = TranslateChar(static_cast<unsigned>(wc));
    }
    // While the notice is up the user cannot see what a key would do.
    if (tooSmall_) key.clear();
    if (!key.empty()) return key;
  }
}

}  // namespace tallimon
