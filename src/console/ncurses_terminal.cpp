// NcursesTerminal: the terminal set up, its size followed, the size notice
// drawn and the terminal put back at the end, on terminfo alone (curses'
// own set-up allocated and cleared three whole-screen windows, and built a
// key tree, at every start, for a program that draws and reads keys
// itself). The keys are read and decoded in terminal_input.cpp, and the
// terminal's codes come from terminfo (terminal_terminfo.cpp); the cells go
// out through TerminalOutput: only what changed, and nothing undone after
// each update.
#include "console/ncurses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "console/terminal_run.h"

namespace tallimon {

using namespace terminal_run;

namespace {

// Colours are on (the terminal has them and NO_COLOR is not set): the
// screen is cleared in black, and the size notice drawn in white on black.
bool colourOn = false;
std::string black;        // foreground and background black
std::string noticeLook;   // white on black

// A number from the environment as curses reads one (C notation, the
// whole text a number of at least 0); -1 when unset or not such.
int EnvironmentNumber(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 0);
  if (end == text || *end != '\0' || value < 0 || value > INT_MAX || errno != 0) return -1;
  return static_cast<int>(value);
}

// The terminal's size: the window's, where LINES and COLUMNS in the
// environment do not say otherwise, then terminfo's.
void ReadSize() {
  int rows = -1, cols = -1;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) {
    if (size.ws_row > 0) rows = size.ws_row;
    if (size.ws_col > 0) cols = size.ws_col;
  }
  if (const int n = EnvironmentNumber("LINES"); n > 0) rows = n;
  if (const int n = EnvironmentNumber("COLUMNS"); n > 0) cols = n;
  if (rows <= 0) rows = Number("lines");
  if (cols <= 0) cols = Number("cols");
  tty.rows = rows > 0 ? rows : 24;
  tty.cols = cols > 0 ? cols : 80;
}

// Every byte reaches the program (Ctrl-C, Ctrl-Z and Ctrl-\ included), it
// is not echoed, Enter stays CR and a line end goes out as it is sent.
void SetUpModes() {
  tty.running = tty.saved;
  tty.running.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO);
  tty.running.c_lflag |= NOFLSH;
  tty.running.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL);
  tty.running.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
  tty.running.c_cc[VMIN] = 1;
  tty.running.c_cc[VTIME] = 0;
}

// Colours where the terminal has them: the codes below need no colour
// pairs, but the screen is cleared in black (at the start and after a
// resize), as before. NO_COLOR (no-color.org), set and not empty, keeps
// every colour off: the cells are then shown with bold and reverse as on a
// monochrome terminal, and the screen is cleared in the terminal's own
// colours.
void SetUpColours() {
  tty.colours = ColourMode::kNone;
  tty.noticePair = false;
  colourOn = false;
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return;
  const int colours = Number("colors");
  const int pairs = Number("pairs");
  const char* setaf = Cap("setaf");
  const char* setab = Cap("setab");
  const bool ansi = setaf != nullptr && setab != nullptr;
  const bool cga = Cap("setf") != nullptr && Cap("setb") != nullptr;
  if (colours < 0 || pairs < 0 || !(ansi || cga || Cap("scp") != nullptr)) return;
  colourOn = true;
  if (ansi || cga) {
    black = ansi ? WithParams(setaf, 0) + WithParams(setab, 0) : WithParams(Cap("setf"), 0) + WithParams(Cap("setb"), 0);
    noticeLook = ansi ? WithParams(setaf, 7) + WithParams(setab, 0) : WithParams(Cap("setf"), 7) + WithParams(Cap("setb"), 0);
  }
  tty.noticePair = pairs > 1;
  const bool sixteen = colours >= 16 && pairs >= 128;
  if (!sixteen && (colours < 8 || pairs < 64)) return;
  tty.colours = sixteen ? ColourMode::kSixteen : ColourMode::kEight;
}

// The whole window blank in the look given. A terminal that clears in the
// background colour does it in one code; on the others (screen, tmux under
// TERM=screen) a clear leaves the terminal's own colours, and the rows are
// written with blanks.
std::string ClearIn(const std::string& look) {
  std::string out = Unpadded(Cap("sgr0")) + look + Unpadded(Cap("clear"));
  if (look.empty() || Flag("bce")) return out;
  const bool spareCorner = Flag("am") && !Flag("xenl");
  for (int row = 0; row < tty.rows; ++row) {
    out += WithParams(Cap("cup"), row, 0);
    out.append(static_cast<std::size_t>(row == tty.rows - 1 && spareCorner ? tty.cols - 1 : tty.cols), ' ');
  }
  return out;
}

// The size notice, wrapped to the window, on a window cleared in the
// normal colours (white on black).
std::string SizeNotice() {
  const std::string notice = "Tallimon needs a window of at least 80x25; this one is " + std::to_string(tty.cols) + "x" +
                             std::to_string(tty.rows) + ". Please make it larger, or press Q or Esc to quit.";
  std::string out = ClearIn(tty.noticePair ? noticeLook : std::string());
  const bool spareCorner = Flag("am") && !Flag("xenl");
  const auto wrapped = WrapToWidth(notice, tty.cols);
  for (int row = 0; row < static_cast<int>(wrapped.size()) && row < tty.rows; ++row) {
    std::string line = wrapped[static_cast<std::size_t>(row)];
    if (row == tty.rows - 1 && spareCorner && static_cast<int>(line.size()) >= tty.cols) line.resize(static_cast<std::size_t>(tty.cols - 1));
    out += WithParams(Cap("cup"), row, 0) + line;
  }
  return out + Unpadded(Cap("sgr0"));
}

}  // namespace

