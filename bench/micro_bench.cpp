// The in-process benchmarks: the file, totals and report routines on a
// generated full year (200 P/E and 200 detailed S/I entries in every month,
// quick amounts on every day), and single keys through the real screens on
// a terminal that counts what it would send.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "counting_terminal.h"
#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "generate_books.h"
#include "books/month_end_totals.h"
#include "month/working_month.h"
#include "reports/entries_report.h"
#include "reports/month_ytd_reports.h"
#include "reports/pl_summary.h"
#include "reports/quick_si_report.h"
#include "reports/report_lines.h"
#include "reports/selected_entries.h"
#include "reports/selected_search.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace tallimon::bench {
namespace {

namespace fs = std::filesystem;

// The working month of every benchmark on one month.
constexpr const char* kMonth = "JUN";

class MemoryPrinter : public Printer {
 public:
  void PrintLine(std::string_view text) override {
    lines.emplace_back(text);
    bytes += text.size() + 2;
  }
  void EndReport() override {}
  std::vector<std::string> lines;
  std::size_t bytes = 0;
};

class FixedClock : public Clock {
 public:
  std::string DateText() override { return "06-30-2026"; }
};

// The generated year, made once in a scratch folder that goes at exit.
class Books {
 public:
  Books() {
    char pattern[] = "/tmp/tallimon-bench.XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    dir_ = pattern;
    GenerateBooks(dir_, BooksShape{});
  }
  ~Books() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  const fs::path& Dir() const { return dir_; }

  // The books as the program holds them with the month selected and the
  // month-end totals formed.
  std::unique_ptr<LedgerState> Loaded() const {
    auto state = std::make_unique<LedgerState>();
    ReadTitlesFile(*state, dir_);
    ReadSummaryFile(*state, dir_);
    BuildMonthNames(*state);
    state->WorkingMonth = kMonth;
    ReadMonthFile(*state, dir_);
    state->MonthColumn = 2 * MonthIndex(*state, kMonth);
    SplitSITotals(*state);
    MonthEndTotals(*state);
    return state;
  }

  // A copy of the books to write into, so that the year itself stays put.
  fs::path Scratch(const std::string& name) const {
    const fs::path copy = dir_ / ("scratch-" + name);
    fs::remove_all(copy);
    fs::create_directory(copy);
    for (const auto& file : fs::directory_iterator(dir_)) {
      if (file.is_regular_file()) fs::copy_file(file.path(), copy / file.path().filename());
    }
    return copy;
  }

