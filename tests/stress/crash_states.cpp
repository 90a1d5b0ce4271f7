// Every crash state of the program's changes, replayed. Each change (a
// typed entry, the first one, a deletion, an import, an undo, check
// --repair, two saves in a row, the new-year set-up) is made once on
// generated books with its disk steps recorded (file_io.h's DiskStep).
// Then for a cut after every step, each state the disk may hold is made in
// a folder of its own (the model is crash_model.h's):
//   - a folder's unflushed entries (names made, renamed, removed since its
//     last flush) each kept or lost, every subset of them (a sample when
//     there are many);
//   - the files' unflushed writes all lost, all kept, or torn half-way.
// In each state the readers (check, history, export csv, the undo preview)
// are run, then a writer's start recovers the books, then the readers
// again. A state fails when:
//   - the books and the history after recovery are not one of the sets
//     the change passes through (the old, the new, or one between two of
//     its commits): a mixed set;
//   - the history after recovery is damaged, or disagrees with the books
//     in anything but what the change started from: a damaged history;
//   - a reader's words before recovery differ from its words after it: a
//     reader disagreeing with recovery.
// A recovery that itself moves the books or the history is cut again at
// every step of its own and recovered once more, judged the same way.
//
//   tallimon-crash-states [--seed N] [--sample N] [--only NAME]
// Exit 0 when every state holds.
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "books/devices.h"
#include "books/entry_tables.h"
#include "books/ledger_state.h"
#include "cli/command_line.h"
#include "command/books_access.h"
#include "datafiles/books_lock.h"
#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "datafiles/new_year.h"
#include "generate_books.h"
#include "history/history_file.h"
#include "crash_model.h"

namespace fs = std::filesystem;
using namespace tallimon;
using namespace tallimon::crash_model;

namespace {


class StillClock : public Clock {
 public:
  std::string DateText() override { return "01-05-2027"; }
};

Files ReadFolder(const fs::path& dir) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name == kWriterLockName) continue;
    files[name] = ReadWholeFile(entry.path());
  }
  return files;
}

void WriteFolder(const fs::path& dir, const Files& files) {
  for (const auto& [name, bytes] : files) {
    const fs::path file = dir / name;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) throw std::runtime_error("cannot write " + file.string());
    std::fclose(out);
  }
}

// The books and the history as a set: the fourteen files and the history,
// none and one of no change alike.
std::string SetOf(const Files& files) {
  std::string set;
  for (const std::string& name : YearBookNames()) {
    const auto it = files.find(name);
    set += name + (it == files.end() ? std::string("\x01-") : "\x01" + it->second) + "\x02";
  }
  const auto history = files.find(kHistoryFileName);
  if (history != files.end() && history->second != kHistoryHeader) set += history->second;
  return set;
}

// Which subsets of the pending folder changes are tried: all of them when
// few, otherwise all, none, each one alone kept or lost (unless brief, as
// for a recovery cut again), and a sample.
std::vector<std::vector<bool>> Subsets(std::size_t n, int sample, bool brief, std::mt19937& random) {
  std::vector<std::vector<bool>> subsets;
  if (n <= 8) {
    for (std::uint32_t bits = 0; bits < (1u << n); ++bits) {
      std::vector<bool> kept(n);
      for (std::size_t i = 0; i < n; ++i) kept[i] = (bits >> i & 1) != 0;
      subsets.push_back(kept);
    }
    return subsets;
  }
  subsets.push_back(std::vector<bool>(n, true));
  subsets.push_back(std::vector<bool>(n, false));
  for (std::size_t i = 0; i < n && !brief; ++i) {
    std::vector<bool> one(n, false), allBut(n, true);
    one[i] = true;
    allBut[i] = false;
    subsets.push_back(one);
    subsets.push_back(allBut);
  }
  for (int k = 0; k < sample; ++k) {
    std::vector<bool> kept(n);
    for (std::size_t i = 0; i < n; ++i) kept[i] = (random() & 1) != 0;
    subsets.push_back(kept);
  }
  return subsets;
}

