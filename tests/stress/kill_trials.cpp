// Kill-during-save trials against the built program.
//
//   tallimon-kill-trials BINARY [--trials N] [--seed N] [--slow-ms N]
//                        [--slow-disk LIB] [--keep DIR] [--verbose]
//                        [--only TRIAL] [--kind NAME]... [--plant-mixed]
//
// Each trial makes generated books, drives the real program on a
// pseudo-terminal up to the key that starts a save (a quit, a month change,
// a confirmed change, the new-year set-up) and once to the end, which gives
// the files before and after that save. Then the same again on a fresh copy,
// killed with SIGKILL a random instant after that key. The program is
// started again on what the kill left (its start-up finishes or drops a
// half-done commit), and the books must read, agree with themselves, and be
// as a whole either the old set or the new one; a change the program had
// come back from (the next form or menu on the screen, waiting for a key)
// must be on disk. Everything random comes from the seed, so a run can be
// repeated, or one trial of it (--only; --keep DIR keeps its folders).
// --plant-mixed puts the old summary back after trials that ended all new,
// to see the checks catch a mixed set.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <tuple>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "books_check.h"
#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "generate_books.h"
#include "support/pty_program.h"

namespace fs = std::filesystem;
using namespace tallimon;
using namespace tallimon::stress;
using namespace tallimon::vt;

namespace {

const char* const kMonthNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};

// One key burst and what must be on the screen once the program has taken
// it and waits again. row 0: only wait until it is idle.
struct Step {
  Step(std::string k) : keys(std::move(k)) {}
  Step(std::string k, int r, int c, std::string t) : keys(std::move(k)), row(r), col(c), text(std::move(t)) {}
  std::string keys;
  int row = 0;
  int col = 0;
  std::string text;
};

enum class Kind { Quit, MonthChange, Entry, EntryDelete, IncomeEntry, QuickAmount, QuickDelete, QuickMove, Comment, NewYear };
constexpr int kKinds = 10;

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Quit: return "quit";
    case Kind::MonthChange: return "month change";
    case Kind::Entry: return "entry entered";
    case Kind::EntryDelete: return "entry deleted";
    case Kind::IncomeEntry: return "detailed S/I entry";
    case Kind::QuickMove: return "quick amount moved";
    case Kind::QuickAmount: return "quick amount";
    case Kind::QuickDelete: return "quick amount deleted";
    case Kind::Comment: return "daily comment";
    case Kind::NewYear: return "new-year set-up";
  }
  return "?";
}

// The names --kind takes.
const char* const kKindFlags[kKinds] = {"quit",  "month-change", "entry",       "entry-delete", "si-entry",
                                        "quick", "quick-delete", "quick-move", "comment",      "new-year"};

bool IsConfirmedChange(Kind kind) {
  return kind != Kind::Quit && kind != Kind::MonthChange && kind != Kind::NewYear;
}

struct Scenario {
  Kind kind;
  BooksShape shape;
  std::vector<Step> setup;
  std::string trigger;
  // What the screen shows once the save is done (ignored for a quit, which
  // is done when the program has ended).
  std::function<bool(const VtScreen&)> back;
  // After the trigger in the reference run, the steps that end the program
  // (its quit saves what the confirmed change should have put on disk).
  std::vector<Step> toQuit;
};

bool MainMenuShown(const VtScreen& s) { return s.At(3, 15, "Main Menu ") && s.At(13, 15, "R. Return to DOS/Quit"); }

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine_); }
  std::string Amount() {
    const int cents = Between(1, 999999);
    std::string text = std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
    return Between(1, 8) == 1 ? "-" + text : text;
  }

 private:
  std::mt19937_64 engine_;
};

void SelectMonth(std::vector<Step>& steps, const std::string& month) {
  steps.push_back({"1", 13, 20, "Enter month:[   ]"});
  steps.push_back({month + vtkeys::kEnter, 3, 49, " Working Month: " + Upper(month) + " "});
}

