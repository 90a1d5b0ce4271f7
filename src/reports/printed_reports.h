// The printed reports, one row each: the name the command line gives it,
// the line the printed reports menu shows for it, whether it needs a
// working month, which options it takes and the function that writes it.
// tallimon print, its help, the program's help and the bash completion all
// read this table, so a new report is one row and the file that writes it.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "reports/quick_si_report.h"
#include "reports/report_lines.h"
#include "reports/selected_search.h"

namespace tallimon {

// What a report is given besides the books and the working month.
struct ReportGiven {
  std::filesystem::path dir;  // the books folder, whose month files a search reads
  QuickSIColumns columns{};   // quick-si's four columns
  SearchRequest search;       // the selected entries' search
};

// The options a report takes besides --month, --date and --cp437.
enum class ReportOptions {
  kNone,
  kColumns,  // --accounts A,B,C,D: quick-si's columns
  kSearch,   // --account N or --name TEXT, --from MON, --to MON
};

struct PrintedReport {
  std::string_view name;      // "pe-month-ytd"
  std::string_view menuLine;  // "P/E - Month/YTD Report"
  bool needsMonth;            // it reads the working month
  ReportOptions options;
  EntryKind entries;  // which entries it lists or searches, where it does
  void (*write)(const ReportRun& run, const ReportGiven& given);
};

// Every printed report, in the order of the printed reports menu.
const std::vector<PrintedReport>& PrintedReports();

// The report named so, or nullptr.
const PrintedReport* FindPrintedReport(std::string_view name);

}  // namespace tallimon
