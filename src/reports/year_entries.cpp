/*
 * Walks one kind of entry through a run of months, loading each month file into one reused scratch
 * state and passing its entries to a callback.
 */
#include "reports/year_entries.h"

#include <memory>

#include "datafiles/month_files.h"

namespace tallimon {

std::string EntriesName(EntryKind kind) { return kind == EntryKind::PE ? "P/E" : "Detailed S/I"; }

void ForEachEntryOfYear(const LedgerState& state, const std::filesystem::path& dir, EntryKind kind,
                        const std::function<void(const std::string& month, const EntryRecord& entry)>& each,
                        int firstMonth, int lastMonth) {
  // Each month is read into a scratch state of its own.
  auto scratch = std::make_unique<LedgerState>();
  // The step takes 12 back to 1. The exit tests equality after the read, so equal bounds read one
  // month and lastMonth must be within 1..12.
  for (int m = firstMonth;; m = m % 12 + 1) {
    const std::string& month = state.MonthNames(m);
    ReadMonthFileNamed(*scratch, dir, month);
    const EntryTable& table = scratch->Entries(kind);
    for (int slot = 1; slot <= table.Count; ++slot) each(month, table(slot));
    if (m == lastMonth) break;
  }
}

}  // namespace tallimon
