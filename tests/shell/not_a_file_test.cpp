// Something other than a file where a data file belongs, and faults shown
// on row 25: a folder or a pipe in a data file's place stops the program
// naming it, and every fault that waits for a key says what to check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>

#include "datafiles/file_io.h"
#include "datafiles/file_printer.h"
#include "shell/error_trap.h"
#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TestProgram;

std::map<std::string, std::string> RegularFiles(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().filename() != ".tallimon.lock")
      files[entry.path().filename().string()] = ReadBytes(entry.path());
  return files;
}

// Fails the test as soon as the program waits on row 25's "Hit any key".
void NoHitAnyKey(TestProgram& t) {
  t.terminal.onKeyWait = [&t] {
    ASSERT_EQ(t.screen.RowText(25).find("Hit any key"), std::string::npos) << t.screen.RowText(25);
  };
}

TEST(NotAFile, InADataFilesPlaceItStopsTheProgramNamingTheFile) {
  enum Kind { kFolder, kPipe, kLink };
  struct Case {
    const char* name;
    const char* file;
    Kind kind;
    const char* keys;  // typed from the main menu ("\r" is Enter)
    bool writesFirst;  // the step saves the working month before it reads
  };
  const Case cases[] = {
      {"titles at start-up", "ACCTNAME.TMD", kFolder, "", false},
      {"summary at start-up", "SUMMARY.TMD", kPipe, "", false},
      {"month selected", "MAY.TMD", kFolder, "1may\r", false},
      {"month selected, a pipe", "MAY.TMD", kPipe, "1may\r", false},
      {"titles a link", "ACCTNAME.TMD", kLink, "", false},
      {"summary a link", "SUMMARY.TMD", kLink, "", false},
      {"month selected, a link", "JAN.TMD", kLink, "1jan\r", false},
      // JAN is selected, then the printed P/E search for account 27 reads
      // JAN to DEC: the working month and the summary are saved first.
      {"month read by the search", "MAR.TMD", kFolder, "1jan\r601" "27\rjan\rdec\r", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    t.CopyDemoBooks();
    const std::filesystem::path target = t.dir.Path() / c.file;
    const std::string bytes = ReadBytes(target);
    std::filesystem::remove(target);
    const std::filesystem::path elsewhere = t.dir.Path() / "elsewhere" / c.file;
    if (c.kind == kFolder) {
      std::filesystem::create_directory(target);
    } else if (c.kind == kPipe) {
      ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0) << errno;
    } else {
      // A link to a copy of the file kept outside the books: followed, it
      // would read well, and the next save would replace the link.
      std::filesystem::create_directory(elsewhere.parent_path());
      testing::WriteBytes(elsewhere, bytes);
      std::filesystem::create_symlink(elsewhere, target);
    }
    const auto before = RegularFiles(t.dir.Path());
    NoHitAnyKey(t);
    t.terminal.Type(c.keys);

    try {
      RunTallimon(t.program);
      ADD_FAILURE() << "the program did not stop";
    } catch (const NotAFile& stop) {
      EXPECT_EQ(stop.File(), c.file);
      const std::string message = stop.what();
      const char* kind = c.kind == kFolder ? " is a folder" : c.kind == kPipe ? " is a pipe" : " is a symbolic link";
      EXPECT_EQ(message.rfind(std::string(c.file) + kind, 0), 0u) << message;
    }
    EXPECT_TRUE(t.terminal.Empty());
    if (!c.writesFirst) {
      EXPECT_EQ(RegularFiles(t.dir.Path()), before);
    }
    // What stood in the file's place is left as it was.
    const auto status = std::filesystem::symlink_status(target);
    EXPECT_TRUE(c.kind == kFolder  ? std::filesystem::is_directory(status)
                : c.kind == kPipe  ? std::filesystem::is_fifo(status)
                                   : std::filesystem::is_symlink(status));
    if (c.kind == kLink) {
      EXPECT_EQ(ReadBytes(elsewhere), bytes);
    }
  }
}