 private:
  fs::path dir_;
};

const Books& TheBooks() {
  static const Books books;
  return books;
}

void BM_ReadMonthFile(benchmark::State& s) {
  auto state = TheBooks().Loaded();
  for (auto _ : s) {
    ReadMonthFileNamed(*state, TheBooks().Dir(), kMonth);
    benchmark::DoNotOptimize(state->PEEntries.Count);
  }
  s.SetBytesProcessed(static_cast<std::int64_t>(s.iterations() * fs::file_size(TheBooks().Dir() / "JUN.TMD")));
}
BENCHMARK(BM_ReadMonthFile);

void BM_MonthFileBytes(benchmark::State& s) {
  auto state = TheBooks().Loaded();
  for (auto _ : s) benchmark::DoNotOptimize(MonthFileBytes(*state));
}
BENCHMARK(BM_MonthFileBytes);

// Writing a month file or saving a change is mostly the disk's flushes,
// which move many times over between runs: the pseudo-terminal's confirmed
// change measures the save against a floor that makes the same flushes.

void BM_MonthEndTotals(benchmark::State& s) {
  auto state = TheBooks().Loaded();
  for (auto _ : s) {
    MonthEndTotals(*state);
    benchmark::DoNotOptimize(state->PETotals(1, 1));
  }
}
BENCHMARK(BM_MonthEndTotals);

// Each printed report on the full month, into a printer in memory.
void BM_Report(benchmark::State& s, void (*report)(const ReportRun&)) {
  auto state = TheBooks().Loaded();
  FixedClock clock;
  MemoryPrinter printer;
  const ReportRun run{*state, clock, printer};
  for (auto _ : s) {
    printer.lines.clear();
    report(run);
  }
  s.counters["lines"] = static_cast<double>(printer.lines.size());
}
BENCHMARK_CAPTURE(BM_Report, pe_month_ytd, WritePEMonthYtdReport);
BENCHMARK_CAPTURE(BM_Report, si_month_ytd, WriteSIMonthYtdReport);
BENCHMARK_CAPTURE(BM_Report, pl_month_ytd, WritePLMonthYtdReport);
BENCHMARK_CAPTURE(BM_Report, pl_summary, WritePLSummary);
BENCHMARK_CAPTURE(BM_Report, pe_entries, [](const ReportRun& run) {
  WriteAllEntries(run, run.state.PEEntries, "P/E");
});
BENCHMARK_CAPTURE(BM_Report, si_entries, [](const ReportRun& run) {
  WriteAllEntries(run, run.state.DetailedSIEntries, "Detailed S/I");
});
BENCHMARK_CAPTURE(BM_Report, quick_si, [](const ReportRun& run) { WriteQuickSIReport(run, {1, 2, 3, 4}); });

SearchRequest YearSearch() {
  SearchRequest request;
  request.by = SearchBy::kAccount;
  request.entries = EntryKind::PE;
  request.account = 5;
  request.startMonth = "JAN";
  request.endMonth = "DEC";
  request.startIndex = 1;
  request.endIndex = 12;
  return request;
}

// The selected-entries search over the whole year: twelve month files read.
void BM_SelectedSearchYear(benchmark::State& s) {
  auto state = TheBooks().Loaded();
  const SearchRequest request = YearSearch();
  int matches = 0;
  for (auto _ : s) {
    matches = 0;
    ForEachMatch(*state, TheBooks().Dir(), request, [&](const std::string&, const EntryRecord&) { ++matches; });
  }
  s.counters["matches"] = matches;
}
BENCHMARK(BM_SelectedSearchYear)->Unit(benchmark::kMicrosecond);

void BM_Report_selected_year(benchmark::State& s) {
  auto state = TheBooks().Loaded();
  FixedClock clock;
  MemoryPrinter printer;
  const ReportRun run{*state, clock, printer};
  const SearchRequest request = YearSearch();
  for (auto _ : s) {
    printer.lines.clear();
    WriteSelectedEntries(run, TheBooks().Dir(), request);
  }
  s.counters["lines"] = static_cast<double>(printer.lines.size());
}
BENCHMARK(BM_Report_selected_year)->Unit(benchmark::kMicrosecond);

// One key through the real screens: the program started on a copy of the
// books, led to the screen by the opening keys, then the cycle's keys one
// benchmark iteration each. Counters are per key: the bytes an xterm would
// be sent, the cells that changed and the runs of changed cells.
void BM_Key(benchmark::State& s, std::vector<std::string> opening, std::vector<std::string> cycle) {
  const fs::path dir = TheBooks().Scratch("keys");
  CountingTerminal terminal;
  MemoryPrinter printer;
  FixedClock clock;
  Program program(terminal, printer, clock, dir);
  terminal.Script(std::move(opening), std::move(cycle), &s);
  try {
    StartUp(program);
    MainMenu(program);
  } catch (const BenchmarkDone&) {
  }
  if (terminal.keys == 0) {
    s.SkipWithError("the screens never reached the measured keys");
    return;
  }
  const auto perKey = [&](std::int64_t total) { return static_cast<double>(total) / static_cast<double>(terminal.keys); };
  s.counters["bytes"] = perKey(terminal.bytes);
  s.counters["cells"] = perKey(terminal.cells);
  s.counters["runs"] = perKey(terminal.runs);
}

const std::string kDown = std::string{'\0', 80};
const std::string kUp = std::string{'\0', 72};
const std::string kPgDn = std::string{'\0', 81};
const std::string kPgUp = std::string{'\0', 73};

// The highlight between lines 1 and 2 of the main menu.
BENCHMARK_CAPTURE(BM_Key, main_menu, std::vector<std::string>{"9"}, std::vector<std::string>{kDown, kUp});
// A letter typed and rubbed out in the "paid to" field of entry 1.
BENCHMARK_CAPTURE(BM_Key, entry_form, std::vector<std::string>{"9", "1", "j", "u", "n", "\r", "2", "4", "1", "\r", "\r"},
                  std::vector<std::string>{"a", "\b"});
// The P/E entry list paged to and fro.
BENCHMARK_CAPTURE(BM_Key, entry_list, std::vector<std::string>{"9", "1", "j", "u", "n", "\r", "2", "6"},
                  std::vector<std::string>{kPgDn, kPgUp});

}  // namespace
}  // namespace tallimon::bench

BENCHMARK_MAIN();
