// The printed reports table.
#include "reports/printed_reports.h"

#include "reports/entries_report.h"
#include "reports/month_ytd_reports.h"
#include "reports/pl_summary.h"
#include "reports/selected_entries.h"
#include "reports/year_entries.h"

namespace tallimon {

namespace {

using Given = const ReportGiven&;

// Each write lambda captures nothing, so it converts to the plain function pointer in
// PrintedReport, and it cuts the shared arguments down to what its report takes. The row's
// EntryKind is not passed to write: a selected-entries report goes by given.search.entries, so the
// caller has to set that to match the row. The vector is filled at start-up, so static
// initialisers in other files must not rely on it.
const std::vector<PrintedReport> kPrintedReports = {
    {"pe-month-ytd", "P/E - Month/YTD Report", true, ReportOptions::kNone, EntryKind::PE,
     [](const ReportRun& run, Given) { WritePEMonthYtdReport(run); }},
    {"pe-entries", "P/E - All Entries", true, ReportOptions::kNone, EntryKind::PE,
     [](const ReportRun& run, Given) { WriteAllEntries(run, run.state.PEEntries, EntriesName(EntryKind::PE)); }},
    {"si-month-ytd", "S/I - Month/YTD Report", true, ReportOptions::kNone, EntryKind::DetailedSI,
     [](const ReportRun& run, Given) { WriteSIMonthYtdReport(run); }},
    {"si-entries", "S/I - All Detailed Entries", true, ReportOptions::kNone, EntryKind::DetailedSI,
     [](const ReportRun& run, Given) {
       WriteAllEntries(run, run.state.DetailedSIEntries, EntriesName(EntryKind::DetailedSI));
     }},
    {"quick-si", "S/I - All Quick Entries", true, ReportOptions::kColumns, EntryKind::DetailedSI,
     [](const ReportRun& run, Given given) { WriteQuickSIReport(run, given.columns); }},
    {"pl-summary", "P/L - Monthly/Qtrly/Year Summary", false, ReportOptions::kNone, EntryKind::PE,
     [](const ReportRun& run, Given) { WritePLSummary(run); }},
    {"pl-month-ytd", "P/L - Month/YTD Report", true, ReportOptions::kNone, EntryKind::PE,
     [](const ReportRun& run, Given) { WritePLMonthYtdReport(run); }},
    {"pe-selected", "P/E - Selected Entries", false, ReportOptions::kSearch, EntryKind::PE,
     [](const ReportRun& run, Given given) { WriteSelectedEntries(run, given.dir, given.search); }},
    {"si-selected", "S/I - Selected Entries", false, ReportOptions::kSearch, EntryKind::DetailedSI,
     [](const ReportRun& run, Given given) { WriteSelectedEntries(run, given.dir, given.search); }},
};

}  // namespace

// The table is never changed after it is built, so this reference and the pointers from
// FindPrintedReport stay good while the program runs.
const std::vector<PrintedReport>& PrintedReports() { return kPrintedReports; }

const PrintedReport* FindPrintedReport(std::string_view name) {
  // The comparison is exact, case included: "pe-entries" finds its row, "PE-Entries" ends in
  // nullptr, and so does an empty name.
  for (const PrintedReport& report : kPrintedReports)
    if (report.name == name) return &report;
  return nullptr;
}

}  // namespace tallimon