// A folder put in a file's place while the program runs is met when the
// file is next written: the save of the month and the summary on quitting,
// a report appended to PRINTER.TXT. The program stops there naming it, the
// same on every try, rather than wait on row 25 for a fault that no retry
// gets past; the folder is left as it was and nothing is written in it.
TEST(NotAFile, AFolderMetWhenAFileIsWrittenStopsTheProgramNamingIt) {
  struct Case {
    const char* file;
    const char* keys;  // typed from the main menu ("\r" is Enter)
  };
  const Case cases[] = {
      {"JAN.TMD", "1jan\rr"},
      {"SUMMARY.TMD", "1jan\rr"},
      // The printed P/E search for account 27 saves JAN and the summary,
      // then prints.
      {"PRINTER.TXT", "1jan\r601" "27\rjan\rdec\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TestProgram t;
    t.CopyDemoBooks();
    FilePrinter paper(t.dir.Path() / "PRINTER.TXT");
    Program program(t.terminal, paper, t.clock, t.dir.Path());
    const std::filesystem::path target = t.dir.Path() / c.file;
    // Once JAN has been read, the file is taken away and a folder put in
    // its place.
    bool swapped = false;
    t.terminal.onKeyWait = [&] {
      EXPECT_EQ(program.screen.RowText(25).find("Hit any key"), std::string::npos) << program.screen.RowText(25);
      if (swapped || program.state.WorkingMonth != "JAN") return;
      swapped = true;
      std::filesystem::remove(target);
      std::filesystem::create_directory(target);
    };
    t.terminal.Type(c.keys);
    try {
      RunTallimon(program);
      ADD_FAILURE() << "the program did not stop";
    } catch (const NotAFile& stop) {
      EXPECT_EQ(stop.File(), c.file);
      EXPECT_EQ(std::string(stop.what()).rfind(std::string(c.file) + " is a folder, not a data file.", 0), 0u)
          << stop.what();
      EXPECT_NE(stop.Detail().find(FolderText(t.dir.Path())), std::string::npos) << stop.Detail();
    } catch (const testing::ScriptExhausted&) {
      ADD_FAILURE() << "the program waited for a key instead of stopping";
    }
    EXPECT_TRUE(swapped);
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::symlink_status(target)));
    EXPECT_TRUE(std::filesystem::is_empty(target));
    for (const auto& entry : std::filesystem::directory_iterator(t.dir.Path()))
      EXPECT_FALSE(IsTempName(entry.path().filename().string())) << entry.path();
  }
}

// A books folder the program may not write to is said so at start, naming
// it, before the main menu takes a key; the menus still open. Run as
// another user when the test runs as root, for whom no mode is read-only.
TEST(ReadOnlyBooks, StartUpSaysNothingCanBeSavedThere) {
  TestProgram t;
  t.CopyDemoBooks();
  ASSERT_EQ(::chmod(t.dir.Path().c_str(), 0555), 0);
  const bool root = ::geteuid() == 0;
  const pid_t child = root ? ::fork() : 0;
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && ::setuid(65534) != 0) ::_exit(3);
    // The first key waited for is the notice's; then R on the main menu
    // quits with no month.
    std::string top;
    t.terminal.onKeyWait = [&] {
      if (!t.terminal.Empty()) return;
      if (top.empty()) {
        top = t.screen.RowText(1) + t.screen.RowText(2);
        t.terminal.Type(" ");
      } else {
        t.terminal.Type("r");
      }
    };
    const int status = RunTallimon(t.program);
    const bool named = top.rfind("Nothing can be saved in the books folder", 0) == 0 &&
                       top.find(FolderText(t.dir.Path()) + ": the program may not write there.") != std::string::npos;
    if (!root) {
      EXPECT_TRUE(named) << top;
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(t.terminal.Empty());
    }
    if (root) ::_exit(named && status == 0 && t.terminal.Empty() ? 0 : 1);
  } else {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  ::chmod(t.dir.Path().c_str(), 0700);
  // Books that may be written to say nothing of it.
  TestProgram writable;
  writable.CopyDemoBooks();
  std::string top;
  writable.terminal.onKeyWait = [&] {
    if (!writable.terminal.Empty()) return;
    top = writable.screen.RowText(1);
    writable.terminal.Type("r");
  };
  EXPECT_EQ(RunTallimon(writable.program), 0);
  EXPECT_EQ(top.find("Nothing can be saved"), std::string::npos) << top;
}

