// NcursesTerminal: the one place that talks to curses. Curses sets the
// terminal up, follows its size, draws the size notice and puts the
// terminal back at the end. The keys are read and decoded in
// terminal_input.cpp, and the terminal's codes come from terminfo
// (terminal_terminfo.cpp); the cells go out through TerminalOutput: only
// what changed, and nothing undone after each update (curses' own update
// costs several times the CPU per key and ends every update with an
// attribute reset).
#include "console/ncurses_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "console/terminal_run.h"

namespace tallimon {

using namespace terminal_run;

namespace {

// The run's curses screen; the rest of its state is terminal_run's.
SCREEN* cursesScreen = nullptr;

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
  if (active.load() || cursesScreen != nullptr) throw std::logic_error("a terminal is already open");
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

  cursesScreen = newterm(nullptr, stdout, stdin);
  if (cursesScreen == nullptr) throw std::runtime_error("cannot start the terminal of type " + TermName());
  set_term(cursesScreen);
  // A terminal that cannot place the cursor (TERM=dumb, an editor's shell
  // buffer) would show nothing while keys still act on the books unseen.
  if (Cap("cup") == nullptr) {
    endwin();
    delscreen(cursesScreen);
    cursesScreen = nullptr;
    throw std::runtime_error("the terminal of type " + TermName() +
                             " cannot place the cursor; run it in a full-screen terminal");
  }
  if (tty.wake[0] < 0 && pipe2(tty.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    tty.wake[0] = tty.wake[1] = -1;
    endwin();
    delscreen(cursesScreen);
    cursesScreen = nullptr;
    throw std::runtime_error(std::string("cannot make the signal pipe: ") + std::strerror(errno));
  }
  active = true;
  InstallHandlers();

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
  if (cursesScreen != nullptr) {
    delscreen(cursesScreen);
    cursesScreen = nullptr;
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

// Curses' stop put the keypad back in its normal mode, and would have
// switched it on again at its next key read; the keys are read elsewhere,
// so it is switched on here, curses told. Then the whole page again.
void NcursesTerminal::Resume() {
  keypad(stdscr, FALSE);
  keypad(stdscr, TRUE);
  Repaint();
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

}  // namespace tallimon
