// The entries report: two lines per slot, 22 slots to a page.
#include "reports/entries_report.h"

#include <string>

#include "console/amounts.h"
#include "reports/report_lines.h"
#include "shell/error_trap.h"

namespace tallimon {
namespace {

constexpr int kPageFull = 50;

void PrintEntriesHeading(Program& program, std::string_view kindName, int page) {
  PrintCompanyHeading(program);
  PrintReportLine(
      program,
      HeadingDateLine(program, "All " + std::string(kindName) + " Entries Report for " + program.state.WorkingMonth,
                      "Page " + PlainNumber(page)));
  PrintReportLine(program, "");
  PrintReportLine(program, "###  Date     Written to                       Check   Acct       Amount");
  PrintReportLine(program, std::string(72, '-'));
}

}  // namespace

void PrintAllEntries(Program& program, const EntryTable& table, std::string_view kindName) {
  EscTrapArmed trap(program);
  const std::string& month = program.state.WorkingMonth;
  int page = 1;
  double total = 0;
  PrintEntriesHeading(program, kindName, page);
  int lines = 7;
  for (int slot = 1; slot <= table.Count; ++slot) {
    const EntryRecord& entry = table(slot);
    if (entry.Day == kDeletedDay) {
      PrintReportLine(program, FormatWithMask("###           RECORD DELETED                         ",
                                              {static_cast<double>(slot)}));
      PrintReportLine(program, LineBuilder().At(3, std::string(60, ' ')).Text());
    } else {
      PrintReportLine(program,
                      FormatWithMask("###  \\ \\ ##   \\                            \\   \\    \\    ##   ######,.##",
                                     {static_cast<double>(slot), month, static_cast<double>(entry.Day), entry.PaidTo,
                                      entry.Check, static_cast<double>(entry.Account), entry.Amount}));
      PrintReportLine(program, FormatWithMask("              \\                            \\", {entry.Comment}));
      total = SnapToZero(entry.Amount + total);
    }
    lines += 2;
    if (lines >= kPageFull) {
      PrintReportLine(program, "\f");
      ++page;
      if (slot < table.Count) {
        PrintEntriesHeading(program, kindName, page);
        lines = 7;
      }
    }
  }
  PrintReportLine(program, std::string(72, '='));
  PrintReportLine(program, FormatWithMask("     No. of Items  ###                               Total  ########,.##",
                                          {static_cast<double>(table.Count), total}));
  PrintReportLine(program, "\f");
}

}  // namespace tallimon
