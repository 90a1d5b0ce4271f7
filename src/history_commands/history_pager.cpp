// The pager a long listing is shown through: $PAGER, else less when it is
// on the path, run by the shell with the text on its standard input.
#include "history_commands/history_pager.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <string>

#include "command/command_text.h"

namespace tallimon {

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string ChosenPager(const std::ostream& out) {
  if (&out != &std::cout || !::isatty(STDOUT_FILENO)) return "";
  if (const char* chosen = std::getenv("PAGER")) {
    const std::string pager = chosen;
    return pager == "cat" ? "" : pager;  // asked for none
  }
  return OnPath("less") ? "less -FRX" : "";
}

bool ShowThroughPager(std::ostream& out, std::string_view text) {
  const std::string pager = ChosenPager(out);
  if (pager.empty()) return false;
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
  FlushOutput(out);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return false;
  }
  if (child == 0) {
    ::dup2(pipe[0], STDIN_FILENO);
    ::setenv("LESS", "FRX", 0);  // as git leaves it for a bare "less"
    ::execl("/bin/sh", "sh", "-c", pager.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe[0]);
  // A pager quit before the end (q in less) closes its end: the rest is
  // not wanted, which is no failure.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(pipe[1], text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::close(pipe[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace tallimon
