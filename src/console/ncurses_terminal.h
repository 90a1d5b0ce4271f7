// The terminal for people: the controlling terminal, driven with the codes
// its terminfo entry gives. Shows the visible page at the top left in code page 437 and the 16-colour palette,
// reads keys in ReadKey's form, and puts the terminal back as it was on
// every way out of the program.
#pragma once

#include <memory>
#include <string>

#include "console/terminal.h"
#include "console/terminal_output.h"

namespace tallimon {

class NcursesTerminal : public Terminal {
 public:
  // Takes the terminal on stdin/stdout; throws std::runtime_error when they are
  // not a terminal or the terminal type is unknown. One at a time.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  std::string PollKey(int timeoutMs) override;
  void Present(const Page& page, const CursorState& cursor) override;
  void Beep() override;

  // The user left with Q or Esc from the size notice (the run ended with
  // TerminalClosed, signal 0): an ordinary quit, not a stop from outside.
  bool QuitFromNotice() const { return quitFromNotice_; }

 private:
  void Draw();
  // before: bytes to send first, in the same write.
  void Repaint(std::string before = {});
  void Resized();
  void Resume();
  void SetCursorShape(const CursorState& cursor);
  std::string ReadWaitingKey(bool& gotSomething);
  bool ReadTyped();
  void FollowResize();
  std::string TranslateChar(unsigned wc);

  Page page_{};
  CursorState cursor_{};
  bool havePage_ = false;  // a page has been presented
  bool drawn_ = false;     // page_ is what the terminal shows
  bool tooSmall_ = false;  // under 80x25: the notice is on show
  int shape_ = -1;         // last cursor shape sent, -1 none
  std::unique_ptr<TerminalOutput> output_;
  bool quitFromNotice_ = false;
};

// Puts the terminal back: the normal screen, cursor, shape
// and line mode. Safe to call more than once and when the terminal was never taken.
void RestoreTerminalNow();

}  // namespace tallimon
