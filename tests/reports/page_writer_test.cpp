// The frame a new report stands on: the page writer's headings, counts and
// form feeds, and the year's entries read month by month in the year's
// order. A year-wide listing written over both, as a new report would be.
#include "reports/page_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/selected_books.h"
#include "reports/year_entries.h"
#include "support/scripted_terminal.h"
#include "text/plain_text.h"

namespace tallimon::testing {
namespace {

// A listing of every entry of the year, each on one line under a
// two-line heading on every page.
void WriteYearListing(const ReportRun& run, const std::filesystem::path& dir, EntryKind kind) {
  PageWriter pages(run, 2, [&](int page) {
    run.Line("Heading " + std::to_string(page));
    run.Line("");
  });
  int count = 0;
  ForEachEntryOfYear(run.state, dir, kind, [&](const std::string& month, const EntryRecord& entry) {
    if (count > 0) pages.BreakIfFull();
    ++count;
    pages.Line(month + " " + std::to_string(entry.Day) + " " + std::string(TrimTrailing(entry.PaidTo)));
  });
  pages.Uncounted("Total entries " + std::to_string(count));
  pages.End();
}

TEST(PageWriter, AFullPageEndsWithAFormFeedAndTheNextOneStartsWithItsHeading) {
  TestProgram t;
  MemoryPrinter printer;
  const ReportRun run{t.state, t.clock, printer};
  PageWriter pages(run, 7, [&](int page) { run.Line("H" + std::to_string(page)); });
  for (int i = 1; i <= 86; ++i) {
    pages.Line("L" + std::to_string(i));
    pages.BreakIfFull(i < 86);
  }
  pages.Uncounted("T");
  pages.End();
  // Seven counted by the heading, so 43 lines fill page 1 and page 2; the
  // last page breaks without a heading when nothing more follows.
  std::vector<std::string> want = {"H1"};
  for (int i = 1; i <= 43; ++i) want.push_back("L" + std::to_string(i));
  want.insert(want.end(), {"\f", "H2"});
  for (int i = 44; i <= 86; ++i) want.push_back("L" + std::to_string(i));
  want.insert(want.end(), {"\f", "T", "\f"});
  EXPECT_EQ(printer.lines, want);
  EXPECT_EQ(pages.Page(), 3);
}

TEST(ForEachEntryOfYear, ReadsTheMonthsInTheYearsOrderAcrossTheYearsEnd) {
  TestProgram t;
  WriteSearchBooks(t);
  WriteMonth(t, "JAN", {Entry(2, "Alder", "", "", 1, 1), Entry(9, "Birch", "", "", 2, 2)},
             {Entry(3, "Sale", "", "", 1, 5)});
  WriteMonth(t, "NOV", {Entry(5, "Gone", "", "", 1, 0)});
  WriteMonth(t, "DEC", {Entry(30, "Cedar", "", "", 3, 3)});
  struct Case {
    int first, last;
    EntryKind kind;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {1, 12, EntryKind::PE, {"JAN Alder", "JAN Birch", "NOV Gone", "DEC Cedar"}},
      {12, 1, EntryKind::PE, {"DEC Cedar", "JAN Alder", "JAN Birch"}},  // past the last month the first follows
      {2, 10, EntryKind::PE, {}},
      {1, 12, EntryKind::DetailedSI, {"JAN Sale"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> seen;
    ForEachEntryOfYear(
        t.state, t.dir.Path(), c.kind,
        [&](const std::string& month, const EntryRecord& e) {
          seen.push_back(month + " " + std::string(TrimTrailing(e.PaidTo)));
        },
        c.first, c.last);
    EXPECT_EQ(seen, c.seen) << c.first << "-" << c.last;
  }
  // A year-wide report over the two: a page a heading, every entry once.
  MemoryPrinter printer;
  WriteYearListing(ReportRun{t.state, t.clock, printer}, t.dir.Path(), EntryKind::PE);
  EXPECT_EQ(printer.lines, (std::vector<std::string>{"Heading 1", "", "JAN 2 Alder", "JAN 9 Birch", "NOV 5 Gone",
                                                     "DEC 30 Cedar", "Total entries 4", "\f"}));
  // A month file missing is the reader's fault, not an empty month.
  std::filesystem::remove(t.dir.Path() / "MAR.TMD");
  EXPECT_ANY_THROW(
      ForEachEntryOfYear(t.state, t.dir.Path(), EntryKind::PE, [](const std::string&, const EntryRecord&) {}));
}

}  // namespace
}  // namespace tallimon::testing
