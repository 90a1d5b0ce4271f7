// What the books' history costs, measured on a generated year:
//   - a confirmed change's save (an entry added: month + summary, one
//     commit) with its change set against the same commit without one;
//   - the history's size after the whole year is entered one change at a
//     time (every entry, then every quick amount), against the books' size;
//   - "tallimon history" over that year, in process.
// tallimon-historybench DIR [--saves N]: DIR is made and filled; prints one
// JSON object.
#include <algorithm>
#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tallimon-historybench DIR [--saves N]\n");
    return 2;
  }
  const fs::path root = argv[1];
  int saves = 200;
  if (argc == 4 && std::string(argv[2]) == "--saves") saves = std::atoi(argv[3]);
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
  std::printf(
      "{\"save_with_history_us\": %.1f, \"save_without_history_us\": %.1f, \"saves\": %d, \"changes\": %d, "
      "\"history_bytes\": %ju, \"books_bytes\": %ju, \"history_listing_us\": %.1f, \"listing_bytes\": %zu}\n",
      Median(with), Median(without), saves, changes, historySize, booksSize, Median(listing), listed);
  return 0;
}
