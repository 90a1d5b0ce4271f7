// The entries report: two lines per slot, 22 slots to a page.
#include "reports/entries_report.h"

#include <string>

#include "console/amounts.h"
#include "reports/report_lines.h"
#include "shell/program.h"

namespace tallimon {
namespace {

// Lists an entry table slot by slot and closes with a count and a sum. A heading is printed before
// the first slot, each slot then adds exactly two lines, and the loop counts lines itself to
// decide when to send a form feed and a new heading. The menu version wraps the same writer in
// PrintFromMenu, which supplies the ReportRun.
constexpr int kPageFull = 50;

void PrintEntriesHeading(const ReportRun& run, std::string_view kindName, int page) {
  PrintCompanyHeading(run);
  run.Line(HeadingDateLine(run, "All " + std::string(kindName) + " Entries Report for " + run.state.WorkingMonth,
                           "Page " + PlainNumber(page)));
  run.Line("");
  run.Line("###  Date     Written to                       Check   Acct       Amount");
  run.Line(std::string(72, '-'));
}

}  // namespace

void WriteAllEntries(const ReportRun& run, const EntryTable& table, std::string_view kindName) {
  const std::string& month = run.state.WorkingMonth;
  int page = 1;
  double total = 0;
  PrintEntriesHeading(run, kindName, page);
  int lines = 7;
  for (int slot = 1; slot <= table.Count; ++slot) {
    const EntryRecord& entry = table(slot);
    if (entry.Day == kDeletedDay) {
      run.Line(FormatWithMask("###           RECORD DELETED                         ", {static_cast<double>(slot)}));
      // The blank second line keeps a deleted slot as tall as a live one, which the fixed step of
      // 2 below depends on.
      run.Line(LineBuilder().At(3, std::string(60, ' ')).Text());
    } else {
      run.Line(FormatWithMask("###  \\ \\ ##   \\                            \\   \\    \\    ##   ######,.##",
                              {static_cast<double>(slot), month, static_cast<double>(entry.Day), entry.PaidTo,
                               entry.Check, static_cast<double>(entry.Account), entry.Amount}));
      run.Line(FormatWithMask("              \\                            \\", {entry.Comment}));
      total = SnapToZero(entry.Amount + total);
    }
    lines += 2;
    // The heading's 7 lines plus 2 per slot give 49 after 21 slots and 51 after 22, so a full page
    // breaks after its 22nd slot.
    if (lines >= kPageFull) {
      run.Line("\f");
      ++page;
      if (slot < table.Count) {
        PrintEntriesHeading(run, kindName, page);
        lines = 7;
      }
    }
  }
  run.Line(std::string(72, '='));
  // Count includes the deleted slots, while total holds live amounts only.
  run.Line(FormatWithMask("     No. of Items  ###                               Total  ########,.##",
                          {static_cast<double>(table.Count), total}));
  run.Line("\f");
}

void PrintAllEntries(Program& program, const EntryTable& table, std::string_view kindName) {
  PrintFromMenu(program, [&](const ReportRun& run) { WriteAllEntries(run, table, kindName); });
}

}  // namespace tallimon
