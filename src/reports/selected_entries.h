// The selected-entries search across a range of months, read from the
// month files on disk: by account number or by the 30-character "paid to"
// name, in the P/E entries or the detailed S/I entries.
#pragma once

#include <filesystem>
#include <string>

#include "reports/report_lines.h"
#include "reports/selected_search.h"

namespace tallimon {

// The printed list of the request's matches in the month files of dir,
// with the heading on every page and the count and total at the end.
void WriteSelectedEntries(const ReportRun& run, const std::filesystem::path& dir, const SearchRequest& request);

// The form, the save of the working month, then the printed list or the
// matches on the screen.
void PrintSelectedEntries(Program& program, SearchBy by, EntryKind entries);
void ShowSelectedEntries(Program& program, SearchBy by, EntryKind entries);
// The same with the choices as the menus once numbered them (SearchByCode,
// EntryKindCode); the heading names the entries from their kind.
void PrintSelectedEntries(Program& program, int searchKind, int tableKind, const std::string& kindName);
void ShowSelectedEntries(Program& program, int searchKind, int tableKind);

}  // namespace tallimon
