// A key monkey on the scripted terminal.
//
//   tallimon-key-monkey [--keys N] [--seed N] [--entries N] [--plant-fault SAVE]
//
// Random keys (weighted toward what menus and forms take: digits, letters,
// Enter, Esc, arrows, PgUp/PgDn, space, y/n, now and then a month's name,
// mostly where the screen asks for one)
// drive the real program, RunTallimon and its main menu, over generated
// books in a temporary folder. After every save of the working month the
// books on disk must equal the books in memory: the month file, the
// summary and the titles read back with the program's readers against the
// month part, the stored totals (deleted entries left out) and the titles,
// and every month's stored
// totals must equal the sums of its live entries and quick amounts. At
// every wait for a key memory and disk must agree as well: a confirmed
// change is saved before the next key is read. When
// the program ends (a quit) it is started again on what it left, until the
// keys are spent. A failure names the seed and the key index, so that the
// same run can be made again and stopped there. --plant-fault N spoils the
// month file on disk after the Nth save, to see the checks catch it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "books_check.h"
#include "console/text_screen.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "generate_books.h"
#include "books/errors.h"
#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

using namespace tallimon;
using namespace tallimon::stress;
using tallimon::testing::ScriptExhausted;
using tallimon::testing::TestProgram;

namespace {

struct MonkeyFailure {
  long keyIndex;
  std::string text;
};

class KeyMonkey {
 public:
  KeyMonkey(std::uint64_t seed, long keys, int entries) : seed_(seed), total_(keys), engine_(seed) {
    BooksShape shape;
    shape.seed = static_cast<std::uint32_t>(seed);
    shape.entries = entries;
    shape.quickDays = 20;
    shape.startMonth = static_cast<int>(seed % 12) + 1;
    GenerateBooks(books_.dir.Path(), shape);
    books_.terminal.onKeyWait = [this] { Feed(); };
    books_.program.afterSave = [this] { CheckAfterSave(); };
  }

  // Runs until the keys are spent or a failure stops it.
  void Run() {
    while (failures_.empty()) {
      books_.program.menus.clear();
      ++starts_;
      try {
        RunTallimon(books_.program);
        ++quits_;
      } catch (const ScriptExhausted&) {
        return;
      } catch (const ProgramEnd& end) {
        Fail(std::string("the program stopped: ") + end.what());
        return;
      } catch (const std::exception& error) {
        Fail(std::string("unexpected failure: ") + error.what());
        return;
      } catch (const EscAbortSignal&) {
        Fail("an Esc abort escaped the main menu");
        return;
      }
      CheckBooksOnDisk("after the program ended");
    }
  }

  long KeysUsed() const { return fed_ - static_cast<long>(books_.terminal.queue.size()); }
  long Saves() const { return saves_; }
  long KeyWaits() const { return keyWaits_; }
  long KeyWaitReads() const { return keyWaitReads_; }
  int Starts() const { return starts_; }
  int Quits() const { return quits_; }
  const std::vector<MonkeyFailure>& Failures() const { return failures_; }
  std::string RecentKeys() const {
    std::string text;
    for (const std::string& key : recent_) text += Name(key) + " ";
    return text;
  }
  std::string ScreenText() const {
    std::string text;
    for (const auto& row : books_.terminal.lastShown) {
      for (const Cell& cell : row) text += cell.ch >= 32 && cell.ch < 127 ? static_cast<char>(cell.ch) : '#';
      text += '\n';
    }
    return text;
  }

 private:
  static std::string Name(const std::string& key) {
    if (key == keys::kEnter) return "Enter";
    if (key == keys::kEsc) return "Esc";
    if (key == keys::kUp) return "Up";
    if (key == keys::kDown) return "Down";
    if (key == keys::kLeft) return "Left";
    if (key == keys::kRight) return "Right";
    if (key == keys::kPgUp) return "PgUp";
    if (key == keys::kPgDn) return "PgDn";
    if (key == keys::kHome) return "Home";
    if (key == keys::kEnd) return "End";
    if (key == keys::kBackspace) return "Bksp";
    if (key == " ") return "Space";
    return key;
  }

