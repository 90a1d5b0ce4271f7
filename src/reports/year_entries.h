// The entries of a run of months, read from the month files on disk: what
// a report over the year (or part of it) walks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "books/ledger_state.h"

namespace tallimon {

// "P/E" or "Detailed S/I", as the reports' headings name the entries.
std::string EntriesName(EntryKind kind);

// Reads the months from firstMonth to lastMonth (positions 1..12 in the
// year's MonthNames; past the year's last month the first follows) from
// their files in dir and calls each with the month's name for each entry
// of the kind, in slot order (a month file holds no deleted slot). The
// working month in the state is left as it is: its unsaved changes are not
// seen, so a screen saves it first. Read faults are thrown as the month
// files' reader throws them.
void ForEachEntryOfYear(const LedgerState& state, const std::filesystem::path& dir, EntryKind kind,
                        const std::function<void(const std::string& month, const EntryRecord& entry)>& each,
                        int firstMonth = 1, int lastMonth = 12);

}  // namespace tallimon