// The entry form: Date, Paid to, Comment, Cash/Check, Account, Amount.
std::vector<std::string> EntryFields(Dice& dice, int accounts) {
  const char* const payees[] = {"Zenith Fuel Co", "Acme Supply", "Corner Bakery", "Post Office", ""};
  return {std::to_string(dice.Between(1, 31)), payees[dice.Between(0, 4)], dice.Between(0, 1) ? "trial" : "",
          dice.Between(0, 1) ? std::to_string(dice.Between(100, 9999)) : "", std::to_string(dice.Between(1, accounts)),
          dice.Amount()};
}

void EnterExpense(std::vector<Step>& steps, Dice& dice, bool confirm, int accounts = 60) {
  const auto fields = EntryFields(dice, accounts);
  for (std::size_t i = 0; i + 1 < fields.size(); ++i) steps.push_back({fields[i] + vtkeys::kEnter});
  if (confirm)
    steps.push_back({fields.back() + vtkeys::kEnter, 19, 25, "Date       [  ]"});
  else
    steps.push_back({fields.back(), 24, 37, fields.back()});
}

BooksShape MakeShape(Kind kind, Dice& dice) {
  BooksShape shape;
  shape.seed = static_cast<std::uint32_t>(dice.Between(1, 1000000));
  shape.entries = dice.Between(5, 120);
  shape.quickDays = dice.Between(kind == Kind::QuickDelete || kind == Kind::QuickMove ? 1 : 0, 31);
  shape.startMonth = dice.Between(1, 12);
  return shape;
}

