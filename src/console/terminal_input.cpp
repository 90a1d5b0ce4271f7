// Keys and signals: what the keyboard sends is read here, all that has come
// in one read, and sorted into keys by the KeyDecoder with the sequences
// terminfo gives; an idle program sleeps in poll on the keyboard and on a
// pipe that the stop and resize signals write to, so no timer wakes it.
// And every byte bound for the terminal goes out through WriteAll.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "console/ncurses_terminal.h"
#include "console/terminal_run.h"

namespace tallimon {
namespace terminal_run {

RunState tty;
std::atomic<bool> active{false};
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t resizedSignal = 0;
volatile std::sig_atomic_t reenteredSignal = 0;

// Every byte reaches the terminal: a terminal that is not reading for a
// moment (a paused tmux, a descriptor another program left non-blocking)
// is waited for, and a partial write goes on from where it stopped. Gives
// up only when the terminal is gone, or, given a limit in ms (the signal
// path, which must not hang a dying program), when a wait runs out.
bool WriteAll(const char* bytes, std::size_t length, int limitMs) {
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

namespace {

// Async-signal-safe: raw bytes and tcsetattr only.
void RestoreFromSignal() {
  if (active.exchange(false)) LeaveModes();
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

}  // namespace

void DrainWake() {
  char bytes[64];
  while (read(tty.wake[0], bytes, sizeof bytes) > 0) {
  }
}

namespace {

// SIGTERM, SIGHUP, SIGINT, SIGQUIT: the program is asked to end. The key
// wait wakes, sees the flag and throws TerminalClosed, so the books are
// saved before the program ends, as quitting would save them.
void OnStopSignal(int sig) {
  stopSignal = sig;
  Wake();
}

// SIGCONT: the program was stopped (kill -TSTP, kill -STOP) and goes on.
// Anything may have been written to the terminal meanwhile: the key wait
// repaints the whole page.
void OnContinueSignal(int) {
  resumed = 1;
  Wake();
}

void OnSuspendSignal(int);

void CatchSuspend() {
  struct sigaction suspend {};
  suspend.sa_handler = OnSuspendSignal;
  suspend.sa_flags = SA_RESTART;
  sigemptyset(&suspend.sa_mask);
  sigaction(SIGTSTP, &suspend, nullptr);
}

// SIGTSTP (kill -TSTP; Ctrl-Z is a key here): the terminal goes back to
// the user while the program is stopped, and is taken back when it goes
// on (fg); the key wait then repaints the page.
void OnSuspendSignal(int) {
  const int saved = errno;
  const bool running = active.load();
  if (running) LeaveModes();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);
  // Stopped here until SIGCONT.
  CatchSuspend();
  if (running && active.load()) {
    EnterModes();
    reenteredSignal = 1;
  }
  resumed = 1;
  Wake();
  errno = saved;
}

// SIGWINCH: the key wait wakes to fetch the new size.
void OnResizeSignal(int) {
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

}  // namespace

void InstallHandlers() {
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
  struct sigaction resize {};
  resize.sa_handler = OnResizeSignal;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  CatchSuspend();
  struct sigaction resume {};
  resume.sa_handler = OnContinueSignal;
  resume.sa_flags = SA_RESTART;
  sigemptyset(&resume.sa_mask);
  sigaction(SIGCONT, &resume, nullptr);
  // Crash signals only where nobody (a sanitizer, a debugger) watches them:
  // ours goes in, and whatever was there before it, if anything, goes back
  // (one call a signal where nothing was, as at every ordinary start).
  action.sa_handler = OnCrashSignal;
  action.sa_flags = 0;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction before {};
    if (sigaction(sig, &action, &before) == 0 && before.sa_handler != SIG_DFL) sigaction(sig, &before, nullptr);
  }
}

}  // namespace terminal_run

using namespace terminal_run;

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

std::string NcursesTerminal::PollKey(int timeoutMs) {
  if (!active) return "";
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  int failures = 0;
  bool looked = false;
  for (;;) {
    if (stopSignal != 0) throw TerminalClosed{stopSignal};
    if (resumed != 0) {
      resumed = 0;
      Resume();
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
    // A wait that is over still looks once at what the keyboard has sent
    // meanwhile (all a wait of 0 does), then ends.
    int wait = -1;
    if (timeoutMs >= 0) {
      if (looked) return "";
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait = left > 0 ? static_cast<int>(left) : 0;
      looked = wait == 0;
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
