#include "support/pty_program.h"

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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace tallimon::vt {
namespace {

// The system calls a program sits in while it waits for a key: a poll or
// select of any kind, or a blocking read of its terminal (descriptor 0).
bool IsKeyWait(long number, const std::string& firstArgument) {
  switch (number) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
#ifdef SYS_epoll_pwait
    case SYS_epoll_pwait:
#endif
#ifdef SYS_epoll_pwait2
    case SYS_epoll_pwait2:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
      return true;
    case SYS_read:
      return firstArgument == "0x0";
    default:
      return false;
  }
}

std::string ReadProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& binary, const std::filesystem::path& dir, const PtySetup& setup)
    : screen_(setup.rows, setup.cols) {
  // With standard input closed (a CI job) the pty would take descriptor
  // 0 and be closed again in the child; hold the three low ones first.
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1) open("/dev/null", O_RDWR);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(setup.rows);
  size.ws_col = static_cast<unsigned short>(setup.cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
  if (!setup.typeAhead.empty() &&
      write(master_, setup.typeAhead.data(), setup.typeAhead.size()) != static_cast<ssize_t>(setup.typeAhead.size()))
    throw std::runtime_error("could not type ahead");

  std::map<std::string, std::string> vars;
  if (setup.inheritEnvironment) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const char* equals = std::strchr(*entry, '=');
      if (equals != nullptr) vars[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
    }
  }
  vars.erase("ESCDELAY");
  vars["TERM"] = setup.term;
  vars["LANG"] = "C.UTF-8";
  vars["LC_ALL"] = "C.UTF-8";
  for (const auto& [name, value] : setup.env) vars[name] = value;
  std::vector<std::string> envText;
  for (const auto& [name, value] : vars) envText.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& entry : envText) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::string path = binary.string();
  const std::string where = dir.string();
  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};

  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(master_);
    setsid();
    ioctl(slave_, TIOCSCTTY, 0);
    for (int fd = 0; fd <= 2; ++fd)
      if (slave_ != fd) dup2(slave_, fd);
    if (slave_ > 2) close(slave_);
    if (chdir(where.c_str()) != 0) _exit(126);
    execve(argv[0], argv, envp.data());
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

void PtyProgram::Drain() {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    output_.append(buffer, static_cast<std::size_t>(n));
    std::string replies;
    screen_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), replies);
    if (!replies.empty()) Send(replies);
  }
}

void PtyProgram::Pump(int ms) {
  pollfd fd{master_, POLLIN, 0};
  if (poll(&fd, 1, ms) <= 0) return;
  Drain();
}

bool PtyProgram::Running() {
  if (reaped_) return false;
  int status = 0;
  const pid_t got = wait4(pid_, &status, WNOHANG, &usage_);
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

bool PtyProgram::WaitingForKey() const {
  int pendingIn = 0;
  if (ioctl(slave_, FIONREAD, &pendingIn) != 0 || pendingIn != 0) return false;
  const std::string stat = ReadProcFile(pid_, "stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') return false;
  std::istringstream call(ReadProcFile(pid_, "syscall"));
  std::string number, firstArgument;
  if (call >> number) {
    if (number == "running") return false;
    call >> firstArgument;
    char* end = nullptr;
    const long value = std::strtol(number.c_str(), &end, 10);
    return *end == '\0' && IsKeyWait(value, firstArgument);
  }
  // Where the system call is hidden (no ptrace rights), the kernel function
  // the process sleeps in tells as much; failing that, asleep with all its
  // input read has to do.
  std::istringstream wchan(ReadProcFile(pid_, "wchan"));
  std::string where;
  if (wchan >> where && where != "0")
    return where.find("poll") != std::string::npos || where.find("select") != std::string::npos ||
           where.find("wait_woken") != std::string::npos || where.find("n_tty_read") != std::string::npos;
  return true;
}

bool PtyProgram::Idle() {
  if (!Running()) return false;
  int pendingOut = 0;
  if (ioctl(master_, FIONREAD, &pendingOut) != 0 || pendingOut != 0) return false;
  return WaitingForKey();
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

}  // namespace tallimon::vt
