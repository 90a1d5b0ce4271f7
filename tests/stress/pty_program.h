// The real program on a pseudo-terminal of 80x25 (TERM=xterm): keys in,
// the screen followed through VtScreen, and a way to tell that it has
// done all it was given and waits for the next key.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "vt_screen.h"

namespace tallimon::stress {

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

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts binary in dir with the given extra environment.
  PtyProgram(const std::filesystem::path& binary, const std::filesystem::path& dir,
             const std::map<std::string, std::string>& env = {});
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  pid_t Pid() const { return pid_; }
  const VtScreen& Screen() const { return screen_; }
  // Everything the program wrote, as bytes.
  const std::string& Output() const { return output_; }

  void Send(const std::string& bytes);
  // Reads what the program wrote for up to ms milliseconds.
  void Pump(int ms);
  // Alive and not yet reaped.
  bool Running();
  // The exit status once ended (waits up to ms); -1 while running, 128+sig
  // after a signal.
  int WaitExit(int ms);
  // Blocked waiting for a key, with every key sent read and the screen
  // output read: it has done all it was given.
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
  VtScreen screen_;
  std::string output_;
};

}  // namespace tallimon::stress
