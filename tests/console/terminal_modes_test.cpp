// The real program's hold on the terminal's modes: raw while it runs,
// given back at a stop by SIGTSTP and taken again, with the page, when it
// goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/pty_program.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

namespace fs = std::filesystem;

// The program's terminal, by its own name for it.
fs::path TerminalOf(pid_t pid) { return fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/0"); }

termios ModesOf(const fs::path& terminal) {
  termios modes{};
  const int fd = open(terminal.c_str(), O_RDWR | O_NOCTTY);
  EXPECT_GE(fd, 0) << terminal;
  if (fd >= 0) {
    EXPECT_EQ(tcgetattr(fd, &modes), 0);
    close(fd);
  }
  return modes;
}

bool Raw(const termios& m) {
  return (m.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (m.c_iflag & (ICRNL | IXON)) == 0 &&
         (m.c_oflag & ONLCR) == 0 && m.c_cc[VMIN] == 1;
}

bool Cooked(const termios& m) {
  return (m.c_lflag & (ICANON | ECHO | ISIG)) == (ICANON | ECHO | ISIG) && (m.c_iflag & ICRNL) != 0 &&
         (m.c_oflag & ONLCR) != 0;
}

template <typename Check>
bool Eventually(Check check) {
  for (int i = 0; i < 200; ++i) {
    if (check()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(TerminalModes, RawWhileRunningGivenBackAtAStopAndAtTheEnd) {
  const fs::path binary = fs::current_path() / "tallimon";
  if (!fs::exists(binary)) GTEST_SKIP() << "no tallimon program in " << fs::current_path();
  testing::TempDir dir;
  fs::copy(fs::path(TALLIMON_SOURCE_DIR) / "data/demo", dir.Path(), fs::copy_options::recursive);
  vt::PtySetup setup;
  setup.term = "xterm-256color";
  setup.typeAhead = "9";
  vt::PtyProgram program(binary, dir.Path(), setup);
  ASSERT_TRUE(program.WaitText(3, 15, "Main Menu"));
  const fs::path terminal = TerminalOf(program.Pid());
  EXPECT_TRUE(Raw(ModesOf(terminal)));

  // A stop by SIGTSTP gives the terminal back before the program stops
  // and takes it again when it goes on. Here the program leads a session
  // of its own, where the system does not stop it (nobody could start it
  // again); it goes on at once, the same way.
  const std::size_t before = program.Output().size();
  ASSERT_EQ(kill(program.Pid(), SIGTSTP), 0);
  ASSERT_TRUE(Eventually([&] {
    program.Drain();
    return program.Output().find("Return to DOS/Quit", before) != std::string::npos;
  })) << "no page after the stop";
  const std::string after = program.Output().substr(before);
  // The normal screen, the cursor shown and the keypad's normal codes;
  // then the program's screen, its keypad codes, a clear and the page.
  const std::size_t left = after.find("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_LT(after.find("\x1b[?25h"), left);
  EXPECT_LT(after.find("\x1b[?1l"), left);
  const std::size_t back = after.find("\x1b[?1049h", left);
  ASSERT_NE(back, std::string::npos);
  EXPECT_NE(after.find("\x1b[?1h\x1b=", back), std::string::npos);
  EXPECT_LT(after.find("\x1b[2J", back), after.find("Return to DOS/Quit"));
  EXPECT_TRUE(Raw(ModesOf(terminal)));
  // Keys act after the stop: Down moves the highlight to line 2.
  program.Send(vt::vtkeys::kDown);
  ASSERT_TRUE(program.WaitFor([](const vt::VtScreen& s) {
    return s.At(7, 15, "2. Purchases") && s.CellAt(7, 20).bg != s.CellAt(6, 20).bg && s.CellAt(7, 20).bg > 0;
  }));

  // Once it has quit the terminal is as the user had it.
  program.Send("R");
  EXPECT_EQ(program.WaitExit(10000), 0);
  EXPECT_TRUE(Cooked(ModesOf(terminal)));
}

}  // namespace
}  // namespace tallimon
