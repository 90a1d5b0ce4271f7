// The real program on a pseudo-terminal, as a person's terminal would run
// it: its terminal set-up on terminfo, the terminal's own key sequences,
// the kernel's tty layer.
// Measures what only the whole process shows: the bytes it writes for one
// key, its CPU time per key, its wake-ups while idle, its start-up and its
// peak memory. Prints one JSON object on standard output.
//
//   tallimon-ptybench BINARY BOOKS [--keys N] [--idle SECONDS] [--term TERM]
//                     [--floors DIR] [--starts N]
//
// BOOKS is copied to a scratch folder for every session, so the program's
// saves never touch it. After each key the driver waits until the program
// has read everything sent and sleeps again in its key wait, so every key
// is drawn in full (no type-ahead lets curses skip an update).
//
// With --floors DIR the floor programs built beside the driver (floor-echo,
// floor-save) run on pseudo-terminals of their own, interleaved with the
// program's rows, so that a figure and its floor are taken on the same
// machine at the same moment: a key against an echo, a confirmed change
// against a two-file commit with the same flushes (and, for reference, one
// file written, flushed and renamed). Start-up has a driver of its own,
// pty-start (pty_start.c), that times the program and its floor alike.
#include <signal.h>
#include <sys/resource.h>
#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/pty_program.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string binary;
  fs::path books;
  int keys = 2000;
  int idleSeconds = 10;
  std::string term = "xterm-256color";
  fs::path floors;  // empty: no floor rows
  int starts = 20;  // saves timed, each beside its floors
};

// What the kernel says about a process: CPU time (ns, from schedstat, so
// finer than clock ticks), times it was put on a CPU, context switches and
// memory.
struct ProcSample {
  long long cpuNs = 0;
  long long runs = 0;
  long long voluntary = 0;
  long long involuntary = 0;
  long long hwmKb = 0;
};

std::string ReadProcFile(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

long long StatusField(const std::string& status, const std::string& key) {
  std::size_t at = status.find(key + ":");
  if (at == std::string::npos) return -1;
  return std::atoll(status.c_str() + at + key.size() + 1);
}

ProcSample Sample(pid_t pid) {
  ProcSample s;
  std::istringstream sched(ReadProcFile(pid, "schedstat"));
  long long waited = 0;
  sched >> s.cpuNs >> waited >> s.runs;
  const std::string status = ReadProcFile(pid, "status");
  s.voluntary = StatusField(status, "voluntary_ctxt_switches");
  s.involuntary = StatusField(status, "nonvoluntary_ctxt_switches");
  s.hwmKb = StatusField(status, "VmHWM");
  return s;
}

void Fail(const std::string& what) { throw std::runtime_error(what); }

// The key sequences of the terminal type, from its terminfo entry (keypad
// transmit mode, as the program switches it on).
struct KeyCodes {
  std::string up, down, pageDown, pageUp, backspace, end;
  std::size_t moveBytes = 0;  // one cursor move (cup) to the middle of the screen
};

KeyCodes LoadKeys(const std::string& term) {
  int err = 0;
  if (setupterm(const_cast<char*>(term.c_str()), -1, &err) != OK) Fail("unknown terminal type " + term);
  auto cap = [](const char* name) {
    const char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) Fail(std::string("terminfo lacks ") + name);
    return std::string(value);
  };
  KeyCodes keys{cap("kcuu1"), cap("kcud1"), cap("knp"), cap("kpp"), cap("kbs"), cap("kend")};
  keys.moveBytes = std::strlen(tiparm(cap("cup").c_str(), 11, 39));
  return keys;
}

class Session {
 public:
  // Starts the program in a scratch copy of books on an 80x25 pty, with no
  // environment but its terminal type, locale and home. Bytes in `waiting`
  // are typed before the program starts, so they are already there when it
  // first looks for a key.
  Session(const Options& options, const std::string& waiting, const std::string& binary = {},
          std::map<std::string, std::string> env = {})
      : dir_(ScratchCopy(options.books)) {
    tallimon::vt::PtySetup setup;
    setup.term = options.term;
    setup.inheritEnvironment = false;
    setup.env = std::move(env);
    setup.env["HOME"] = "/tmp";
    setup.typeAhead = waiting;
    program_.emplace(binary.empty() ? options.binary : binary, dir_, setup);
  }

  const fs::path& Dir() const { return dir_; }