int Run(const fs::path& dir, std::vector<std::string> args, std::string* text = nullptr) {
  args.insert(args.begin(), {"-C", dir.string()});
  StillClock clock;
  std::ostringstream out, err;
  const int status = RunCommandLine(args, out, err, clock);
  if (text) *text = std::to_string(status) + "\n" + out.str() + err.str();
  return status;
}

std::string Readers(const fs::path& dir) {
  std::string all;
  for (const std::vector<std::string>& reader :
       std::vector<std::vector<std::string>>{{"check"}, {"history"}, {"export", "csv"}, {"undo"}}) {
    std::string text;
    Run(dir, reader, &text);
    all += reader[0] + ": " + text + "\n";
  }
  return all;
}

struct Tally {
  long tried = 0, states = 0, mixed = 0, damaged = 0, readers = 0, failedStarts = 0, secondCuts = 0;
  int shown = 0;
  void Show(const std::string& what) {
    if (++shown <= 6) std::cout << "  !! " << what << "\n";
  }
};

struct Scenario {
  std::string name;
  std::function<void(const fs::path&)> setUp;   // books to start from
  std::function<void(const fs::path&)> change;  // the change replayed
};

class Replayer {
 public:
  Replayer(const std::set<std::string>& accepted, Files start, int sample, unsigned seed)
      : accepted_(accepted), start_(std::move(start)), sample_(sample), random_(seed) {}

  void Replay(const Files& before, const std::vector<DiskStep>& steps, int depth, Tally& tally) {
    std::size_t step = 0;
    for (const Cut& cut : Cuts(before, steps)) {
      for (const Writes writes : {Writes::kLost, Writes::kKept, Writes::kTorn}) {
        if (depth > 0 && writes == Writes::kTorn) continue;
        for (const std::vector<bool>& kept : Subsets(cut.pending.size(), depth > 0 ? sample_ / 8 : sample_, depth > 0, random_))
          Judge(StateOf(cut, kept, writes), depth, "cut after step " + std::to_string(step), tally);
      }
      ++step;
      if (depth == 0 && step % 10 == 0)
        std::cout << "    " << step << " of " << steps.size() + 1 << " cuts, " << tally.states << " states" << std::endl;
    }
  }

 private:
  void Judge(const Files& state, int depth, const std::string& where, Tally& tally) {
    // Many choices give the same disk (a name lost with bytes that were
    // never flushed, ...): each is judged once.
    std::string key = std::to_string(depth);
    for (const auto& [name, bytes] : state) key += "\x01" + name + "\x02" + bytes;
    ++tally.tried;
    if (!judged_.insert(std::hash<std::string>{}(key)).second) return;
    ++tally.states;
    PrivateFolder folder("tallimon-crash-state");
    const fs::path dir = folder.Path() / "books";
    fs::create_directory(dir);
    WriteFolder(dir, state);
    const std::string before = Readers(dir);
    std::vector<DiskStep> recovery;
    try {
      WatchDiskSteps(&recovery);
      CommandBooks writer(dir, BooksAccess::kWrite);
      WatchDiskSteps(nullptr);
    } catch (const std::exception& e) {
      WatchDiskSteps(nullptr);
      ++tally.failedStarts;
      tally.Show(where + ": the start failed: " + e.what());
      return;
    }
    const Files after = ReadFolder(dir);
    if (!accepted_.count(SetOf(after))) {
      ++tally.mixed;
      tally.Show(where + ": a mixed set");
    }
    if (HistoryDamaged(dir, after)) {
      ++tally.damaged;
      tally.Show(where + ": a damaged history");
    }
    if (const std::string now = Readers(dir); now != before) {
      ++tally.readers;
      tally.Show(where + ": the readers said\n" + before + "and after recovery\n" + now);
    }
    // The recovery's own writes, cut in their turn, when it moves the
    // books or the history (removing what a stop left over only repeats
    // states already judged).
    bool moves = false;
    for (const DiskStep& step : recovery)
      moves = moves || step.kind == DiskStep::kRename || step.kind == DiskStep::kTruncate ||
              (step.kind == DiskStep::kRemove && step.name == kHistoryFileName);
    if (depth == 0 && moves) {
      ++tally.secondCuts;
      Replay(state, recovery, 1, tally);
    }
  }

