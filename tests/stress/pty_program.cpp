#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tallimon::stress {

namespace {

// The system calls a program sits in while it waits for a key.
bool IsKeyWait(long number) {
  switch (number) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_read:
      return true;
    default:
      return false;
  }
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& binary, const std::filesystem::path& dir,
                       const std::map<std::string, std::string>& env) {
  // With standard input closed (a CI job) the pty would take descriptor
  // 0 and be closed again in the child; hold the three low ones first.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
  winsize size{};
  size.ws_row = VtScreen::kRows;
  size.ws_col = VtScreen::kCols;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(master_);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd)
      if (slave_ != fd) dup2(slave_, fd);
    if (slave_ > 2) close(slave_);
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("ESCDELAY");
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent keeps the slave side open to see how much of the input the
  // program has not read yet.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  if (!reaped_) {
    kill(pid_, SIGKILL);
    WaitExit(5000);
  }
  close(master_);
  close(slave_);
}

void PtyProgram::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    } else {
      Pump(1);
    }
  }
}

void PtyProgram::Pump(int ms) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, ms) <= 0) return;
  char buffer[8192];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
    std::string replies;
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), replies);
    if (!replies.empty()) Send(replies);
  }
}

bool PtyProgram::Running() {
  if (reaped_) return false;
  int status = 0;
  const pid_t got = waitpid(pid_, &status, WNOHANG);
  if (got == pid_) {
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

int PtyProgram::WaitExit(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (Running()) {
    if (Clock::now() >= deadline) return -1;
    Pump(2);
  }
  Pump(0);
  return status_;
}

bool PtyProgram::Idle() {
  if (!Running()) return false;
  int pendingIn = 0, pendingOut = 0;
  if (ioctl(slave_, FIONREAD, &pendingIn) != 0 || pendingIn != 0) return false;
  if (ioctl(master_, FIONREAD, &pendingOut) != 0 || pendingOut != 0) return false;
  const std::string proc = "/proc/" + std::to_string(pid_);
  std::ifstream stat(proc + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] != 'S') return false;
  std::ifstream sys(proc + "/syscall");
  std::string first;
  if (sys >> first) {
    if (first == "running") return false;
    char* end = nullptr;
    const long number = std::strtol(first.c_str(), &end, 10);
    return *end == '\0' && IsKeyWait(number);
  }
  // Where the system call is hidden (no ptrace rights), the kernel function
  // the process sleeps in tells as much; failing that, asleep with all its
  // input read has to do.
  std::ifstream wchan(proc + "/wchan");
  std::string where;
  if (wchan >> where && where != "0")
    return where.find("poll") != std::string::npos || where.find("select") != std::string::npos ||
           where.find("wait_woken") != std::string::npos || where.find("n_tty_read") != std::string::npos;
  return true;
}

bool PtyProgram::WaitFor(const std::function<bool(const VtScreen&)>& check, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    Pump(3);
    // Twice, a little apart: a program between two timed waits of its key
    // loop also sits in poll for a moment.
    if (check(screen_) && Idle()) {
      Pump(3);
      if (check(screen_) && Idle()) return true;
    }
    if (Clock::now() >= deadline || !Running()) return false;
  }
}

bool PtyProgram::WaitText(int row, int col, const std::string& text, int timeoutMs) {
  return WaitFor([&](const VtScreen& s) { return s.At(row, col, text); }, timeoutMs);
}

void PtyProgram::Kill() {
  if (Running()) kill(pid_, SIGKILL);
}

}  // namespace tallimon::stress
