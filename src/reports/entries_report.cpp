// The entries report: two lines per slot, 22 slots to a page.
#include "reports/entries_report.h"

#include <string>

#include "console/amounts.h"
#include "reports/page_writer.h"
#include "reports/report_lines.h"
#include "shell/program.h"

namespace tallimon {
namespace {

// Serves as the PageWriter's heading callback, so it runs once for each page that is begun, with
// that page's number.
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
  double total = 0;
  // Page 1's heading goes out here, before the loop, so an empty table still prints a heading and
  // a zero total. Starting from 7, slot 21 brings the count to 49 and slot 22 to 51, which passes
  // 50 and ends the page.
  PageWriter pages(run, 7, [&](int page) { PrintEntriesHeading(run, kindName, page); });
  for (int slot = 1; slot <= table.Count; ++slot) {
    const EntryRecord& entry = table(slot);
    if (entry.Day == kDeletedDay) {
      pages.Line(FormatWithMask("###           RECORD DELETED                         ", {static_cast<double>(slot)}));
      // A deleted slot also takes two lines, which keeps every full page at 22 slots.
      pages.Line(LineBuilder().At(3, std::string(60, ' ')).Text());
    } else {
      pages.Line(FormatWithMask("###  \\ \\ ##   \\                            \\   \\    \\    ##   ######,.##",
                                {static_cast<double>(slot), month, static_cast<double>(entry.Day), entry.PaidTo,
                                 entry.Check, static_cast<double>(entry.Account), entry.Amount}));
      pages.Line(FormatWithMask("              \\                            \\", {entry.Comment}));
      total = SnapToZero(entry.Amount + total);
    }
    // The last slot passes false: if it fills the page, the closing lines follow the form feed
    // without a new heading.
    pages.BreakIfFull(slot < table.Count);
  }
  pages.Line(std::string(72, '='));
  // The item count includes deleted slots, while the total holds live entries only.
  pages.Line(FormatWithMask("     No. of Items  ###                               Total  ########,.##",
                            {static_cast<double>(table.Count), total}));
  pages.End();
}

void PrintAllEntries(Program& program, const EntryTable& table, std::string_view kindName) {
  PrintFromMenu(program, [&](const ReportRun& run) { WriteAllEntries(run, table, kindName); });
}

}  // namespace tallimon