  // Damaged, or holding the books otherwise than the change's start did
  // (a change made outside the program, in the repair's case).
  bool HistoryDamaged(const fs::path& dir, const Files& after) const {
    std::string text;
    Run(dir, {"check"}, &text);
    if (text.find("is damaged") != std::string::npos) return true;
    const auto history = after.find(kHistoryFileName);
    if (history == after.end()) return false;
    const History read = ReadHistory(history->second);
    if (!read.fault.empty()) return true;
    std::map<std::string, std::string> checks;
    for (const std::string& name : YearBookNames())
      if (after.count(name)) checks[name] = CheckHex(BytesCheck(after.at(name)));
    const HistoryVerdict verdict = VerifyHistory(read, checks);
    if (!verdict.faults.empty()) return true;
    for (const ChangeSet::File& file : verdict.outside)
      if (!start_.count(file.name) || after.at(file.name) != start_.at(file.name)) return true;
    return false;
  }

  const std::set<std::string>& accepted_;
  std::set<std::size_t> judged_;
  Files start_;
  int sample_;
  std::mt19937 random_;
};

// An entry typed into APR and saved as the entry screen saves it.
void TypeEntry(const fs::path& dir, int day, double amount) {
  CommandBooks books(dir, BooksAccess::kWrite);
  LedgerState& state = books.State();
  LoadWorkingMonth(state, dir, 4);
  // Like the month's first entry, on another day and of another amount.
  EntryRecord entry = state.PEEntries(1);
  entry.Day = static_cast<std::int16_t>(day);
  entry.Amount = amount;
  AppendEntry(state, EntryKind::PE, entry);
  SaveMonthAndSummary(state, dir, "APR", "P/E menu");
}

// APR's first entry deleted, as the entry screen deletes it.
void DeleteEntry(const fs::path& dir) {
  CommandBooks books(dir, BooksAccess::kWrite);
  LedgerState& state = books.State();
  LoadWorkingMonth(state, dir, 4);
  const EntryRecord& first = state.PEEntries(1);
  MarkEntryDeleted(state, EntryKind::PE, 1, first.Account, first.Amount);
  SaveMonthAndSummary(state, dir, "APR", "P/E menu");
}

void Must(int status, const std::string& what) {
  if (status != 0) throw std::runtime_error(what + " ended with status " + std::to_string(status));
}

