// What the books' history costs, measured on a generated year:
//   - a confirmed change's save (an entry added: month + summary, one
//     commit) with its change set against the same commit without one;
//   - the history's size after the whole year is entered one change at a
//     time (every entry, then every quick amount), against the books' size;
//   - "tallimon history" over that year, in process;
//   - a save on that year, with its history, in CPU and wall time beside a
//     floor that makes the same six flushes on files of the same sizes;
//   - with --scale N, a copy of that year taken on through the same save
//     path, an entry's amount moved at a time, to N changes in all.
// tallimon-historybench DIR [--saves N] [--scale N SCALE_DIR]: DIR is made
// and filled (SCALE_DIR/scale too); prints one JSON object.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "command/books_access.h"
#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "generate_books.h"
#include "history_commands/history_command.h"
#include "history/history_file.h"
#include "books/entry_tables.h"

namespace fs = std::filesystem;
using namespace tallimon;

namespace {

double Micros(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

std::uintmax_t FolderBooksSize(const fs::path& dir) {
  std::uintmax_t size = 0;
  for (const char* name : {"ACCTNAME.TMD", "SUMMARY.TMD", "JAN.TMD", "FEB.TMD", "MAR.TMD", "APR.TMD", "MAY.TMD", "JUN.TMD",
                           "JUL.TMD", "AUG.TMD", "SEP.TMD", "OCT.TMD", "NOV.TMD", "DEC.TMD"})
    size += fs::file_size(dir / name);
  return size;
}

double CpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// An entry's amount moved by a cent and back, a change at a time: each
// one a confirmed change saved with its change set.
void MoveAmount(LedgerState& state, const fs::path& dir, int i) {
  EntryRecord e = state.PEEntries(1);
  e.Amount = e.Amount + (i % 2 == 0 ? 1 : -1);
  ReplaceEntry(state, EntryKind::PE, 1, e);
  SaveMonthAndSummary(state, dir, state.WorkingMonth, "Editing P/E");
}

bool WriteFlushed(const fs::path& name, const std::string& bytes, int flags) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CLOEXEC | flags, 0644);
  if (fd < 0) return false;
  const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const bool flushed = (flags & O_APPEND) != 0 ? ::fdatasync(fd) == 0 : ::fsync(fd) == 0;
  return ::close(fd) == 0 && written && flushed;
}

bool FlushFolder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0;
  return ::close(fd) == 0 && flushed;
}