  ~Session() {
    program_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pid_t Pid() const { return program_->Pid(); }
  bool Shows(const std::string& text) const { return program_->Screen().Contains(text); }

  // Types bytes; the output count starts afresh.
  void Send(const std::string& bytes) {
    program_->Drain();
    runsAtSend_ = Sample(Pid()).runs;
    mark_ = program_->Output().size();
    program_->Send(bytes);
  }

  // Waits until the program has taken everything typed, written its answer
  // and gone back to sleep waiting for a key; `expect`, when given, must
  // then stand on the screen. Returns the bytes it wrote since the Send.
  long long WaitIdle(const std::string& expect = {}, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      program_->Drain();
      if (Idle() && (expect.empty() || program_->Screen().Contains(expect))) {
        program_->Drain();
        return static_cast<long long>(program_->Output().size() - mark_);
      }
      if (std::chrono::steady_clock::now() > deadline) {
        std::string shown;
        for (int r = 1; r <= program_->Screen().Rows(); ++r) shown += "\n  |" + program_->Screen().Row(r);
        Fail("the program did not settle" + (expect.empty() ? std::string() : " showing \"" + expect + "\"") +
             "; the screen:" + shown);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(30));
    }
  }

  long long Key(const std::string& bytes, const std::string& expect = {}) {
    Send(bytes);
    return WaitIdle(expect);
  }

  // A lone Esc, then `expect`, a text only the screen it leads to shows.
  // The program takes an Esc with a key behind it within its escape delay
  // (25 ms) as Alt and that key, and sleeps in a timed poll meanwhile,
  // which looks like its key wait: the next key goes only once the delay
  // is well past and the screen has come.
  long long Esc(const std::string& expect) {
    Send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    return WaitIdle(expect);
  }

  // One key's output: the bytes, and the cells of the screen it changed
  // and the runs they form.
  struct Change {
    long long bytes = 0, cells = 0, runs = 0;
  };
  Change Measure(const std::string& bytes) {
    program_->Drain();
    const tallimon::vt::VtScreen before = program_->Screen();
    Change change;
    change.bytes = Key(bytes);
    program_->Screen().Compare(before, change.cells, change.runs);
    return change;
  }

  // Ends the program (a key or a signal) and returns its resource usage.
  rusage Finish(const std::string& quitKeys) {
    if (!quitKeys.empty()) {
      program_->Drain();
      program_->Send(quitKeys);
    } else {
      kill(Pid(), SIGTERM);
    }
    if (program_->WaitExit(20000) == -1) Fail("the program did not end");
    return program_->Usage();
  }

 private:
  static fs::path ScratchCopy(const fs::path& books) {
    char pattern[] = "/tmp/tallimon-ptybench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("mkdtemp failed");
    fs::copy(books, pattern, fs::copy_options::recursive);
    return pattern;
  }

  bool Idle() {
    if (!program_->WaitingForKey()) return false;
    // It has run since the key was typed, so this sleep is the next wait.
    return Sample(Pid()).runs > runsAtSend_;
  }

  fs::path dir_;
  std::optional<tallimon::vt::PtyProgram> program_;
  std::size_t mark_ = 0;
  long long runsAtSend_ = 0;
};

void WriteChange(std::ostream& json, const char* name, const Session::Change& change) {
  json << "\"" << name << "_bytes\": " << change.bytes << ", \"" << name << "_cells\": " << change.cells << ", \""
       << name << "_runs\": " << change.runs << ", ";
}

struct KeyLoop {
  double cpuUsPerKey = 0;
  double bytesPerKey = 0;
  double floorCpuUsPerKey = 0;  // the echo floor's, when one ran beside
};