std::vector<Scenario> Scenarios(const fs::path& scratch) {
  const fs::path statement = scratch / "statement.csv";
  const fs::path rules = scratch / "statement.rules";
  WriteFolder(scratch, {{"statement.csv",
                         "Date,Description,Amount\n2026-03-10,Valley Mills,-10.25\n2026-03-11,Valley Mills,-11.50\n"},
                        {"statement.rules", "payee valley mills => P/E 40\n"}});
  auto typed = [](const fs::path& dir) { TypeEntry(dir, 3, 12.5); };
  return {
      {"typed entry", typed, [](const fs::path& dir) { TypeEntry(dir, 4, 2.5); }},
      {"first typed entry", [](const fs::path&) {}, typed},
      {"deletion", typed, DeleteEntry},
      {"import", typed,
       [=](const fs::path& dir) {
         Must(Run(dir, {"import", statement.string(), "--apply", "--rules", rules.string()}), "the import");
       }},
      {"undo", typed, [](const fs::path& dir) { Must(Run(dir, {"undo", "--apply"}), "the undo"); }},
      {"check --repair",
       [=](const fs::path& dir) {
         typed(dir);
         // An outside change (a comment written by hand) and a total
         // that differs: the repair records the one and rewrites the other.
         std::string jan = ReadWholeFile(dir / "JAN.TMD");
         jan.replace(jan.rfind("\"\"\r\n"), 2, "\"x\"");
         std::string summary = ReadWholeFile(dir / "SUMMARY.TMD");
         const std::size_t line = summary.find("\r\n") + 2;
         summary.replace(line, summary.find("\r\n", line) - line, "1234.5");
         WriteFolder(dir, {{"JAN.TMD", jan}, {"SUMMARY.TMD", summary}});
       },
       [](const fs::path& dir) { Run(dir, {"check", "--repair"}); }},
      {"two saves in a row", typed,
       [](const fs::path& dir) {
         TypeEntry(dir, 5, 3.25);
         TypeEntry(dir, 6, 4.75);
       }},
      {"new-year set-up",
       [=](const fs::path& dir) {
         typed(dir);
         CommandBooks books(dir, BooksAccess::kWrite);
         KeepYearBooks(dir, books.State().CurrentYear);
       },
       [](const fs::path& dir) {
         CommandBooks books(dir, BooksAccess::kWrite);
         WriteNewYearFiles(FreshYear(books.State(), "NEW YEAR CO", "2027"), dir);
       }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  unsigned seed = 1;
  int sample = 48;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) seed = static_cast<unsigned>(std::atoi(argv[++i]));
    else if (arg == "--sample" && i + 1 < argc) sample = std::atoi(argv[++i]);
    else if (arg == "--only" && i + 1 < argc) only = argv[++i];
    else {
      std::cerr << "usage: tallimon-crash-states [--seed N] [--sample N] [--only NAME]\n";
      return 2;
    }
  }
  PrivateFolder scratch("tallimon-crash-states");
  Tally total;
  bool ok = true;
  std::cout << "Crash states (seed " << seed << "): every cut of each change, unflushed folder entries and writes "
            << "kept or lost\n";
  for (const Scenario& scenario : Scenarios(scratch.Path())) {
    if (!only.empty() && scenario.name != only) continue;
    const fs::path start = scratch.Path() / "start";
    const fs::path made = scratch.Path() / "made";
    fs::remove_all(start);
    fs::remove_all(made);
    fs::create_directories(start);
    BooksShape shape;
    shape.seed = seed;
    shape.entries = 6;
    shape.quickDays = 3;
    GenerateBooks(start, shape);
    scenario.setUp(start);
    const Files before = ReadFolder(start);
    fs::copy(start, made, fs::copy_options::recursive);
    std::vector<DiskStep> steps;
    WatchDiskSteps(&steps);
    scenario.change(made);
    WatchDiskSteps(nullptr);
    const Files after = ReadFolder(made);
    // The sets the change passes through: where it starts, where each of
    // its commits ends, and where it ends.
    std::set<std::string> accepted{SetOf(before), SetOf(after)};
    for (const Cut& cut : Cuts(before, steps))
      if (cut.afterRecordRemoved) accepted.insert(SetOf(WholeState(cut)));
    Tally tally;
    Replayer(accepted, before, sample, seed).Replay(before, steps, 0, tally);
    std::cout << "  " << scenario.name << ": " << steps.size() << " steps, " << tally.tried << " cut states tried, " << tally.states << " distinct ("
              << tally.secondCuts << " recoveries cut again), " << tally.mixed << " mixed sets, " << tally.damaged
              << " damaged histories, " << tally.readers << " readers disagreeing with recovery, "
              << tally.failedStarts << " failed starts" << std::endl;
    if (SetOf(before) == SetOf(after)) {
      std::cout << "  !! " << scenario.name << " changed nothing\n";
      ok = false;
    }
    total.tried += tally.tried;
    total.states += tally.states;
    total.mixed += tally.mixed;
    total.damaged += tally.damaged;
    total.readers += tally.readers;
    total.failedStarts += tally.failedStarts;
  }
  std::cout << "  all: " << total.tried << " cut states tried, " << total.states << " distinct, " << total.mixed << " mixed sets, " << total.damaged
            << " damaged histories, " << total.readers << " readers disagreeing with recovery, " << total.failedStarts
            << " failed starts\n";
  ok = ok && total.mixed == 0 && total.damaged == 0 && total.readers == 0 && total.failedStarts == 0;
  return ok ? 0 : 1;
}