namespace terminal_run {

void EnterModes() {
  if (tty.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.running);
  WriteAll(tty.enter, tty.enterLength, 1000);
}

void LeaveModes() {
  WriteAll(tty.restore, tty.restoreLength, 1000);
  if (tty.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.saved);
}

}  // namespace terminal_run

void RestoreTerminalNow() {
  if (!active.exchange(false)) return;
  // Attributes off, and the cursor to the bottom-left corner, where the
  // shell's prompt goes on a terminal without a screen of its own; the
  // cursor's own shape and look, the keypad's normal codes, the normal
  // screen.
  const std::string bottom = WithParams(Cap("cup"), tty.rows - 1, 0);
  std::string out = Unpadded(Cap("sgr0")) + bottom;
  if (tty.setShape != nullptr) out += Unpadded(ShapeReset());
  out += Unpadded(Cap("cnorm"));
  if (colourOn) out += Unpadded(Cap("op"));
  out += Unpadded(Cap("rmcup")) + Unpadded(Cap("cr")) + Unpadded(Cap("rmkx"));
  WriteAll(out);
  if (tty.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.saved);
  // A terminal without a screen of its own for full-screen programs (the
  // Linux console, vt100, vt220) would keep the last page under the shell's
  // prompt: the program leaves a cleared page there, as the others leave
  // the screen the shell had.
  if (Cap("rmcup") == nullptr) WriteAll(Unpadded(Cap("sgr0")) + Unpadded(Cap("clear")));
}

NcursesTerminal::NcursesTerminal() {
  if (active.load()) throw std::logic_error("a terminal is already open");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    throw std::runtime_error("needs a terminal (standard input and output must be a terminal)");
  }
  // Only the characters follow the user's locale (what a key sends, what
  // the terminal shows); numbers, times and the system's messages stay
  // those of the C locale, as every text of the program is. Loading the
  // other categories too costs some forty system calls at every start.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  tty.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  tty.haveSaved = tcgetattr(STDIN_FILENO, &tty.saved) == 0;

  if (!LoadTerminfo()) throw std::runtime_error("cannot start the terminal of type " + TermName());
  // A terminal that cannot place the cursor (TERM=dumb, an editor's shell
  // buffer) would show nothing while keys still act on the books unseen.
  if (Cap("cup") == nullptr) {
    throw std::runtime_error("the terminal of type " + TermName() +
                             " cannot place the cursor; run it in a full-screen terminal");
  }
  if (tty.wake[0] < 0 && pipe2(tty.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    tty.wake[0] = tty.wake[1] = -1;
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  ReadSize();
  SetUpModes();
  // A lone Esc is told from an arrow key's Esc within this many ms, unless
  // the user has chosen a delay of their own (curses' default for a delay
  // that is not a number).
  if (std::getenv("ESCDELAY") == nullptr) {
    tty.escDelayMs = 25;
  } else {
    const int delay = EnvironmentNumber("ESCDELAY");
    tty.escDelayMs = delay >= 0 ? delay : 1000;
  }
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
  // The screen of its own, attributes, insert mode and wrapping as the
  // program expects them, the keypad's application codes (what the keys
  // are decoded from), the Meta key as the eighth bit, and no cursor until
  // a page shows one.
  tty.enterLength = 0;
  for (const char* name : {"smcup", "sgr0", "rmir", "smam", "smkx", "smm"}) AddEnter(Cap(name));
  if (colourOn) AddEnter(Cap("op"));
  AddEnter(Cap("civis"));

  output_ = std::make_unique<TerminalOutput>(LoadCodes());
  active = true;
  InstallHandlers();
  // The modes' bytes and the cleared screen go out in one write.
  if (tty.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.running);
  tooSmall_ = tty.rows < kScreenRows || tty.cols < kScreenCols;
  Repaint(std::string(tty.enter, tty.enterLength));
}

NcursesTerminal::~NcursesTerminal() {
  RestoreTerminalNow();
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
  const std::string bytes = WithParams(tty.setShape, shape);
  if (bytes.empty()) return;
  WriteAll(bytes);
  shape_ = shape;
}

// The scrolling region reset to the whole window and the window cleared;
// then either the notice or, big enough, the last page cell for cell.
void NcursesTerminal::Repaint(std::string before) {
  std::string out = std::move(before);
  if (const char* csr = Cap("csr")) out += WithParams(csr, 0, tty.rows - 1);
  out += tooSmall_ ? SizeNotice() : ClearIn(colourOn ? black : std::string());
  WriteAll(out);
  output_->Forget(tty.rows, tty.cols);
  shape_ = -1;
  drawn_ = false;
  if (!tooSmall_ && havePage_) Draw();
}

void NcursesTerminal::Resized() {
  tooSmall_ = tty.rows < kScreenRows || tty.cols < kScreenCols;
  Repaint();
}

void NcursesTerminal::Beep() {
  if (!active) return;
  const char* bell = Cap("bel");
  if (bell == nullptr) bell = Cap("flash");
  if (bell != nullptr) WriteAll(Unpadded(bell));
}

// After a stop: a stop by SIGTSTP left the terminal as the user had it and
// took it back on the way on (terminal_input.cpp); one by SIGSTOP did
// neither, and the shell may have put its own modes back meanwhile. The
// modes again, then the whole page.
void NcursesTerminal::Resume() {
  if (tty.haveSaved) tcsetattr(STDIN_FILENO, TCSADRAIN, &tty.running);
  if (reenteredSignal == 0) WriteAll(Unpadded(Cap("smkx")));
  reenteredSignal = 0;
  Repaint();
}

// The window's new size, then the page again.
void NcursesTerminal::FollowResize() {
  resizedSignal = 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    tty.rows = size.ws_row;
    tty.cols = size.ws_col;
  }
  Resized();
}

}  // namespace tallimon