// books: the generated books the trial starts from, for the amounts a
// delete can take off.
Scenario MakeScenario(Kind kind, const BooksShape& shape, Dice& dice, const fs::path& books) {
  Scenario sc;
  sc.kind = kind;
  sc.shape = shape;
  const std::string month = kMonthNames[dice.Between(0, 11)];
  const std::string upper = Upper(month);
  const Step quitFromForm{vtkeys::kEnter, 19, 5, "1. Select a new working month"};
  auto toQuitFrom = [&](std::vector<Step> steps) {
    steps.push_back({"R"});
    return steps;
  };
  switch (kind) {
    case Kind::Quit:
    case Kind::MonthChange: {
      SelectMonth(sc.setup, month);
      if (dice.Between(0, 3) != 0) {
        // Something entered first, so that the month differs from its file
        // at least until confirmed work is saved at once.
        sc.setup.push_back({"2", 17, 5, "Purchase/Expense Menu"});
        sc.setup.push_back({"2", 19, 25, "Date       [  ]"});
        EnterExpense(sc.setup, dice, true);
        sc.setup.push_back(quitFromForm);
        sc.setup.push_back({"R", 13, 15, "R. Return to DOS/Quit"});
      }
      if (kind == Kind::Quit) {
        sc.trigger = "R";
      } else {
        std::string other = month;
        while (other == month) other = kMonthNames[dice.Between(0, 11)];
        sc.setup.push_back({"1", 13, 20, "Enter month:[   ]"});
        sc.setup.push_back({other, 13, 20, "Enter month:[" + other + "]"});
        sc.trigger = vtkeys::kEnter;
        const std::string shown = " Working Month: " + Upper(other) + " ";
        sc.back = [shown](const VtScreen& s) { return MainMenuShown(s) && s.At(3, 49, shown); };
        sc.toQuit = {{"R"}};
      }
      break;
    }
    case Kind::Entry:
      SelectMonth(sc.setup, month);
      sc.setup.push_back({"2", 17, 5, "Purchase/Expense Menu"});
      sc.setup.push_back({"2", 19, 25, "Date       [  ]"});
      EnterExpense(sc.setup, dice, false);
      sc.trigger = vtkeys::kEnter;
      sc.back = [](const VtScreen& s) { return s.At(19, 25, "Date       [  ]") && s.At(18, 5, "Entering P/E"); };
      sc.toQuit = toQuitFrom({{vtkeys::kEnter, 19, 5, "1. Select a new working month"}, {"R", 13, 15, "R. Return"}});
      break;
    case Kind::IncomeEntry:
      SelectMonth(sc.setup, month);
      sc.setup.push_back({"3", 17, 5, "Detailed Sales/Income Menu"});
      sc.setup.push_back({"2", 19, 25, "Date       [  ]"});
      EnterExpense(sc.setup, dice, false, 15);
      sc.trigger = vtkeys::kEnter;
      sc.back = [](const VtScreen& s) {
        return s.At(19, 25, "Date       [  ]") && s.At(18, 5, "Entering Detailed S/I");
      };
      sc.toQuit = toQuitFrom({{vtkeys::kEnter, 17, 5, "Detailed Sales/Income Menu"}, {"R", 13, 15, "R. Return"}});
      break;
    case Kind::EntryDelete:
      SelectMonth(sc.setup, month);
      sc.setup.push_back({"2", 17, 5, "Purchase/Expense Menu"});
      sc.setup.push_back({"3", 19, 5, "Expense # [   ]"});
      sc.setup.push_back({std::to_string(dice.Between(1, sc.shape.entries)) + vtkeys::kEnter, 20, 10, "Verify..."});
      sc.trigger = "Y";
      sc.back = [](const VtScreen& s) { return s.At(19, 5, "Expense # [   ]") && s.At(18, 5, "Deleting P/E"); };
      sc.toQuit = toQuitFrom({{vtkeys::kEnter, 19, 5, "1. Select a new working month"}, {"R", 13, 15, "R. Return"}});
      break;
    case Kind::QuickAmount:
    case Kind::QuickDelete:
    case Kind::QuickMove: {
      SelectMonth(sc.setup, month);
      sc.setup.push_back({"4", 17, 5, "Quick Sales/Income Menu"});
      const bool enter = kind == Kind::QuickAmount;
      const bool move = kind == Kind::QuickMove;
      const std::string title = enter ? "Entering Quick S/I" : move ? "Moving Quick S/I" : "Deleting Quick S/I";
      sc.setup.push_back({enter ? "2" : move ? "4" : "3", 18, 5, title});
      // The move's From fields stand one column left of the other forms'.
      const int labels = move ? 24 : 25;
      int day = dice.Between(1, 31);
      int account = dice.Between(1, 15);
      std::string amount = dice.Amount();
      if (!enter) {  // a delete or a move
        // Some or all of an amount the month holds.
        auto part = std::make_unique<LedgerState>();
        ReadMonthFileNamed(*part, books, Upper(month));
        std::vector<std::pair<int, int>> held;
        for (int d = 1; d <= kDays; ++d)
          for (int a = 1; a <= kSIAccounts; ++a)
            if (Cents(part->QuickAmounts(d, a)) > 0) held.emplace_back(d, a);
        if (!held.empty()) {
          std::tie(day, account) = held[static_cast<std::size_t>(dice.Between(0, static_cast<int>(held.size()) - 1))];
          const long long cents =
              dice.Between(0, 1) ? Cents(part->QuickAmounts(day, account))
                                 : dice.Between(1, static_cast<int>(Cents(part->QuickAmounts(day, account))));
          amount = std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
        }
      }
      sc.setup.push_back({std::to_string(day) + vtkeys::kEnter});
      sc.setup.push_back({std::to_string(account) + vtkeys::kEnter});
      if (move) {
        int toDay = day, toAccount = account;
        while (toDay == day && toAccount == account) {
          toDay = dice.Between(1, 31);
          toAccount = dice.Between(1, 15);
        }
        sc.setup.push_back({amount + vtkeys::kEnter, 19, 59, "  "});
        sc.setup.push_back({std::to_string(toDay) + vtkeys::kEnter});
        const std::string to = std::to_string(toAccount);
        sc.setup.push_back({to, 20, 59, to});
      } else {
        sc.setup.push_back({amount, 21, labels + 9, amount});
      }
      sc.trigger = vtkeys::kEnter;
      sc.back = [title, labels](const VtScreen& s) { return s.At(19, labels, "Date    [  ]") && s.At(18, 5, title); };
      sc.toQuit = toQuitFrom({{vtkeys::kEnter, 19, 5, "1. Select a New Working Month"}, {"R", 13, 15, "R. Return"}});
      break;
    }
    case Kind::Comment: {
      SelectMonth(sc.setup, month);
      sc.setup.push_back({"4", 17, 5, "Quick Sales/Income Menu"});
      sc.setup.push_back({"5", 20, 10, "Date of Comment   [  ]"});
      sc.setup.push_back({std::to_string(dice.Between(1, 31)) + vtkeys::kEnter, 22, 10, "New Comment     : ["});
      const char* const texts[] = {"Rain", "Sunny, hot", "market day", "closed", "x"};
      const std::string text = texts[dice.Between(0, 4)];
      sc.setup.push_back({text, 22, 29, text});
      sc.trigger = vtkeys::kEnter;
      sc.back = [](const VtScreen& s) { return s.At(20, 10, "Date of Comment   [  ]"); };
      sc.toQuit = toQuitFrom({{vtkeys::kEnter, 19, 5, "1. Select a New Working Month"}, {"R", 13, 15, "R. Return"}});
      break;
    }
    case Kind::NewYear: {
      if (dice.Between(0, 1) == 0) SelectMonth(sc.setup, month);
      sc.setup.push_back({"7", 6, 17, "Company Name:["});
      sc.setup.push_back({"NEXT YEAR CO" + vtkeys::kEnter});
      sc.setup.push_back({std::to_string(dice.Between(2027, 2040)) + vtkeys::kEnter, 10, 17, "Hit space bar"});
      sc.setup.push_back({" ", 10, 17, "WARNING"});
      sc.trigger = "Y";
      sc.back = [](const VtScreen& s) { return s.Contains("New Files Created Successfully") || MainMenuShown(s); };
      // The pause after the set-up ends at a key; then quit.
      sc.toQuit = {{"9", 13, 15, "R. Return to DOS/Quit"}, {"R"}};
      break;
    }
  }
  return sc;
}

