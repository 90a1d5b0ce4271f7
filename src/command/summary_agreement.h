// Whether the summary's month totals agree with the month files: the core
// of tallimon check, shared with the year page's heading.
#pragma once

#include <vector>

#include "books/ledger_state.h"
#include "datafiles/month_files.h"

namespace tallimon {

// One month total of the summary that differs from its month file.
struct TotalDifference {
  int month = 0;  // 1..12 in the fiscal year
  bool pe = true;
  int account = 0;
  double summary = 0;
  double files = 0;
};

// Appends to out each account whose total for month m (1..12) in the
// summary part of books differs, to the cent, from the month file read
// into month: for P/E the sum of its entries, for S/I the sum of its
// detailed entries and then its quick amounts, each sum snapped at every
// step as the entry screens post them. books and month may be one state.
void AddMonthDifferences(const LedgerState& books, int m, const LedgerState& month,
                         std::vector<TotalDifference>& out);
// The same for a month file's totals already formed.
void AddMonthDifferences(const LedgerState& books, int m, const MonthFileSums& sums,
                         std::vector<TotalDifference>& out);

}  // namespace tallimon
