// The real program on a pseudo-terminal (80x25 unless told): keys in, the
// screen followed through VtScreen, and a way to tell that it has done all
// it was given and waits for the next key. The stress trials and the pty
// benchmarks drive the program through it.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/vt_screen.h"

namespace tallimon::vt {

// Keys as xterm sends them with the keypad in application mode.
namespace vtkeys {
inline const std::string kEnter = "\r";
inline const std::string kEsc = "\x1b";
inline const std::string kUp = "\x1bOA";
inline const std::string kDown = "\x1bOB";
inline const std::string kRight = "\x1bOC";
inline const std::string kLeft = "\x1bOD";
inline const std::string kPgUp = "\x1b[5~";
inline const std::string kPgDn = "\x1b[6~";
}  // namespace vtkeys

struct PtySetup {
  PtySetup() = default;
  // Extra environment on top of the caller's own.
  PtySetup(std::map<std::string, std::string> extra) : env(std::move(extra)) {}  // NOLINT: a map stands for it

  std::string term = "xterm";
  // false: the program gets only TERM, LANG, LC_ALL and env, none of the
  // caller's environment.
  bool inheritEnvironment = true;
  std::map<std::string, std::string> env;
  // Typed before the program starts, so it is waiting at its first look
  // for a key.
  std::string typeAhead;
  int rows = 25, cols = 80;
};

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts binary in dir. Everything the child needs is prepared before
  // the fork: between fork and exec it spends no CPU worth counting.
  PtyProgram(const std::filesystem::path& binary, const std::filesystem::path& dir, const PtySetup& setup = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t Pid() const { return pid_; }
  const VtScreen& Screen() const { return screen_; }
  // Everything the program wrote, as bytes.
  const std::string& Output() const { return output_; }

  void Send(const std::string& bytes);
  // Reads what the program has written so far, without waiting.
  void Drain();
  // Reads what the program wrote for up to ms milliseconds.
  void Pump(int ms);
  // Alive and not yet reaped.
  bool Running();
  // The exit status once ended (waits up to ms); -1 while running, 128+sig
  // after a signal.
  int WaitExit(int ms);
  // The resource usage of the ended program.
  const rusage& Usage() const { return usage_; }
  // Asleep waiting for a key with every key sent read.
  bool WaitingForKey() const;
  // WaitingForKey, and all its screen output read: it has done all it was
  // given.
  bool Idle();
  // Pumps until the check holds while the program is idle; false after
  // timeoutMs.
  bool WaitFor(const std::function<bool(const VtScreen&)>& check, int timeoutMs = 10000);
  bool WaitText(int row, int col, const std::string& text, int timeoutMs = 10000);
  void Kill();

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  rusage usage_{};
  VtScreen screen_;
  std::string output_;
};

}  // namespace tallimon::vt