  // One more key (or a month's name, three keys) once the program waits
  // for one and the queue is empty.
  void Feed() {
    std::deque<std::string>& queue = books_.terminal.queue;
    // Printed reports pile up in memory; nobody reads them here.
    if (books_.printer.lines.size() > 20000) books_.printer.lines.clear();
    if (!queue.empty()) return;
    ++keyWaits_;
    CheckAtKeyWait();
    if (fed_ >= total_) return;
    CountArea();
    static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                          "jul", "aug", "sep", "oct", "nov", "dec", "xyz"};
    // Weights of the key families.
    static const int kWeights[] = {
        30,  // digit
        8,   // Enter
        3,   // Esc
        8,   // arrows
        2,   // PgUp/PgDn
        1,   // Home/End
        3,   // space
        4,   // y/n
        3,   // R
        6,   // another letter
        2,   // . or -
        1,   // Backspace
        2,   // a month's name
    };
    std::discrete_distribution<int> family(std::begin(kWeights), std::end(kWeights));
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); };
    std::vector<std::string> burst;
    int chosen = family(engine_);
    // Where the screen asks for a month, mostly a month's name; on the main
    // menu, mostly not the key that quits, so that the run gets somewhere.
    if (Shown(13, 20, "Enter month:[") && pick(2) == 0) chosen = 12;
    const bool mainMenu = Shown(3, 15, "Main Menu ") && Shown(13, 15, "R. Return to DOS/Quit");
    while (mainMenu && chosen == 8 && pick(10) != 0) chosen = family(engine_);
    // A new year empties the books; let most runs keep them a while.
    while (Shown(13, 17, "Type") && chosen == 7 && pick(4) != 0) chosen = family(engine_);
    std::string digit(1, static_cast<char>('0' + pick(10)));
    while (mainMenu && digit == "8" && pick(10) != 0) digit = std::string(1, static_cast<char>('0' + pick(10)));
    switch (chosen) {
      case 0: burst.push_back(digit); break;
      case 1: burst.push_back(keys::kEnter); break;
      case 2: burst.push_back(keys::kEsc); break;
      case 3: burst.push_back(std::vector<std::string>{keys::kUp, keys::kDown, keys::kLeft, keys::kRight}[pick(4)]); break;
      case 4: burst.push_back(pick(2) ? keys::kPgUp : keys::kPgDn); break;
      case 5: burst.push_back(pick(2) ? keys::kHome : keys::kEnd); break;
      case 6: burst.push_back(" "); break;
      case 7: burst.push_back(std::vector<std::string>{"y", "Y", "n", "N"}[pick(4)]); break;
      case 8: burst.push_back(pick(2) ? "R" : "r"); break;
      case 9: burst.push_back(std::string(1, static_cast<char>((pick(2) ? 'a' : 'A') + pick(26)))); break;
      case 10: burst.push_back(pick(2) ? "." : "-"); break;
      case 11: burst.push_back(keys::kBackspace); break;
      default:
        for (const char* c = kMonths[pick(13)]; *c != '\0'; ++c) burst.push_back(std::string(1, *c));
        if (pick(4) != 0) burst.push_back(keys::kEnter);
        break;
    }
    for (const std::string& key : burst) {
      if (fed_ >= total_) break;
      queue.push_back(key);
      ++fed_;
      recent_.push_back(key);
      if (recent_.size() > 40) recent_.pop_front();
    }
  }

  bool Shown(int row, int col, std::string_view text) const {
    const auto& cells = books_.terminal.lastShown[static_cast<std::size_t>(row - 1)];
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::size_t c = static_cast<std::size_t>(col - 1) + i;
      if (c >= cells.size() || cells[c].ch != static_cast<unsigned char>(text[i])) return false;
    }
    return true;
  }

  // Where the keys go, by a text the screen shows there.
  void CountArea() {
    static const std::pair<const char*, const char*> kAreas[] = {
        {"Entering P/E", "P/E forms"},
        {"Deleting P/E", "P/E forms"},
        {"Editing P/E", "P/E forms"},
        {"Purchase/Expense Menu", "P/E menu"},
        {"Entering Detailed S/I", "S/I forms"},
        {"Deleting Detailed S/I", "S/I forms"},
        {"Editing Detailed S/I", "S/I forms"},
        {"Detailed Sales/Income Menu", "S/I menu"},
        {"Daily Sales/Income Comments", "comments"},
        {" Quick S/I", "quick forms"},
        {"Quick Sales/Income Menu", "quick menu"},
        {"Create Monthly files", "new year"},
        {"Select a new working month", "month choice"},
        {"Main Menu ", "main menu"},
        {"Reports Menu", "reports"},
    };
    std::string page;
    for (const auto& row : books_.terminal.lastShown)
      for (const Cell& cell : row) page += static_cast<char>(cell.ch);
    for (const auto& [text, area] : kAreas)
      if (page.find(text) != std::string::npos) {
        ++areas_[area];
        return;
      }
    ++areas_["elsewhere"];
  }

 public:
  std::string AreaFigures() const {
    std::string text;
    long all = 0;
    for (const auto& [area, n] : areas_) all += n;
    for (const auto& [area, n] : areas_)
      text += " " + area + " " + std::to_string(all > 0 ? (100 * n + all / 2) / all : 0) + "%,";
    if (!text.empty()) text.pop_back();
    return text;
  }

 private:
  void Fail(const std::string& text) {
    if (failures_.size() < 20) failures_.push_back({KeysUsed(), text});
  }

  void CheckAfterSave() {
    ++saves_;
    const LedgerState& memory = books_.program.state;
    const auto& dir = books_.program.dataDir;
    if (saves_ == plantAt_) {
      // A planted fault, to see the checks catch one: a quick amount on
      // disk a cent away from memory.
      auto changed = std::make_unique<LedgerState>(memory);
      changed->QuickAmounts(1, 1) += 0.01;
      WriteMonthFile(*changed, dir, memory.WorkingMonth);
    }
    const auto problems = MemoryAgainstDisk(true);
    if (!problems.empty()) Fail("after a save of " + memory.WorkingMonth + ": " + problems.front());
    CheckBooksOnDisk("after a save of " + memory.WorkingMonth);
    RememberBytes();
  }

  // The bytes memory would write, as of the last time they matched the
  // disk: while they stay so, nothing needs reading.
  void RememberBytes() {
    const LedgerState& memory = books_.program.state;
    known_ = (memory.HasWorkingMonth() ? MonthFileBytes(memory) : std::string()) + SummaryFileBytes(memory) +
             TitlesFileBytes(memory);
  }

  // At every wait for a key: each confirmed change is on disk before the
  // next key is read, so memory and disk agree here too (the company line
  // aside, which the new-year dialog takes over before its last answer).
  void CheckAtKeyWait() {
    const LedgerState& memory = books_.program.state;
    std::string now = (memory.HasWorkingMonth() ? MonthFileBytes(memory) : std::string()) +
                      SummaryFileBytes(memory) + TitlesFileBytes(memory);
    if (now == known_) return;
    ++keyWaitReads_;
    const auto problems = MemoryAgainstDisk(false);
    if (!problems.empty()) {
      Fail("waiting for a key in " + memory.WorkingMonth + ", memory holds what the disk does not: " +
           problems.front());
      return;
    }
    known_ = std::move(now);
  }

  // The working month's file, the summary and the titles read back with the
  // program's readers against memory; one line per difference.
  std::vector<std::string> MemoryAgainstDisk(bool companyLine) {
    const LedgerState& memory = books_.program.state;
    const auto& dir = books_.program.dataDir;
    auto disk = std::make_unique<LedgerState>();
    try {
      if (memory.HasWorkingMonth()) ReadMonthFileNamed(*disk, dir, memory.WorkingMonth);
      ReadSummaryFile(*disk, dir);
      ReadTitlesFile(*disk, dir);
    } catch (const std::exception& error) {
      return {std::string("the books do not read: ") + error.what()};
    }
    std::vector<std::string> problems;
    auto compareEntries = [&](const char* side, const EntryTable& mem, const EntryTable& file) {
      std::vector<const EntryRecord*> live;
      for (int n = 1; n <= mem.Count; ++n)
        if (mem(n).Day != kDeletedDay) live.push_back(&mem(n));
      if (static_cast<int>(live.size()) != file.Count) {
        problems.push_back(std::string(side) + ": " + std::to_string(live.size()) + " live entries in memory, " +
                           std::to_string(file.Count) + " in the file");
        return;
      }
      for (int n = 1; n <= file.Count; ++n) {
        const EntryRecord& a = *live[static_cast<std::size_t>(n - 1)];
        const EntryRecord& b = file(n);
        if (a.Day != b.Day || a.PaidTo != b.PaidTo || a.Comment != b.Comment || a.Check != b.Check ||
            a.Account != b.Account || Cents(a.Amount) != Cents(b.Amount)) {
          problems.push_back(std::string(side) + " entry " + std::to_string(n) + " differs from memory");
          return;
        }
      }
    };
    if (memory.HasWorkingMonth()) {
      compareEntries("P/E", memory.PEEntries, disk->PEEntries);
      compareEntries("S/I", memory.DetailedSIEntries, disk->DetailedSIEntries);
      for (int d = 1; d <= kDays; ++d) {
        if (memory.DailyComments(d) != disk->DailyComments(d))
          problems.push_back("comment of day " + std::to_string(d) + " differs from memory");
        for (int a = 1; a <= kSIAccounts; ++a)
          if (Cents(memory.QuickAmounts(d, a)) != Cents(disk->QuickAmounts(d, a)))
            problems.push_back("quick amount day " + std::to_string(d) + " account " + std::to_string(a) +
                               " differs from memory");
      }
    }
    for (int a = 1; a <= kPEAccounts; ++a)
      if (memory.PETitles(a) != disk->PETitles(a))
        problems.push_back("P/E title " + std::to_string(a) + " differs from memory");
    for (int a = 1; a <= kSIAccounts; ++a)
      if (memory.SITitles(a) != disk->SITitles(a))
        problems.push_back("S/I title " + std::to_string(a) + " differs from memory");
    if (companyLine && (memory.CompanyName != disk->CompanyName || memory.CurrentYear != disk->CurrentYear ||
                        memory.StartMonth != disk->StartMonth))
      problems.push_back("the summary's company line differs from memory");
    for (int m = 1; m <= 12; ++m) {
      for (int a = 1; a <= kPEAccounts; ++a)
        if (Cents(memory.PETotals(a, 2 * m)) != Cents(disk->PETotals(a, 2 * m)))
          problems.push_back("P/E total account " + std::to_string(a) + " month " + std::to_string(m) +
                             " differs from memory");
      for (int a = 1; a <= kSIAccounts; ++a)
        if (Cents(memory.SITotals(a, 2 * m)) != Cents(disk->SITotals(a, 2 * m)))
          problems.push_back("S/I total account " + std::to_string(a) + " month " + std::to_string(m) +
                             " differs from memory");
    }
    return problems;
  }

  void CheckBooksOnDisk(const std::string& when) {
    const auto& dir = books_.program.dataDir;
    const auto unreadable = ParseProblems(dir);
    if (!unreadable.empty()) Fail(when + ": " + unreadable.front());
    const auto disagreements = SummaryDisagreements(dir);
    if (!disagreements.empty()) Fail(when + ": the summary disagrees with a month: " + disagreements.front());
    const auto history = HistoryDisagreements(dir);
    if (!history.empty()) Fail(when + ": the history disagrees with the books: " + history.front());
  }


 public:
  long plantAt_ = 0;

 private:
  std::uint64_t seed_;
  long total_;
  long fed_ = 0;
  long saves_ = 0;
  int starts_ = 0;
  int quits_ = 0;
  std::mt19937_64 engine_;
  std::deque<std::string> recent_;
  std::map<std::string, long> areas_;
  std::string known_;
  long keyWaits_ = 0;
  long keyWaitReads_ = 0;
  std::vector<MonkeyFailure> failures_;
  TestProgram books_;
};

}  // namespace