// Sends the keys in turn, each to completion, and divides the process's
// CPU time and output by their number. With an echo floor, every key to
// the program is followed by one to the floor, so both are measured over
// the same stretch of time.
KeyLoop RunKeys(Session& session, const std::vector<std::string>& cycle, int count, Session* floor = nullptr) {
  const ProcSample before = Sample(session.Pid());
  const ProcSample floorBefore = floor != nullptr ? Sample(floor->Pid()) : ProcSample{};
  long long bytes = 0;
  for (int i = 0; i < count; ++i) {
    bytes += session.Key(cycle[static_cast<std::size_t>(i) % cycle.size()]);
    if (floor != nullptr) floor->Key("k");
  }
  const ProcSample after = Sample(session.Pid());
  KeyLoop loop{static_cast<double>(after.cpuNs - before.cpuNs) / 1000.0 / count, static_cast<double>(bytes) / count};
  if (floor != nullptr) loop.floorCpuUsPerKey = static_cast<double>(Sample(floor->Pid()).cpuNs - floorBefore.cpuNs) / 1000.0 / count;
  return loop;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

fs::path Floor(const Options& options, const char* name) { return options.floors / name; }

// The main menu reached with a key already waiting (the splash screen's
// pause ends at once, the key does nothing on the menu); then the idle
// program, one highlight move and the highlight moved to and fro.
void MenuSession(const Options& options, const KeyCodes& keys, std::ostream& json) {
  Session session(options, "9");
  session.WaitIdle("Main Menu");
  const ProcSample start = Sample(session.Pid());
  json << "\"start_cpu_us\": " << start.cpuNs / 1000.0 << ", \"start_hwm_kb\": " << start.hwmKb << ", ";

  const ProcSample idle0 = Sample(session.Pid());
  std::this_thread::sleep_for(std::chrono::seconds(options.idleSeconds));
  const ProcSample idle1 = Sample(session.Pid());
  json << "\"idle_seconds\": " << options.idleSeconds
       << ", \"idle_wakeups\": " << (idle1.voluntary - idle0.voluntary) + (idle1.involuntary - idle0.involuntary)
       << ", \"idle_cpu_us\": " << (idle1.cpuNs - idle0.cpuNs) / 1000.0 << ", ";

  // Line 1 to line 2 of the main menu.
  WriteChange(json, "menu_move", session.Measure(keys.down));
  std::optional<Session> echo;
  if (!options.floors.empty()) {
    echo.emplace(options, "", Floor(options, "floor-echo").string());
    echo->WaitIdle("ready");
  }
  const KeyLoop loop = RunKeys(session, {keys.up, keys.down}, options.keys, echo ? &*echo : nullptr);
  json << "\"menu_cpu_us_per_key\": " << loop.cpuUsPerKey << ", \"menu_bytes_per_key\": " << loop.bytesPerKey << ", ";
  if (echo) json << "\"menu_floor_cpu_us_per_key\": " << loop.floorCpuUsPerKey << ", ";
  session.Finish("R");
}

// January selected, the P/E menu, entry 1 opened for editing and a letter
// typed and taken back in its "paid to" field again and again; then the
// entry list paged to and fro.
void FormSession(const Options& options, const KeyCodes& keys, std::ostream& json) {
  Session session(options, "");
  session.WaitIdle("Main Menu");
  session.Key("1", "Enter month");
  session.Key("jan\r", "Main Menu");
  session.Key("2", "Purchase/Expense Menu");
  session.Key("4", "Expense #");
  session.Key("1\r");
  session.Key("\r");  // the day stays; on to "paid to"
  // The first letter typed blanks the rest of the field; the letter typed
  // after it is the usual key.
  session.Key("a");
  session.Key(keys.backspace);
  WriteChange(json, "form_key", session.Measure("a"));
  session.Key(keys.backspace);
  std::optional<Session> echo;
  if (!options.floors.empty()) {
    echo.emplace(options, "", Floor(options, "floor-echo").string());
    echo->WaitIdle("ready");
  }
  const KeyLoop form = RunKeys(session, {"a", keys.backspace}, options.keys, echo ? &*echo : nullptr);
  json << "\"form_cpu_us_per_key\": " << form.cpuUsPerKey << ", \"form_bytes_per_key\": " << form.bytesPerKey << ", ";
  if (echo) json << "\"form_floor_cpu_us_per_key\": " << form.floorCpuUsPerKey << ", ";
  session.Esc("6. Display All Purchases/Expenses");

  // A confirmed change: entry 1 opened again, Enter taken through its
  // fields and its amount changed; the Enter on the last one saves the
  // month, the summary and the change set of the history
  // before the form waits again. Timed from the key to that wait, in turns
  // with two save floors: a commit of two files of the month file's and
  // the summary's sizes with the same five flushes (the floor), and one
  // file of the month's size written, flushed and renamed (for reference).
  if (!options.floors.empty()) {
    const auto monthBytes = std::to_string(fs::file_size(options.books / "JAN.TMD"));
    const auto summaryBytes = std::to_string(fs::file_size(options.books / "SUMMARY.TMD"));
    Session one(options, "", Floor(options, "floor-save").string(),
                {{"FLOOR_SAVE_FILE", "FLOOR.TMD"}, {"FLOOR_SAVE_BYTES", monthBytes}});
    Session two(options, "", Floor(options, "floor-save").string(),
                {{"FLOOR_SAVE_FILE", "FLOOR.TMD"},
                 {"FLOOR_SAVE_BYTES", monthBytes},
                 {"FLOOR_SAVE_SECOND", "FLOORSUM.TMD"},
                 {"FLOOR_SAVE_SECOND_BYTES", summaryBytes}});
    one.WaitIdle("ready");
    two.WaitIdle("ready");
    session.Key("4", "Expense #");
    std::vector<double> confirm, commitFloor, oneFileFloor;
    auto timed = [](auto&& step) {
      const auto t0 = std::chrono::steady_clock::now();
      step();
      return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    };
    for (int i = 0; i < options.starts; ++i) {
      session.Key("1\r");
      for (int field = 1; field < 6; ++field) session.Key("\r");
      // The amount's first digit typed over, 1850.00 and 7850.00 in turns:
      // a save whose bytes are already on disk writes nothing, so each
      // Enter must change the entry.
      session.Key(i % 2 == 0 ? "7" : "1");
      confirm.push_back(timed([&] { session.Key("\r"); }));
      commitFloor.push_back(timed([&] { two.Key("s"); }));
      oneFileFloor.push_back(timed([&] { one.Key("s"); }));
    }
    if (!fs::exists(one.Dir() / "FLOOR.TMD") || !fs::exists(two.Dir() / "FLOORSUM.TMD"))
      Fail("a save floor wrote no file");
    json << "\"confirm_wall_us\": " << Median(confirm) << ", \"confirm_floor_wall_us\": " << Median(commitFloor)
         << ", \"confirm_one_file_wall_us\": " << Median(oneFileFloor) << ", \"confirms\": " << options.starts << ", ";
    session.Esc("6. Display All Purchases/Expenses");
    one.Finish("q");
    two.Finish("q");
  }

  session.Key("6", "Total No. of Entries");
  WriteChange(json, "list_turn", session.Measure(keys.pageDown));
  session.Key(keys.pageUp);
  const KeyLoop list = RunKeys(session, {keys.pageDown, keys.pageUp}, options.keys / 4);
  json << "\"list_cpu_us_per_key\": " << list.cpuUsPerKey << ", \"list_bytes_per_key\": " << list.bytesPerKey << ", ";
  session.Esc("6. Display All Purchases/Expenses");
  session.Key("R", "Main Menu");
  session.Finish("R");
}

// Every report once, on paper and on the screen, then the process's peak
// memory.
void ReportsSession(const Options& options, const KeyCodes& keys, std::ostream& json) {
  Session session(options, "");
  session.WaitIdle("Main Menu");
  session.Key("1", "Enter month");
  session.Key("jun\r", "Main Menu");
  // Printed reports: every line, the quick S/I report for four accounts and
  // both searches over the whole year.
  session.Key("6", "Printed Reports Menu");
  for (const char* choice : {"2", "3", "4", "5", "7", "8"}) session.Key(choice, "Printed Reports Menu");
  session.Key("6", "First Acct");
  session.Key("1\r2\r3\r4\r", "First Acct");
  session.Esc("8. P/L - Month/YTD Report");
  for (const std::string& choice : {std::string("0"), keys.end + "\r"}) {
    session.Key(choice, "Search for Acct");
    session.Key("1", "Start Month");
    session.Key("5\rjan\rdec\r", "Search for Acct");
    session.Key("R", "Printed Reports Menu");
  }
  session.Key("R", "Main Menu");
  // Screen reports: each shown, paged and left; the searches paged through.
  session.Key("5", "Screen Reports Menu");
  for (const char* choice : {"2", "3", "4", "5", "6"}) {
    session.Key(choice);
    session.Key(keys.pageDown);
    session.Esc("9. P/E - Selected Entries");
  }
  session.Key("7", "Profit/Loss");
  session.Key("\r", "Screen Reports Menu");
  for (const char* choice : {"9", "0"}) {
    session.Key(choice, "Search for Acct");
    session.Key("1", "Start Month");
    session.Key("5\rjan\rdec\r", "Hit any key");
    int pages = 0;
    for (;;) {
      session.Key(" ");
      if (session.Shows("Search for Acct")) break;
      if (++pages > 500) Fail("the search never ended");
    }
    session.Key("R", "Screen Reports Menu");
  }
  session.Key("R", "Main Menu");
  const ProcSample after = Sample(session.Pid());
  const rusage usage = session.Finish("R");
  json << "\"reports_hwm_kb\": " << after.hwmKb << ", \"reports_maxrss_kb\": " << usage.ru_maxrss << ", ";
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> plain;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Fail(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--keys") {
      options.keys = std::atoi(value().c_str());
    } else if (arg == "--idle") {
      options.idleSeconds = std::atoi(value().c_str());
    } else if (arg == "--term") {
      options.term = value();
    } else if (arg == "--floors") {
      options.floors = fs::absolute(value());
    } else if (arg == "--starts") {
      options.starts = std::atoi(value().c_str());
    } else {
      plain.push_back(arg);
    }
  }
  if (plain.size() != 2 || options.keys < 2 || options.starts < 1) {
    Fail("usage: tallimon-ptybench BINARY BOOKS [--keys N] [--idle SECONDS] [--term TERM] [--floors DIR] [--starts N]");
  }
  options.binary = fs::absolute(plain[0]).string();
  options.books = fs::absolute(plain[1]);
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    const KeyCodes keys = LoadKeys(options.term);
    std::ostringstream json;
    json << "{";
    MenuSession(options, keys, json);
    FormSession(options, keys, json);
    ReportsSession(options, keys, json);
    json << "\"move_bytes\": " << keys.moveBytes << ", \"keys\": " << options.keys << ", \"term\": \"" << options.term
         << "\"}";
    std::cout << json.str() << std::endl;
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallimon-ptybench: %s\n", e.what());
    return 1;
  }
}