TEST(RowMessages, EveryFaultThatWaitsForAKeySaysWhatToCheck) {
  struct Case {
    const char* name;
    int code;
    std::string message;
  };
  const Case cases[] = {
      {"a folder met in a file's place half-way through a step", FailureCodeForErrno(EISDIR),
       "Please check the books folder."},
      {"a name already taken", FailureCodeForErrno(EEXIST), "Please check the books folder."},
      {"a loop of links", FailureCodeForErrno(ELOOP), "Please check the books folder."},
      {"any other system error", FailureCodeForErrno(EINVAL), "Please check the books folder."},
      {"a code of no table", 99, "Please check the books folder."},
      {"disk full", failure::kDiskFull, "Please check disk/drive."},
      {"printer", failure::kDeviceTimeout, "Please check printer/paper."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    std::string row25;
    t.terminal.onKeyWait = [&] { row25 = t.screen.RowText(25); };
    t.terminal.Keys({" "});
    int tries = 0;
    RetryStep(t.program, [&] {
      if (++tries == 1) throw FileError(c.code, "test");
    });
    EXPECT_EQ(row25.substr(4, 40), c.message + std::string(40 - c.message.size(), ' '));
    EXPECT_EQ(row25.substr(44, 24), "Hit any key to continue.");
  }
}

// The save on quitting finds a folder where its temporary file would go:
// the fault is named on row 25, and once the folder is gone the same save
// is done again after the key.
TEST(RowMessages, AFolderInATemporaryFilesPlaceIsReportedAndTheSaveRetried) {
  TestProgram t;
  t.CopyDemoBooks();
  // JAN.TMD with LF line ends: the same month, other bytes than the
  // program writes, so quitting saves it.
  std::string jan = ReadBytes(t.dir.Path() / "JAN.TMD");
  std::erase(jan, '\r');
  testing::WriteBytes(t.dir.Path() / "JAN.TMD", jan);
  t.terminal.Type("1jan\r");
  t.terminal.Keys({"r"});
  std::vector<std::filesystem::path> folders;
  // The next temporary names a save takes: each save counts on from here,
  // with the random part held fixed.
  const std::string fixed = "0123456789abcdef";
  FixTempNameRandomPart(fixed);
  const std::string probe = TempFileFor(t.dir.Path() / "JAN.TMD").filename().string();
  const std::string counted = probe.substr(0, probe.size() - fixed.size() - 5);  // ".JAN.TMD.<pid>-<n>"
  const std::string stem = counted.substr(0, counted.rfind('-') + 1);         // ".JAN.TMD.<pid>-"
  const int next = std::stoi(counted.substr(stem.size())) + 1;
  for (int n = next; n < next + 8; ++n) {
    folders.push_back(t.dir.Path() / (stem + std::to_string(n) + "-" + fixed + ".tmp"));
    std::filesystem::create_directory(folders.back());
  }
  std::string row25;
  t.terminal.onKeyWait = [&] {
    if (t.screen.RowText(25).find("Hit any key") == std::string::npos) return;
    row25 = t.screen.RowText(25);
    for (const auto& folder : folders) std::filesystem::remove(folder);
    t.terminal.Keys({" "});
  };
  EXPECT_EQ(RunTallimon(t.program), 0);
  FixTempNameRandomPart("");
  EXPECT_EQ(row25.substr(4, 30), "Please check the books folder.");
  EXPECT_TRUE(t.terminal.Empty());
  for (const auto& entry : std::filesystem::directory_iterator(t.dir.Path()))
    EXPECT_FALSE(IsTempName(entry.path().filename().string())) << entry.path();
}

}  // namespace
}  // namespace tallimon