struct Env {
  fs::path binary;
  fs::path slowDisk;
  int slowMs = 4;
  bool verbose = false;
};

std::map<std::string, std::string> ProgramEnv(const Env& env, std::uint64_t seed) {
  std::map<std::string, std::string> vars;
  if (!env.slowDisk.empty() && env.slowMs > 0) {
    vars["LD_PRELOAD"] = env.slowDisk.string();
    vars["TALLIMON_SLOW_MS"] = std::to_string(env.slowMs);
    vars["TALLIMON_SLOW_SEED"] = std::to_string(seed);
  }
  return vars;
}

// Start-up up to the main menu; the splash's pause is ended with a key the
// main menu ignores.
bool ReachMainMenu(PtyProgram& program) {
  if (!program.WaitFor([](const VtScreen& s) { return s.Contains("An Easy Accounting System") || MainMenuShown(s); }))
    return false;
  program.Send("9");
  return program.WaitFor(MainMenuShown);
}

bool RunSteps(PtyProgram& program, const std::vector<Step>& steps, std::string& where) {
  for (const Step& step : steps) {
    program.Send(step.keys);
    const bool ok = step.row == 0 ? program.WaitFor([](const VtScreen&) { return true; })
                                  : program.WaitText(step.row, step.col, step.text);
    if (!ok && (step.keys != "R" || program.Running())) {
      where = "no \"" + step.text + "\" at " + std::to_string(step.row) + "," + std::to_string(step.col) +
              " after keys \"" + step.keys + "\"\n" + program.Screen().Dump();
      return false;
    }
  }
  return true;
}

void ResetFolder(const fs::path& dir, const BooksShape& shape) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  GenerateBooks(dir, shape);
}

bool SameFiles(const YearFiles& a, const YearFiles& b) { return a == b; }

