// A second program on books that one already has open.
//
//   tallimon-second-program BINARY --slow-disk LIB [--rounds N] [--seed N]
//
// Round after round on generated books: the first program is started on a
// pseudo-terminal; a second one, started on the same folder (by its own
// path or through a symbolic link to it) while the first sits at its menu
// or is half-way through a save (its fsyncs held for seconds, so that its
// temporary file stands in the folder), must end with a non-zero status,
// name the first one's process id, and leave every file of the folder as it
// was, that temporary file included; so must "check --repair", a writer
// too. The commands that only read ("check", "export csv", "print
// pl-summary") run beside the first and give what they gave on the books
// before it started, touching nothing. Once the first is killed outright, a
// new start must open the books (no lock left behind) and find them whole.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "books_check.h"
#include "datafiles/file_io.h"
#include "generate_books.h"
#include "support/pty_program.h"

namespace fs = std::filesystem;
using namespace tallimon;
using namespace tallimon::stress;
using namespace tallimon::vt;

namespace {

bool MainMenuShown(const VtScreen& s) { return s.At(3, 15, "Main Menu ") && s.At(13, 15, "R. Return to DOS/Quit"); }

bool ReachMainMenu(PtyProgram& program) {
  if (!program.WaitFor([](const VtScreen& s) { return s.Contains("An Easy Accounting System") || MainMenuShown(s); }))
    return false;
  program.Send("9");
  return program.WaitFor(MainMenuShown);
}

// Every entry under the folder: its kind, bytes and change time, so that a
// rewrite with the same bytes shows too.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat st {};
    if (lstat(entry.path().c_str(), &st) != 0) continue;
    std::ostringstream text;
    text << st.st_mode << " " << st.st_ino << " " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << " "
         << st.st_ctim.tv_sec << "." << st.st_ctim.tv_nsec << "\n";
    if (S_ISREG(st.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      text << in.rdbuf();
    }
    files[fs::relative(entry.path(), dir).string()] = text.str();
  }
  return files;
}

std::vector<std::string> TempFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (IsTempName(entry.path().filename().string())) names.push_back(entry.path().filename().string());
  return names;
}

std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
  std::vector<std::string> names;
  for (const auto& [name, text] : a)
    if (!b.contains(name)) names.push_back(name + " removed");
    else if (b.at(name) != text) names.push_back(name + " changed");
  for (const auto& [name, text] : b)
    if (!a.contains(name)) names.push_back(name + " added");
  return names;
}

// A command of the program on the books: its status and what it wrote.
struct CommandRun {
  int status = -1;
  std::string out, err;
};

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

CommandRun RunCommand(const fs::path& binary, const fs::path& books, const std::string& args, const fs::path& scratch) {
  const std::string line = "'" + binary.string() + "' -C '" + books.string() + "' " + args + " >'" +
                           (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "' </dev/null";
  const int raw = std::system(line.c_str());
  CommandRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  run.out = FileText(scratch / "out");
  run.err = FileText(scratch / "err");
  return run;
}

const std::vector<std::string> kReaders = {"check", "export csv", "print pl-summary"};

}  // namespace

