// The entries report: every slot of one of the working month's entry
// tables, deleted slots included, with the count and the live total.
#pragma once

#include <string_view>

#include "reports/report_lines.h"

namespace tallimon {

// kindName is "P/E" or "Detailed S/I"; slots 1..table.Count are listed.
void WriteAllEntries(const ReportRun& run, const EntryTable& table, std::string_view kindName);
// The same from the printed reports menu.
void PrintAllEntries(Program& program, const EntryTable& table, std::string_view kindName);

}  // namespace tallimon