// The year subfolders the new-year set-up left (last year's books).
std::vector<fs::path> SubFolders(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_directory()) found.push_back(entry.path());
  return found;
}

struct KindFigures {
  int trials = 0;
  int killedInWindow = 0;  // alive and not yet back when killed
  int doneBeforeKill = 0;  // back at the form or menu (or ended) when killed
  int allOld = 0;
  int allNew = 0;
  int same = 0;  // the save wrote the bytes already there, and they stand
  int mixed = 0;
  int lost = 0;
  int unreadable = 0;
  int disagree = 0;
  int leftovers = 0;
  int restartFailed = 0;
  int lastYearMissing = 0;
  int halfCopies = 0;
  int recordsLeft = 0;  // a whole commit record the restart had to carry out
  int tempsLeft = 0;    // temporaries (no record) the restart had to drop
  int history = 0;      // the history not at the books' change
};

struct Failure {
  int trial;
  std::string text;
};

}  // namespace

int main(int argc, char** argv) {
  Env env;
  int trials = 100;
  std::uint64_t seed = 1;
  fs::path keep;
  int only = 0;
  bool plantMixed = false;
  //                   quit month P/E del S/I quick del move comment year
  int weights[kKinds] = {2, 2, 3, 2, 1, 2, 1, 1, 1, 1};
  bool kindChosen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << arg << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--trials") trials = std::atoi(value().c_str());
    else if (arg == "--seed") seed = std::strtoull(value().c_str(), nullptr, 10);
    else if (arg == "--slow-ms") env.slowMs = std::atoi(value().c_str());
    else if (arg == "--slow-disk") env.slowDisk = value();
    else if (arg == "--keep") keep = value();
    else if (arg == "--verbose") env.verbose = true;
    else if (arg == "--only") only = std::atoi(value().c_str());
    else if (arg == "--plant-mixed") plantMixed = true;
    else if (arg == "--kind") {
      // Only the named kinds (the option may be given more than once).
      const std::string name = value();
      if (!kindChosen) std::fill(std::begin(weights), std::end(weights), 0);
      kindChosen = true;
      const auto found = std::find(std::begin(kKindFlags), std::end(kKindFlags), name);
      if (found == std::end(kKindFlags)) {
        std::cerr << "tallimon-kill-trials: no kind '" << name << "'\n";
        return 2;
      }
      weights[found - std::begin(kKindFlags)] = 1;
    }
    else if (env.binary.empty()) env.binary = arg;
    else {
      std::cerr << "usage: tallimon-kill-trials BINARY [--trials N] [--seed N] [--slow-ms N] [--slow-disk LIB]\n";
      return 2;
    }
  }
  if (env.binary.empty() || !fs::exists(env.binary)) {
    std::cerr << "tallimon-kill-trials: no program at '" << env.binary.string() << "'\n";
    return 2;
  }
  env.binary = fs::absolute(env.binary);
  if (!env.slowDisk.empty()) env.slowDisk = fs::absolute(env.slowDisk);

  const fs::path base = keep.empty() ? fs::temp_directory_path() / ("tallimon-kill-" + std::to_string(getpid())) : keep;
  fs::create_directories(base);
  const fs::path refDir = base / "reference";
  const fs::path killDir = base / "killed";

  std::map<Kind, KindFigures> figures;
  std::vector<Failure> failures;
  int setupFailures = 0;
  const auto started = std::chrono::steady_clock::now();
  // A running estimate per kind of how long a save takes, from key to
  // the program waiting again; the kill lands uniformly within 1.3 times it.
  std::map<Kind, double> windowMs;

  for (int t = only > 0 ? only : 1; t <= (only > 0 ? only : trials); ++t) {
    Dice dice(seed * 1000003ULL + static_cast<std::uint64_t>(t));
    // The confirmed changes are the most and the most varied.
    std::discrete_distribution<int> pick(std::begin(weights), std::end(weights));
    std::mt19937 pickEngine(static_cast<std::uint32_t>(dice.Between(0, 1 << 30)));
    const Kind kind = static_cast<Kind>(pick(pickEngine));
    const BooksShape shape = MakeShape(kind, dice);
    ResetFolder(refDir, shape);
    const Scenario sc = MakeScenario(kind, shape, dice, refDir);
    KindFigures& fig = figures[kind];
    auto fail = [&](const std::string& text) {
      failures.push_back({t, std::string(KindName(kind)) + ": " + text});
      if (env.verbose) std::cerr << "trial " << t << " " << KindName(kind) << ": " << text << "\n";
    };

    // The reference run: the same keys, to the end.
    YearFiles before, after;
    double tookMs = 0;
    bool madeLastYear = false;
    {
      PtyProgram program(env.binary, refDir, ProgramEnv(env, seed + t));
      std::string where;
      if (!ReachMainMenu(program) || !RunSteps(program, sc.setup, where)) {
        ++setupFailures;
        fail("reference run did not reach the save: " + where + program.Screen().Dump());
        continue;
      }
      before = ReadYearFiles(refDir);
      const auto t0 = std::chrono::steady_clock::now();
      program.Send(sc.trigger);
      bool back;
      if (kind == Kind::Quit) back = program.WaitExit(10000) == 0;
      else back = program.WaitFor(sc.back);
      tookMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      if (!back) {
        ++setupFailures;
        fail("reference run did not come back from the save\n" + program.Screen().Dump());
        continue;
      }
      if (kind == Kind::MonthChange) after = ReadYearFiles(refDir);
      if (!sc.toQuit.empty() && !RunSteps(program, sc.toQuit, where)) {
        ++setupFailures;
        fail("reference run did not quit: " + where);
        continue;
      }
      if (program.WaitExit(10000) != 0) {
        ++setupFailures;
        fail("reference run did not end with status 0\n" + program.Screen().Dump());
        continue;
      }
      if (kind != Kind::MonthChange) after = ReadYearFiles(refDir);
      madeLastYear = kind == Kind::NewYear && !SubFolders(refDir).empty();
    }
    if (!keep.empty()) {
      // What the trial held the books against, for a look afterwards.
      for (const auto& [side, files] : {std::pair{"before", &before}, std::pair{"after", &after}}) {
        fs::remove_all(keep / side);
        fs::create_directories(keep / side);
        for (const auto& [name, bytes] : *files)
          if (bytes) std::ofstream(keep / side / name, std::ios::binary) << *bytes;
      }
    }
    // A quit or a month change after confirmed work was saved at once
    // rewrites the same bytes; every other save changes the books.
    const bool sameBytes = SameFiles(before, after);
    if (sameBytes && kind != Kind::Quit && kind != Kind::MonthChange) fail("the reference run changed no file");
    double& window = windowMs[kind];
    window = window == 0 ? tookMs : 0.8 * window + 0.2 * tookMs;

    // The killed run.
    ++fig.trials;
    ResetFolder(killDir, sc.shape);
    bool done = false;
    double delayMs = 0;
    {
      PtyProgram program(env.binary, killDir, ProgramEnv(env, seed + t + 7777));
      std::string where;
      if (!ReachMainMenu(program) || !RunSteps(program, sc.setup, where)) {
        ++setupFailures;
        --fig.trials;
        fail("killed run did not reach the save: " + where);
        continue;
      }
      if (!SameFiles(ReadYearFiles(killDir), before)) fail("the two runs differ before the save");
      delayMs = dice.Real(0, 1.3 * window);
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long long>(delayMs * 1000));
      program.Send(sc.trigger);
      while (std::chrono::steady_clock::now() < deadline) {
        program.Pump(0);
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      program.Pump(0);
      if (kind == Kind::Quit) done = !program.Running();
      else done = sc.back(program.Screen()) && program.Idle();
      program.Kill();
      program.WaitExit(5000);
    }
    if (done) ++fig.doneBeforeKill;
    else ++fig.killedInWindow;
    // What the kill left for the next start to put right.
    bool recordLeft = false, tempsLeft = false;
    for (const std::string& name : Leftovers(killDir)) {
      if (name == kCommitRecordName) recordLeft = true;
      else tempsLeft = true;
    }
    fig.recordsLeft += recordLeft;
    fig.tempsLeft += tempsLeft && !recordLeft;

    // Start again on what the kill left; its start-up recovers.
    YearFiles recovered;
    {
      PtyProgram program(env.binary, killDir, {});
      if (!ReachMainMenu(program)) {
        ++fig.restartFailed;
        fail("the program did not start again after the kill\n" + program.Screen().Dump());
      } else {
        recovered = ReadYearFiles(killDir);
        const auto left = Leftovers(killDir);
        if (!left.empty()) {
          ++fig.leftovers;
          fail("left after the restart: " + left.front());
        }
        program.Send("R");
        if (program.WaitExit(10000) != 0) fail("the restarted program did not quit cleanly");
      }
    }
    if (recovered.empty()) recovered = ReadYearFiles(killDir);
    if (plantMixed && recovered == after && before.at(kSummaryFileName) != after.at(kSummaryFileName)) {
      // A planted fault, to see the checks catch one: the old summary
      // beside the new month file.
      std::ofstream(killDir / kSummaryFileName, std::ios::binary) << *before.at(kSummaryFileName);
      recovered = ReadYearFiles(killDir);
    }

    const auto problems = ParseProblems(killDir);
    if (!problems.empty()) {
      ++fig.unreadable;
      fail("does not read: " + problems.front());
    }
    const auto disagreements = SummaryDisagreements(killDir);
    if (!disagreements.empty()) {
      ++fig.disagree;
      fail("summary disagrees with its month: " + disagreements.front());
    }
    // The history and the books at the same change.
    const auto history = HistoryDisagreements(killDir);
    if (!history.empty()) {
      ++fig.history;
      fail("the history disagrees with the books: " + history.front());
    }
    bool isOld = true, isNew = true;
    std::string oddFile;
    for (const auto& [name, bytes] : recovered) {
      const bool old = bytes == before.at(name);
      const bool now = bytes == after.at(name);
      isOld = isOld && old;
      isNew = isNew && now;
      if (!old && !now && oddFile.empty()) oddFile = name + " is neither the old nor the new file";
    }
    if (sameBytes && isOld) ++fig.same;
    else if (isOld) ++fig.allOld;
    else if (isNew) ++fig.allNew;
    else {
      ++fig.mixed;
      std::string which;
      for (const auto& [name, bytes] : recovered)
        which += " " + name + (bytes == before.at(name) ? "=old" : bytes == after.at(name) ? "=new" : "=neither");
      fail("mixed set (killed " + std::to_string(delayMs) + " ms after the key):" + which);
    }
    if (done && !isNew) {
      ++fig.lost;
      fail("lost: the program had come back from the save, but the books on disk are the old ones");
    }
    if (kind == Kind::NewYear && !isNew) {
      // Killed before the new year was decided: a copy of last year may or
      // may not stand, but never half a one.
      for (const fs::path& sub : SubFolders(killDir))
        if (!SameFiles(ReadYearFiles(sub), before)) {
          ++fig.halfCopies;
          fail("half a copy of last year left in " + sub.filename().string());
        }
    }
    if (isNew && madeLastYear) {
      bool kept = false;
      for (const fs::path& sub : SubFolders(killDir))
        if (SameFiles(ReadYearFiles(sub), before)) kept = true;
      if (!kept) {
        ++fig.lastYearMissing;
        fail("the new year is on disk but last year's books are not kept whole beside it");
      }
    }
    if (env.verbose)
      std::cerr << "trial " << t << " " << KindName(kind) << ": kill at " << delayMs << " ms of " << window
                << (done ? " (done)" : "") << (sameBytes && isOld ? " same" : isOld ? " old" : isNew ? " new" : " MIXED") << "\n";
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (keep.empty()) fs::remove_all(base);

  KindFigures total;
  std::printf("Kill trials: %d, seed %llu, %s\n", trials, static_cast<unsigned long long>(seed),
              env.slowDisk.empty() || env.slowMs <= 0
                  ? "disk as it is"
                  : ("slow disk: fsync/fdatasync/rename each delayed 0.." + std::to_string(env.slowMs) +
                     " ms (LD_PRELOAD " + env.slowDisk.filename().string() + ")")
                        .c_str());
  std::printf("  %-22s %6s %7s %6s %6s %6s %6s %6s %6s %5s\n", "kind", "trials", "in save", "after", "old", "new",
              "same", "mixed", "lost", "other");
  for (int k = 0; k < kKinds; ++k) {
    const Kind kind = static_cast<Kind>(k);
    const KindFigures& f = figures[kind];
    const int other =
        f.unreadable + f.disagree + f.leftovers + f.restartFailed + f.lastYearMissing + f.halfCopies + f.history;
    std::printf("  %-22s %6d %7d %6d %6d %6d %6d %6d %6d %5d%s\n", KindName(kind), f.trials, f.killedInWindow,
                f.doneBeforeKill, f.allOld, f.allNew, f.same, f.mixed, f.lost, other,
                IsConfirmedChange(kind) ? "  (confirmed change)" : "");
    total.trials += f.trials;
    total.killedInWindow += f.killedInWindow;
    total.doneBeforeKill += f.doneBeforeKill;
    total.allOld += f.allOld;
    total.allNew += f.allNew;
    total.same += f.same;
    total.mixed += f.mixed;
    total.lost += f.lost;
    total.unreadable += f.unreadable;
    total.disagree += f.disagree;
    total.leftovers += f.leftovers;
    total.restartFailed += f.restartFailed;
    total.lastYearMissing += f.lastYearMissing;
    total.halfCopies += f.halfCopies;
    total.recordsLeft += f.recordsLeft;
    total.tempsLeft += f.tempsLeft;
    total.history += f.history;
  }
  std::printf("  %-22s %6d %7d %6d %6d %6d %6d %6d %6d\n", "all", total.trials, total.killedInWindow,
              total.doneBeforeKill, total.allOld, total.allNew, total.same, total.mixed, total.lost);
  std::printf("  (in save: killed before the program was back; after: it was back, or had ended;\n"
              "   old/new: the whole set as before/after the save; same: a save of bytes already on disk)\n");
  std::printf("  kills that left a commit record for the restart to finish: %d; only temporaries to drop: %d\n",
              total.recordsLeft, total.tempsLeft);
  std::printf("  mixed sets: %d   lost confirmed changes: %d   histories not at the books' change: %d\n", total.mixed,
              total.lost, total.history);
  std::printf("  unreadable files: %d   summaries disagreeing with their month: %d   leftovers after restart: %d\n",
              total.unreadable, total.disagree, total.leftovers);
  std::printf("  restarts that failed: %d   new years without last year kept whole: %d   half copies of last "
              "year: %d\n  trials not run: %d\n",
              total.restartFailed, total.lastYearMissing, total.halfCopies, setupFailures);
  std::printf("  time: %.1f s\n", seconds);
  int shown = 0;
  for (const Failure& f : failures) {
    if (++shown > 12) {
      std::printf("  ... %zu failures in all\n", failures.size());
      break;
    }
    std::printf("  trial %d (--seed %llu): %s\n", f.trial, static_cast<unsigned long long>(seed), f.text.c_str());
  }
  const bool ok = total.mixed == 0 && total.lost == 0 && total.unreadable == 0 && total.disagree == 0 &&
                  total.leftovers == 0 && total.restartFailed == 0 && total.lastYearMissing == 0 &&
                  total.halfCopies == 0 && total.history == 0 && failures.empty() &&
                  setupFailures == 0;
  return ok ? 0 : 1;
}