int main(int argc, char** argv) {
  fs::path binary, slowDisk;
  int rounds = 2;
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--slow-disk" && i + 1 < argc) slowDisk = fs::absolute(argv[++i]);
    else if (arg == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (arg == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (binary.empty()) binary = fs::absolute(arg);
    else {
      std::cerr << "usage: tallimon-second-program BINARY --slow-disk LIB [--rounds N] [--seed N]\n";
      return 2;
    }
  }
  if (binary.empty() || !fs::exists(binary) || slowDisk.empty() || !fs::exists(slowDisk)) {
    std::cerr << "tallimon-second-program: needs the program and the slow-disk library\n";
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  const fs::path base = fs::temp_directory_path() / ("tallimon-second-" + std::to_string(getpid()));
  int checks = 0, failed = 0;
  auto check = [&](bool ok, const std::string& what, int round, const std::string& detail = "") {
    ++checks;
    if (ok) return;
    ++failed;
    std::printf("  FAIL round %d: %s%s%s\n", round, what.c_str(), detail.empty() ? "" : ": ", detail.c_str());
  };

  for (int round = 1; round <= rounds; ++round) {
    // Odd rounds: the first program sits at its menu, the second comes by
    // the folder's own path. Even rounds: the first is half-way through a
    // save, the second comes through a symbolic link.
    const bool midSave = round % 2 == 0;
    fs::remove_all(base);
    const fs::path books = base / "books";
    fs::create_directories(books);
    BooksShape shape;
    shape.seed = seed * 100 + static_cast<unsigned>(round);
    shape.entries = 40;
    GenerateBooks(books, shape);
    fs::path secondPath = books;
    if (midSave) {
      // March with LF line ends: the same month, other bytes than the
      // program writes, so leaving it is a save (a month left unchanged in
      // its own bytes writes nothing).
      const std::string march = ReadWholeFile(books / "MAR.TMD");
      std::string lf;
      for (char c : march)
        if (c != '\r') lf += c;
      std::ofstream(books / "MAR.TMD", std::ios::binary | std::ios::trunc) << lf;
      secondPath = base / "link";
      fs::create_directory_symlink(books, secondPath);
    }

    std::map<std::string, std::string> env;
    if (midSave) {
      env["LD_PRELOAD"] = slowDisk.string();
      env["TALLIMON_SLOW_MS"] = "0";
      env["TALLIMON_HOLD_FSYNC_MS"] = "30000";  // killed long before
    }
    const auto wholeBefore = ReadYearFiles(books);
    std::vector<CommandRun> alone;
    for (const std::string& reader : kReaders) alone.push_back(RunCommand(binary, books, reader, base));
    PtyProgram first(binary, books, env);
    if (!ReachMainMenu(first)) {
      check(false, "the first program did not start", round, first.Screen().Dump());
      continue;
    }
    first.Send("1");
    first.WaitText(13, 20, "Enter month:[   ]");
    first.Send("mar\r");
    first.WaitText(3, 49, " Working Month: MAR ");
    std::string temp;
    if (midSave) {
      // Another month: the save of March starts and hangs in its first
      // fsync, its temporary file in the folder.
      first.Send("1");
      first.WaitText(13, 20, "Enter month:[   ]");
      first.Send("apr\r");
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
      while (TempFiles(books).empty() && std::chrono::steady_clock::now() < deadline) first.Pump(1);
      const auto temps = TempFiles(books);
      check(!temps.empty(), "the first program's save left no temporary file to look at", round);
      if (!temps.empty()) temp = temps.front();
    }
    const auto snapshot = Snapshot(books);

    {
      PtyProgram second(binary, secondPath, {});
      const int status = second.WaitExit(10000);
      if (status == -1) second.Kill();
      const std::string shown = second.Output();
      check(status > 0 && status < 128, "the second program ends with a non-zero status of its own", round,
            "status " + std::to_string(status));
      check(shown.find("process " + std::to_string(first.Pid())) != std::string::npos,
            "the second program names the first one's process id", round, shown.substr(0, 300));
      const auto changes = Differences(snapshot, Snapshot(books));
      check(changes.empty(), "the second program touches nothing", round, changes.empty() ? "" : changes.front());
      if (!temp.empty())
        check(fs::exists(books / temp), "the first program's temporary file survives the second start", round, temp);
      if (round <= 2) {
        std::string line = shown.substr(0, shown.find_first_of("\r\n"));
        std::printf("  round %d: second start ended with status %d: \"%s\"%s%s\n", round, status, line.c_str(),
                    temp.empty() ? "" : "; the first one's temporary file ", temp.c_str());
      }
    }
    {
      const CommandRun repair = RunCommand(binary, secondPath, "check --repair", base);
      check(repair.status == 3, "check --repair, a writer, is refused with status 3", round,
            "status " + std::to_string(repair.status));
      check(repair.err.find("process " + std::to_string(first.Pid())) != std::string::npos,
            "check --repair names the first one's process id", round, repair.err.substr(0, 300));
      for (std::size_t i = 0; i < kReaders.size(); ++i) {
        const CommandRun run = RunCommand(binary, secondPath, kReaders[i], base);
        check(run.status == alone[i].status && run.out == alone[i].out && !run.out.empty(),
              kReaders[i] + " reads beside the first program what it read before", round,
              "status " + std::to_string(run.status) + " " + run.err.substr(0, 300));
      }
      const auto changes = Differences(snapshot, Snapshot(books));
      check(changes.empty(), "the commands beside the first program touch nothing", round,
            changes.empty() ? "" : changes.front());
      if (round <= 2)
        std::printf("  round %d: check --repair refused with status %d; %zu readers beside the first program\n", round,
                    repair.status, kReaders.size());
    }
    check(first.Running(), "the first program runs on", round);

    first.Kill();
    check(first.WaitExit(5000) == 128 + 9, "the first program is killed", round);
    {
      PtyProgram third(binary, secondPath, {});
      check(ReachMainMenu(third), "a new start after the kill opens the books (no lock left)", round,
            third.Output().substr(0, 300));
      check(Leftovers(books).empty(), "the new start drops the killed save's temporary file", round);
      third.Send("R");
      check(third.WaitExit(10000) == 0, "the new start quits with status 0", round);
    }
    const auto problems = ParseProblems(books);
    check(problems.empty(), "the books read after the kill", round, problems.empty() ? "" : problems.front());
    if (midSave) {
      // The save was stopped before it was decided: the old set stands.
      check(ReadYearFiles(books) == wholeBefore, "the books are the old set after the killed save", round);
    }
  }
  fs::remove_all(base);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("Second program: %d rounds (idle first program; first half-way through a save, second through a "
              "symbolic link), %d checks, %d failed, %.1f s\n",
              rounds, checks, failed, seconds);
  return failed == 0 ? 0 : 1;
}
