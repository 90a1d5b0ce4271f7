// Children for the lock's tests: a process that runs a body and talks to
// its parent through pipes, and one that runs as the user nobody.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>

namespace tallimon {

// A child process running body; the two talk through pipes. The child
// ends with status 0 when body returns, 1 when it throws.
class Child {
 public:
  explicit Child(const std::function<void(Child&)>& body) {
    if (::pipe(ready_) != 0 || ::pipe(go_) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      int status = 0;
      try {
        body(*this);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
  }
  ~Child() {
    if (pid_ > 0) Kill();
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) ::close(fd);
  }
  pid_t Pid() const { return pid_; }
  // In the child.
  void Ready() { Send(ready_[1]); }
  void WaitGo() { Receive(go_[0]); }
  // In the parent.
  void WaitReady() { Receive(ready_[0]); }
  void Go() { Send(go_[1]); }
  int Finish() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Finish();
  }

 private:
  static void Send(int fd) {
    const char c = 'x';
    if (::write(fd, &c, 1) != 1) ::_exit(9);
  }
  static void Receive(int fd) {
    char c = 0;
    if (::read(fd, &c, 1) != 1) throw std::runtime_error("the other side went away");
  }
  int ready_[2] = {-1, -1};
  int go_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// Runs body as the user nobody in a child; its status as Child gives it.
inline int AsNobody(const std::function<void()>& body) {
  Child child([&](Child&) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(5);
    body();
  });
  return child.Finish();
}

}  // namespace tallimon