// The least a save of a change with its change set can do to survive a
// crash, with the files' own sizes: the month and the summary written
// under temporary names and flushed (two flushes), a record naming them
// written and flushed (three), the change set appended to the history and
// flushed (four), the folder flushed (five: decided), both renamed, the
// folder flushed again (six), the record removed. Nothing is worked out.
bool FloorSave(const fs::path& dir, const std::string& month, const std::string& summary, const std::string& change) {
  const fs::path monthTemp = dir / ".floor-month.tmp", summaryTemp = dir / ".floor-summary.tmp";
  const fs::path record = dir / ".floor-record";
  const std::string recordBytes = "floor commit\n" + monthTemp.filename().string() + " FLOOR.TMD\n" +
                                  summaryTemp.filename().string() + " FLOORSUM.TMD\nend\n";
  return WriteFlushed(monthTemp, month, O_CREAT | O_TRUNC) && WriteFlushed(summaryTemp, summary, O_CREAT | O_TRUNC) &&
         WriteFlushed(record, recordBytes, O_CREAT | O_TRUNC) &&
         WriteFlushed(dir / "FLOORHIS.TXT", change, O_CREAT | O_APPEND) && FlushFolder(dir) &&
         ::rename(monthTemp.c_str(), (dir / "FLOOR.TMD").c_str()) == 0 &&
         ::rename(summaryTemp.c_str(), (dir / "FLOORSUM.TMD").c_str()) == 0 && FlushFolder(dir) &&
         ::unlink(record.c_str()) == 0;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // DIR is emptied first: an option given in its place is never taken
  // for a folder to make (or to empty).
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: tallimon-historybench DIR [--saves N] [--scale N SCALE_DIR]\n");
    return 2;
  }
  const fs::path root = argv[1];
  int saves = 200;
  int scale = 0;
  fs::path scaleRoot;
  for (int a = 2; a + 1 < argc; a += 2) {
    const std::string option = argv[a];
    if (option == "--saves") {
      saves = std::atoi(argv[a + 1]);
    } else if (option == "--scale" && a + 2 < argc) {
      scale = std::atoi(argv[a + 1]);
      scaleRoot = argv[a + 2];
      ++a;
    } else {
      std::fprintf(stderr, "usage: tallimon-historybench DIR [--saves N] [--scale N SCALE_DIR]\n");
      return 2;
    }
  }
  fs::remove_all(root);
  const fs::path full = root / "full";
  const fs::path year = root / "year";
  fs::create_directories(full);
  fs::create_directories(year);
  BooksShape shape;
  GenerateBooks(full, shape);
  BooksShape empty = shape;
  empty.entries = 0;
  empty.quickDays = 0;
  GenerateBooks(year, empty);

  // 1. A confirmed change's save, with and without its change set: an
  // entry's amount moved back and forth on the full year's JUN.
  std::vector<double> with, without;
  {
    CommandBooks books(full, BooksAccess::kWrite);
    LedgerState& state = books.State();
    LoadWorkingMonth(state, full, 6);
    for (int i = 0; i < saves; ++i) {
      EntryRecord e = state.PEEntries(1);
      e.Amount = e.Amount + (i % 2 == 0 ? 1 : -1);
      ReplaceEntry(state, EntryKind::PE, 1, e);
      const bool history = i % 4 < 2;
      const auto t0 = std::chrono::steady_clock::now();
      if (history)
        SaveMonthAndSummary(state, full, "JUN", "Editing P/E");
      else
        SaveMonthAndSummary(state, full, "JUN");
      (history ? with : without).push_back(Micros(std::chrono::steady_clock::now() - t0));
    }
  }

  // 2. The year entered one change at a time into empty books.
  int changes = 0;
  {
    CommandBooks source(full, BooksAccess::kRead);
    CommandBooks books(year, BooksAccess::kWrite);
    LedgerState& state = books.State();
    auto month = std::make_unique<LedgerState>();
    for (int m = 1; m <= 12; ++m) {
      ReadMonthFileNamed(*month, full, source.State().MonthNames(m));
      LoadWorkingMonth(state, year, m);
      const std::string name = state.MonthNames(m);
      for (int n = 1; n <= month->PEEntries.Count; ++n, ++changes) {
        AppendEntry(state, EntryKind::PE, month->PEEntries(n));
        SaveMonthAndSummary(state, year, name, "Entering P/E");
      }
      for (int n = 1; n <= month->DetailedSIEntries.Count; ++n, ++changes) {
        AppendEntry(state, EntryKind::DetailedSI, month->DetailedSIEntries(n));
        SaveMonthAndSummary(state, year, name, "Entering S/I");
      }
      for (int a = 1; a <= kSIAccounts; ++a)
        for (int d = 1; d <= kDays; ++d) {
          const double x = month->QuickAmounts(d, a);
          if (x == 0) continue;
          state.QuickAmounts(d, a) = x;
          state.SITotals(a, state.MonthColumn) = state.SITotals(a, state.MonthColumn) + x;
          SaveMonthAndSummary(state, year, name, "Quick S/I amounts");
          ++changes;
        }
    }
  }
  const std::uintmax_t historySize = fs::file_size(year / kHistoryFileName);
  const std::uintmax_t booksSize = FolderBooksSize(year);

  // 3. "tallimon history" over that year, in process (the listing, as the
  // command writes it, into a buffer).
  std::vector<double> listing;
  std::size_t listed = 0;
  for (int i = 0; i < 20; ++i) {
    std::ostringstream out;
    const auto t0 = std::chrono::steady_clock::now();
    ShowHistory(year, HistoryOptions{}, out);
    listing.push_back(Micros(std::chrono::steady_clock::now() - t0));
    listed = out.str().size();
  }

  // 4. A save on that year, with its history (JUN, which the year's
  // entries filled), on a copy so that the year itself stays as entered;
  // beside it the floor, the same six flushes on files of the same sizes,
  // in turns.
  std::vector<double> saveCpu, saveWall, floorCpu, floorWall;
  {
    const fs::path copy = root / "year-saves";
    fs::create_directories(copy);
    for (const fs::directory_entry& file : fs::directory_iterator(year))
      if (file.is_regular_file()) fs::copy_file(file.path(), copy / file.path().filename());
    CommandBooks books(copy, BooksAccess::kWrite);
    LedgerState& state = books.State();
    LoadWorkingMonth(state, copy, 6);
    const std::string month = MonthFileBytes(state);
    const std::string summary = SummaryFileBytes(state);
    const std::uintmax_t before = fs::file_size(copy / kHistoryFileName);
    MoveAmount(state, copy, 0);
    const std::string change(static_cast<std::size_t>(fs::file_size(copy / kHistoryFileName) - before), 'x');
    const fs::path floorDir = root / "floor-saves";
    fs::create_directories(floorDir);
    for (int i = 1; i <= saves / 2; ++i) {
      double c0 = CpuMicros();
      auto t0 = std::chrono::steady_clock::now();
      MoveAmount(state, copy, i);
      saveWall.push_back(Micros(std::chrono::steady_clock::now() - t0));
      saveCpu.push_back(CpuMicros() - c0);
      c0 = CpuMicros();
      t0 = std::chrono::steady_clock::now();
      if (!FloorSave(floorDir, month, summary, change)) {
        std::fprintf(stderr, "tallimon-historybench: the floor's save failed: %s\n", std::strerror(errno));
        return 1;
      }
      floorWall.push_back(Micros(std::chrono::steady_clock::now() - t0));
      floorCpu.push_back(CpuMicros() - c0);
    }
  }

  // 5. The scale: the year taken on, a change at a time, to `scale`
  // changes in all.
  std::uintmax_t scaleHistory = 0;
  if (scale > changes) {
    const fs::path big = scaleRoot / "scale";
    fs::remove_all(big);
    fs::create_directories(big);
    for (const fs::directory_entry& file : fs::directory_iterator(year))
      if (file.is_regular_file()) fs::copy_file(file.path(), big / file.path().filename());
    CommandBooks books(big, BooksAccess::kWrite);
    LedgerState& state = books.State();
    int m = 0;
    for (int i = changes; i < scale; ++i) {
      // A month at a time, as a user works: every month's file takes its
      // share of the changes.
      if ((i - changes) % 500 == 0) {
        m = m % 12 + 1;
        LoadWorkingMonth(state, big, m);
      }
      MoveAmount(state, big, i);
    }
    scaleHistory = fs::file_size(big / kHistoryFileName);
  }

  std::printf(
      "{\"save_with_history_us\": %.1f, \"save_without_history_us\": %.1f, \"saves\": %d, \"changes\": %d, "
      "\"history_bytes\": %ju, \"books_bytes\": %ju, \"history_listing_us\": %.1f, \"listing_bytes\": %zu, "
      "\"year_save_cpu_us\": %.1f, \"year_save_wall_us\": %.1f, \"floor_save_cpu_us\": %.1f, "
      "\"floor_save_wall_us\": %.1f, \"year_saves\": %zu, \"scale_changes\": %d, \"scale_history_bytes\": %ju}\n",
      Median(with), Median(without), saves, changes, historySize, booksSize, Median(listing), listed, Median(saveCpu),
      Median(saveWall), Median(floorCpu), Median(floorWall), saveCpu.size(), scale > changes ? scale : 0,
      scaleHistory);
  return 0;
}
