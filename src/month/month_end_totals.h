// Prior and year-to-date columns and the P/L figures, derived from the
// stored month columns.
#pragma once

#include "shell/ledger_state.h"

namespace tallimon {

void MonthEndTotals(LedgerState& state);

}  // namespace tallimon
