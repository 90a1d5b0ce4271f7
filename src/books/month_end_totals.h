// Prior and year-to-date columns and the P/L figures, derived from the
// stored month columns; the working month's S/I totals split by source.
#pragma once

#include "books/ledger_state.h"

namespace tallimon {

void MonthEndTotals(LedgerState& state);

// Splits the working month's S/I totals into the part from quick amounts
// (QuickMonthTotals) and the part from detailed entries (DetailedMonthTotals).
void SplitSITotals(LedgerState& state);

}  // namespace tallimon
