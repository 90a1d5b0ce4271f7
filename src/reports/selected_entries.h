// The selected-entries search across a range of months, read from the
// month files on disk: by account number (search kind 1) or by the
// 30-character "paid to" name (search kind 2), in the P/E entries (table
// kind 2) or the detailed S/I entries (table kind 1).
#pragma once

#include <filesystem>
#include <string>

#include "reports/report_lines.h"
#include "reports/selected_search.h"

namespace tallimon {

// The printed list of the request's matches in the month files of dir,
// with the heading on every page and the count and total at the end.
// kindName is "P/E" or "Detailed S/I".
void WriteSelectedEntries(const ReportRun& run, const std::filesystem::path& dir, const SearchRequest& request,
                          const std::string& kindName);

// The form, the save of the working month, then the printed list or the
// matches on the screen.
void PrintSelectedEntries(Program& program, int searchKind, int tableKind, const std::string& kindName);
void ShowSelectedEntries(Program& program, int searchKind, int tableKind);

}  // namespace tallimon