int main(int argc, char** argv) {
  long keys = 100000;
  std::uint64_t seed = 1;
  int entries = 60;
  long plant = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--keys" && i + 1 < argc) keys = std::atol(argv[++i]);
    else if (arg == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--entries" && i + 1 < argc) entries = std::atoi(argv[++i]);
    else if (arg == "--plant-fault" && i + 1 < argc) plant = std::atol(argv[++i]);
    else {
      std::cerr << "usage: tallimon-key-monkey [--keys N] [--seed N] [--entries N] [--plant-fault SAVE]\n";
      return 2;
    }
  }
  const auto started = std::chrono::steady_clock::now();
  // The scripted terminal says on stderr when its keys run out; here that
  // is the planned end.
  std::freopen("/dev/null", "w", stderr);
  KeyMonkey monkey(seed, keys, entries);
  monkey.plantAt_ = plant;
  monkey.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const auto& failures = monkey.Failures();
  std::printf("Key monkey: %ld keys (seed %llu), %ld saves checked, %d starts, %d quits, %zu failures, %.1f s\n",
              monkey.KeysUsed(), static_cast<unsigned long long>(seed), monkey.Saves(), monkey.Starts(),
              monkey.Quits(), failures.size(), seconds);
  std::printf("  memory against disk at %ld waits for a key (%ld of them read the files)\n", monkey.KeyWaits(),
              monkey.KeyWaitReads());
  std::printf("  where the keys went:%s\n", monkey.AreaFigures().c_str());
  for (const MonkeyFailure& f : failures)
    std::printf("  FAIL at key %ld (replay: --seed %llu --keys %ld): %s\n", f.keyIndex,
                static_cast<unsigned long long>(seed), f.keyIndex, f.text.c_str());
  if (!failures.empty()) {
    std::printf("  the keys before it: %s\n  the screen then:\n%s", monkey.RecentKeys().c_str(),
                monkey.ScreenText().c_str());
  }
  return failures.empty() ? 0 : 1;
}
