// NcursesTerminal: the one place that talks to curses. Curses sets the
// terminal up, follows its size and puts it back at the end; the keys are
// read and decoded here with the sequences terminfo gives (KeyDecoder), all
// that has come in one read; the cells go out through TerminalOutput with the codes terminfo
// gives: only what changed, and nothing undone after each update (curses'
// own update costs several times the CPU per key and ends every update with
// an attribute reset). An idle program sleeps in poll on the keyboard and
// on a pipe that the stop and resize signals write to: no timer wakes it.
#include "console/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <langinfo.h>
#include <memory>
#include <stdexcept>
#include <vector>

#include "text/cp437.h"
#include "console/terminal_keys.h"

namespace tallimon {
namespace {

// CGA colour order to curses colour numbers.
constexpr short kCgaToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// The run's curses state. Signal handlers and the terminate handler need to
// reach it, so it lives at file scope; at most one terminal exists at a time.
struct CursesState {
  SCREEN* screen = nullptr;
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

// Without the $<n> padding marks, which only very old terminals need.
std::string Unpadded(const char* cap) {
  std::string text;
  if (cap == nullptr) return text;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    text.push_back(*p);
  }
  return text;
}

// Every byte reaches the terminal: a terminal that is not reading for a
// moment (a paused tmux, a descriptor another program left non-blocking)
// is waited for, and a partial write goes on from where it stopped. Gives
// up only when the terminal is gone, or, given a limit in ms (the signal
// path, which must not hang a dying program), when a wait runs out.
bool WriteAll(const char* bytes, std::size_t length, int limitMs = -1) {
  while (length > 0) {
    const ssize_t n = write(STDOUT_FILENO, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd out{STDOUT_FILENO, POLLOUT, 0};
    const int ready = poll(&out, 1, limitMs);
    if (ready == 0) return false;
    if (ready < 0 && errno != EINTR) return false;
    if (ready > 0 && (out.revents & POLLOUT) == 0 && (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
      return false;
    }
  }
  return true;
}

bool WriteAll(const std::string& bytes) { return WriteAll(bytes.data(), bytes.size()); }

// Async-signal-safe: raw bytes and tcsetattr only.
void RestoreFromSignal() {
  if (active.exchange(false)) {
    WriteAll(tty.restore, tty.restoreLength, 1000);
    if (tty.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.saved);
  }
}

// Wakes the key wait: one byte into the signals' pipe.
void Wake() {
  const int saved = errno;
  if (tty.wake[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(tty.wake[1], &byte, 1);
  }
  errno = saved;
}

void DrainWake() {
  char bytes[64];
  while (read(tty.wake[0], bytes, sizeof bytes) > 0) {
  }
}

// SIGTERM, SIGHUP, SIGINT, SIGQUIT: the program is asked to end. The key
// wait wakes, sees the flag and throws TerminalClosed, so the books are
// saved before the program ends, as quitting would save them.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int sig) {
  stopSignal = sig;
  Wake();
}

// SIGCONT: the program was stopped (kill -TSTP, kill -STOP) and goes on.
// Curses clears the screen behind our back on the way, and anything may
// have been written to the terminal meanwhile: the key wait repaints the
// whole page.
volatile std::sig_atomic_t resumed = 0;

// SIGWINCH came: the key wait learns the new size.
volatile std::sig_atomic_t resizedSignal = 0;

void OnContinueSignal(int) {
  resumed = 1;
  Wake();
}

// SIGWINCH: curses notes the new size, then the key wait wakes to fetch it.
void OnResizeSignal(int sig, siginfo_t* info, void* context) {
  if ((tty.winch.sa_flags & SA_SIGINFO) != 0) {
    if (tty.winch.sa_sigaction != nullptr) tty.winch.sa_sigaction(sig, info, context);
  } else if (tty.winch.sa_handler != SIG_DFL && tty.winch.sa_handler != SIG_IGN) {
    tty.winch.sa_handler(sig);
  }
  resizedSignal = 1;
  Wake();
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

// The line-drawing set's letter for each family of CP437 pieces (single
// lines only): the terminal's acsc says which of them it draws.
struct LinePiece {
  const char* bytes;
  char vt100;
};
constexpr LinePiece kLinePieces[] = {
    {"\xB3\xBA", 'x'},         {"\xC4\xCD", 'q'},         {"\xBF\xBB\xB7\xB8", 'k'}, {"\xC0\xC8\xD3\xD4", 'm'},
    {"\xD9\xBC\xBD\xBE", 'j'}, {"\xDA\xC9\xD6\xD5", 'l'}, {"\xB4\xB5\xB6\xB9", 'u'}, {"\xC3\xC6\xC7\xCC", 't'},
    {"\xC1\xCA\xCF\xD0", 'v'}, {"\xC2\xCB\xD1\xD2", 'w'}, {"\xC5\xCE\xD7\xD8", 'n'}, {"\xB0", 'h'},
    {"\xB1\xB2", 'a'},         {"\xDB\xDC\xDD\xDE\xDF", '0'}, {"\x18", '-'},          {"\x19", '.'},
    {"\x1A\x10", '+'},         {"\x1B\x11", ','},         {"\x04", '`'},              {"\xF1", 'g'},
    {"\xF2", 'z'},             {"\xF3", 'y'},             {"\xF8", 'f'},              {"\xE3", '{'},
    {"\x9C", '}'},             {"\x07\xF9\xFA", '~'},
};

// How each byte is shown. In a UTF-8 locale, its glyph wherever the locale
// gives it one cell. Otherwise the locale's own character where it has the
// glyph (a Latin-1 locale shows the accented letters), then the terminal's
// line-drawing set for the pieces its acsc defines (terminfo says which;
// a letter it does not list would show as whatever the terminal makes of
// it), then an ASCII look-alike.
void BuildGlyphs() {
  for (int b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(byte));
    Glyph& shown = tty.glyphs[b];
    shown.alternate = false;
    shown.bytes = std::string(1, Cp437Lookalike(byte));
    tty.shows[b] = glyph < 0x7F;
    if (glyph < 0x7F) continue;
    if (tty.utf8) {
      if (wcwidth(glyph) == 1) {
        shown.bytes = Utf8Bytes(static_cast<unsigned>(glyph));
        tty.shows[b] = true;
      }
      continue;
    }
    char local[MB_LEN_MAX];
    std::mbstate_t state{};
    if (wcrtomb(local, glyph, &state) == 1 && static_cast<unsigned char>(local[0]) >= 0xA0 && wcwidth(glyph) == 1) {
      shown.bytes = std::string(1, local[0]);
      tty.shows[b] = true;
    }
  }
  if (tty.utf8) return;
  const char* acsc = Cap("acsc");
  if (acsc == nullptr || Cap("smacs") == nullptr) return;
  const std::size_t pairs = std::strlen(acsc) / 2;
  for (const LinePiece& piece : kLinePieces) {
    for (std::size_t i = 0; i < pairs; ++i) {
      if (acsc[2 * i] != piece.vt100) continue;
      for (const char* p = piece.bytes; *p != '\0'; ++p) {
        Glyph& shown = tty.glyphs[static_cast<unsigned char>(*p)];
        if (tty.shows[static_cast<unsigned char>(*p)]) continue;
        shown.bytes = std::string(1, acsc[2 * i + 1]);
        shown.alternate = true;
      }
      break;
    }
  }
}

// The terminal's key sequences, from terminfo, as the keys they stand
// for. Curses would decode the same capabilities; the program reads and
// decodes the bytes itself, all that is there in one read, as a key costs
// a read of each byte and a timed poll between them through curses.
void LoadKeys() {
  auto extended = [](int scan) { return std::string{'\0', static_cast<char>(scan)}; };
  struct KeyCap {
    const char* name;
    int scan;  // -1: backspace, -2: Enter, 0: a key no screen takes
  };
  static constexpr KeyCap kKeyCaps[] = {
      {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"ka1", 71},   {"kend", 79},
      {"kc1", 79},   {"kpp", 73},   {"ka3", 73},   {"knp", 81},   {"kc3", 81},   {"kich1", 82}, {"kdch1", 83},
      {"kcbt", 15},  {"kf1", 59},   {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},
      {"kf7", 65},   {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134}, {"kbs", -1},
      {"kent", -2},  {"kb2", 0},    {"kbeg", 0},
  };
  tty.keys = KeyDecoder();
  for (const KeyCap& cap : kKeyCaps) {
    const char* bytes = Cap(cap.name);
    if (bytes == nullptr) continue;
    tty.keys.Add(bytes, cap.scan == -1 ? "\b" : cap.scan == -2 ? "\r" : cap.scan == 0 ? "" : extended(cap.scan));
  }
  // The further function keys: read, and taken by no screen.
  for (int n = 13; n <= 63; ++n) {
    const std::string name = "kf" + std::to_string(n);
    if (const char* bytes = Cap(name.c_str())) tty.keys.Add(bytes, "");
  }
  tty.keys.AddUsualKeys();
}

// The colour pair the size notice is drawn in: the program's normal 7 on
// 0, as curses' own default is black on black.
constexpr short kNoticePair = 1;

// How curses' colours reach the palette: the codes below need no colour
// pairs, but curses' own clearing of the screen (at the start and after a
// resize) paints black as before. NO_COLOR (no-color.org), set and not
// empty, keeps every colour off: the cells are then shown with bold and
// reverse as on a monochrome terminal, and curses clears in the
// terminal's own colours.
void SetUpColours() {
  tty.colours = ColourMode::kNone;
  tty.noticePair = false;
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return;
  if (!has_colors() || start_color() == ERR) return;
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  tty.noticePair = init_pair(kNoticePair, COLOR_WHITE, COLOR_BLACK) == OK;
  bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 128;
  if (!sixteen && (COLORS < 8 || COLOR_PAIRS < 64)) return;
  tty.colours = sixteen ? ColourMode::kSixteen : ColourMode::kEight;
}

// A colour code from setaf (ANSI order) or, on older entries, setf (CGA
// order), for a palette colour 0..15.
std::string ColourCode(const char* ansi, const char* cga, int colour) {
  const int base = colour & 7;
  if (ansi != nullptr) return Unpadded(tiparm(ansi, kCgaToCurses[base] + (colour >= 8 ? 8 : 0)));
  return Unpadded(tiparm(cga, base + (colour >= 8 ? 8 : 0)));
}

// The terminal's codes from terminfo, for TerminalOutput.
TerminalCodes LoadCodes() {
  TerminalCodes codes;
  // tiparm reads its format and prints its numbers on every call, several
  // times the cost of a page's difference; the moves within a page are few
  // enough to keep once made.
  const char* cup = Cap("cup");
  auto moves = std::make_shared<std::vector<std::string>>(kScreenRows * kScreenCols);
  codes.moveTo = [cup, moves](int row, int col) {
    if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return Unpadded(tiparm(cup, row, col));
    std::string& code = (*moves)[static_cast<std::size_t>(row * kScreenCols + col)];
    if (code.empty()) code = Unpadded(tiparm(cup, row, col));
    return code;
  };
  auto kept = [](const char* cap) {
    auto codes = std::make_shared<std::vector<std::string>>(kScreenCols + 1);
    return [cap, codes](int n) {
      if (n < 0 || n > kScreenCols) return Unpadded(tiparm(cap, n));
      std::string& code = (*codes)[static_cast<std::size_t>(n)];
      if (code.empty()) code = Unpadded(tiparm(cap, n));
      return code;
    };
  };
  if (const char* cuf = Cap("cuf")) codes.right = kept(cuf);
  if (const char* hpa = Cap("hpa")) codes.column = kept(hpa);
  codes.left1 = Unpadded(Cap("cub1"));
  codes.normal = Unpadded(Cap("sgr0"));
  codes.bold = Unpadded(Cap("bold"));
  codes.blink = Unpadded(Cap("blink"));
  codes.reverse = Unpadded(Cap("rev"));
  codes.altOn = Unpadded(Cap("smacs"));
  codes.altOff = Unpadded(Cap("rmacs"));
  codes.cursorOn = Unpadded(Cap("cnorm"));
  codes.cursorOff = Unpadded(Cap("civis"));
  const char* setaf = Cap("setaf");
  const char* setab = Cap("setab");
  const char* setf = Cap("setf");
  const char* setb = Cap("setb");
  codes.colours = tty.colours;
  if ((setaf == nullptr || setab == nullptr) && (setf == nullptr || setb == nullptr)) {
    codes.colours = ColourMode::kNone;
  }
  if (codes.colours != ColourMode::kNone) {
    const bool ansi = setaf != nullptr && setab != nullptr;
    const int foregrounds = codes.colours == ColourMode::kSixteen ? 16 : 8;
    for (int c = 0; c < foregrounds; ++c) codes.foreground[c] = ColourCode(ansi ? setaf : nullptr, setf, c);
    for (int c = 0; c < 8; ++c) codes.background[c] = ColourCode(ansi ? setab : nullptr, setb, c);
  }
  codes.moveNeedsNormal = tigetflag(const_cast<char*>("msgr")) <= 0;
  codes.spareCorner = tigetflag(const_cast<char*>("am")) > 0 && tigetflag(const_cast<char*>("xenl")) <= 0;
  for (int b = 0; b < 256; ++b) {
    codes.glyphs[static_cast<std::size_t>(b)] = tty.glyphs[b];
    if (codes.altOn.empty()) codes.glyphs[static_cast<std::size_t>(b)].alternate = false;
  }
  return codes;
}

// The size notice, wrapped to the window, drawn by curses on a cleared
// screen in the normal colours (curses' own default here is black on
// black).
void DrawSizeNotice() {
  const std::string notice = "Tallimon needs a window of at least 80x25; this one is " + std::to_string(COLS) + "x" +
                             std::to_string(LINES) + ". Please make it larger, or press Q or Esc to quit.";
  const attr_t look = tty.noticePair ? static_cast<attr_t>(COLOR_PAIR(kNoticePair)) : A_NORMAL;
  wbkgdset(stdscr, look | ' ');
  werase(stdscr);
  attrset(look);
  const auto wrapped = WrapToWidth(notice, COLS);
  for (int row = 0; row < static_cast<int>(wrapped.size()) && row < LINES; ++row) {
    mvwaddnstr(stdscr, row, 0, wrapped[static_cast<std::size_t>(row)].c_str(), COLS);
  }
  attrset(A_NORMAL);
  wbkgdset(stdscr, A_NORMAL | ' ');
}

}  // namespace

void RestoreTerminalNow() {
  if (!active.exchange(false)) return;
  // Attributes and the cursor's place were the program's own business, not
  // curses': attributes off, and the cursor to the bottom-left corner, where
  // curses leaves from (curses is told it did not know where the cursor
  // stood, or it would move from its own idea of it).
  WriteAll(Unpadded(Cap("sgr0")));
  mvcur(-1, -1, LINES - 1, 0);
  // mvcur writes through stdout's own buffer, endwin straight to the
  // terminal: unflushed, the move would come out after the normal screen
  // is back, and put the shell's prompt on the bottom row.
  std::fflush(stdout);
  if (tty.setShape != nullptr) {
    const char* bytes = ShapeReset();
    if (bytes != nullptr) WriteAll(bytes, std::strlen(bytes));
  }
  curs_set(1);
  endwin();
  std::fflush(stdout);
  // A terminal without a screen of its own for full-screen programs (the
  // Linux console, vt100, vt220) would keep the last page under the shell's
  // prompt: the program leaves a cleared page there, as the others leave
  // the screen the shell had.
  if (Cap("rmcup") == nullptr) WriteAll(Unpadded(Cap("sgr0")) + Unpadded(Cap("clear")));
}

NcursesTerminal::NcursesTerminal() {
  if (active.load() || tty.screen != nullptr) throw std::logic_error("a terminal is already open");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("needs a terminal (standard input and output must be a terminal)");
  }
  // Only the characters follow the user's locale (what a key sends, what
  // the terminal shows, curses' wide characters); numbers, times and the
  // system's messages stay those of the C locale, as every text of the
  // program is. Loading the other categories too costs some forty system
  // calls at every start.
  std::setlocale(LC_CTYPE, "");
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
  if (tty.wake[0] < 0 && pipe2(tty.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    tty.wake[0] = tty.wake[1] = -1;
    endwin();
    delscreen(tty.screen);
    tty.screen = nullptr;
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  active = true;
  if (!tty.exitHooked) {
    std::atexit(OnExit);
    tty.exitHooked = true;
  }
  tty.previousTerminate = std::set_terminate(OnTerminate);
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(sig, &action, nullptr);
  // Curses has put its resize handler in place; ours calls it, then wakes
  // the key wait.
  struct sigaction resize {};
  resize.sa_sigaction = OnResizeSignal;
  resize.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&resize.sa_mask);
  struct sigaction current {};
  if (sigaction(SIGWINCH, nullptr, &current) == 0 && current.sa_sigaction != OnResizeSignal) tty.winch = current;
  sigaction(SIGWINCH, &resize, nullptr);
  struct sigaction resume {};
  resume.sa_handler = OnContinueSignal;
  resume.sa_flags = SA_RESTART;
  sigemptyset(&resume.sa_mask);
  sigaction(SIGCONT, &resume, nullptr);
  // Crash signals only where nobody (a sanitizer, a debugger) watches them.
  action.sa_handler = OnCrashSignal;
  action.sa_flags = 0;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) sigaction(sig, &action, nullptr);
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
  tty.escDelayMs = get_escdelay();
  LoadKeys();

  SetUpColours();
  BuildGlyphs();
  tty.setShape = Cap("Ss");

  tty.restoreLength = 0;
  if (tty.setShape != nullptr) AddRestore(ShapeReset());
  AddRestore(Cap("sgr0"));
  AddRestore(Cap("cnorm"));
  AddRestore(Cap("rmkx"));
  AddRestore(Cap("rmcup"));
  if (Cap("rmcup") == nullptr) AddRestore(Cap("clear"));

  output_ = std::make_unique<TerminalOutput>(LoadCodes());
  curs_set(0);
  tooSmall_ = LINES < kScreenRows || COLS < kScreenCols;
  Repaint();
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
  // The page as bytes (a cell is its three bytes, see terminal_output.cpp):
  // one memcmp rather than two thousand cell compares.
  if (havePage_ && drawn_ && cursor == cursor_ && std::memcmp(page.data(), page_.data(), sizeof page) == 0) return;
  page_ = page;
  cursor_ = cursor;
  havePage_ = true;
  if (tooSmall_) return;
  Draw();
}

void NcursesTerminal::Draw() {
  WriteAll(output_->Update(page_, cursor_));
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

// Curses clears the whole window (and learns its size); then either the
// notice or, big enough, the last page cell for cell. Curses last moved
// the cursor long ago: it is told that it does not know where it stands,
// or it would start clearing from there (on a terminal without a clear
// that keeps the colours, as under tmux and screen, it clears by writing
// blanks row after row).
void NcursesTerminal::Repaint() {
  mvcur(-1, -1, 0, 0);
  clearok(curscr, TRUE);
  werase(stdscr);
  if (tooSmall_) DrawSizeNotice();
  wnoutrefresh(stdscr);
  doupdate();
  output_->Forget(LINES, COLS);
  shape_ = -1;
  drawn_ = false;
  if (!tooSmall_ && havePage_) Draw();
}

void NcursesTerminal::Resized() {
  tooSmall_ = LINES < kScreenRows || COLS < kScreenCols;
  Repaint();
}

void NcursesTerminal::Beep() {
  if (active) beep();
}

std::string NcursesTerminal::TranslateChar(unsigned wc) {
  if (wc == '\r' || wc == '\n') return "\r";
  if (wc == 8 || wc == 127) return "\b";
  if (wc == 0) return "";
  if (wc < 128) return std::string(1, static_cast<char>(wc));
  // A typed character outside ASCII becomes its code-page-437 byte where the
  // code page has it and the terminal shows that byte as the character
  // typed. Any other (the euro sign, or an accented letter typed where the
  // locale shows only ASCII) is a key the fields refuse with a beep.
  const int byte = TypedCp437(wc);
  if (byte < 0 || !tty.shows[byte]) return UnknownKey();
  return std::string(1, static_cast<char>(byte));
}

// Reads what the keyboard has sent, without waiting: false when nothing
// was there. A keyboard that is gone (end of file, an error) ends the run.
bool NcursesTerminal::ReadTyped() {
  char bytes[256];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
      tty.typed.append(bytes, static_cast<std::size_t>(n));
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    throw TerminalClosed{SIGHUP};
  }
}

namespace {

// Waits up to ms for the keyboard; true when it has something.
bool KeyboardReady(int ms) {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  for (;;) {
    const int ready = poll(&in, 1, ms);
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

}  // namespace

// The first key in what was typed: "" when none is whole yet or the bytes
// make no key (gotSomething then tells). An Esc, or the start of a longer
// key, waits up to the Esc delay for what may follow: Esc with a key
// behind it is how a terminal sends Alt held with the key (an extended key
// of its own, as on the PC keyboard), or a second Esc.
std::string NcursesTerminal::ReadWaitingKey(bool& gotSomething) {
  gotSomething = false;
  if (tty.typed.empty()) return "";
  KeyDecoder::Decoded d = tty.keys.Decode(tty.typed, false);
  while (d.used == 0) {
    if (!KeyboardReady(tty.escDelayMs) || !ReadTyped()) {
      // An Esc that comes with a resize is meant for the page, not for the
      // notice the window may now show, where it would quit.
      if (resizedSignal != 0 && tty.typed == "\x1b") {
        tty.typed.clear();
        gotSomething = true;
        FollowResize();
        return tooSmall_ ? "" : "\x1b";
      }
      d = tty.keys.Decode(tty.typed, true);
      break;
    }
    d = tty.keys.Decode(tty.typed, false);
  }
  tty.typed.erase(0, d.used);
  gotSomething = true;
  return d.isChar ? TranslateChar(d.character) : d.key;
}

// The window's new size to curses, then the page again.
void NcursesTerminal::FollowResize() {
  resizedSignal = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  Resized();
}

std::string NcursesTerminal::PollKey(int timeoutMs) {
  if (!active) return "";
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int failures = 0;
  for (;;) {
    if (stopSignal != 0) throw TerminalClosed{stopSignal};
    if (resumed != 0) {
      resumed = 0;
      // Curses' stop put the keypad back in its normal mode, and would
      // have switched it on again at its next key read; the keys are read
      // here, so it is switched on here, curses told.
      keypad(stdscr, FALSE);
      keypad(stdscr, TRUE);
      Repaint();
    }
    if (resizedSignal != 0 && tty.typed != "\x1b") FollowResize();
    bool got = false;
    std::string key = ReadWaitingKey(got);
    // While the notice is up the user cannot see what a key would do; Q or
    // Esc leaves the program, saving as quitting from the main menu does.
    if (tooSmall_) {
      if (key == "q" || key == "Q" || key == "\x1b") {
        quitFromNotice_ = true;
        throw TerminalClosed{0};
      }
      key.clear();
    }
    if (!key.empty()) return key;
    if (got) {
      failures = 0;
      continue;
    }
    // Nothing there: sleep until a key, a signal or the end of the wait.
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return "";
      wait = static_cast<int>(left);
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {tty.wake[0], POLLIN, 0}};
    const int ready = poll(fds, 2, wait);
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw TerminalClosed{SIGHUP};
    }
    if ((fds[1].revents & POLLIN) != 0) DrainWake();
    const short input = fds[0].revents;
    // The keyboard is gone: the terminal hung up or the descriptor is dead.
    if ((input & (POLLERR | POLLNVAL)) != 0 || ((input & POLLHUP) != 0 && (input & POLLIN) == 0)) {
      throw TerminalClosed{SIGHUP};
    }
    if ((input & POLLIN) != 0) {
      // Ready yet nothing to read, again and again, is a keyboard gone
      // without a hang-up flag.
      if (ReadTyped()) {
        failures = 0;
      } else if (++failures >= 100) {
        throw TerminalClosed{SIGHUP};
      }
    }
  }
}

}  // namespace tallimon
