// What a statement's cells prove of its columns, where the header's words
// do not tell: a column of dates is the date, a column of amounts the
// amount, the longest varied text the payee; a column that runs as the
// balance of an amount column is the balance, and shows whether the rows
// run newest first and which way the amounts go.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "import/import_csv.h"
#include "import/import_layout.h"

namespace tallimon {

// Fills the roles that layout lacks (date, amount or debit and credit,
// balance, payee) from the cells of records[from..]; the reasons go to
// layout.notes. Returns false, with layout.missing naming the role, when
// the date or the amount cannot be told.
bool LayoutFromCells(const CsvTable& records, std::size_t from, Layout& layout);

// How the balance column runs against the amounts of the rows (in the
// file's order): +1 when each balance less the one before is the amount,
// -1 when it is the amount's opposite, 0 when the column is no running
// balance of them. newestFirst tells the rows' order.
int BalanceRuns(const std::vector<long long>& amounts, const std::vector<long long>& balances, bool& newestFirst);

// The pairs of rows (the index of the second) between which the balance
// does not move by the amount in the way most pairs keep.
std::vector<std::size_t> BalanceGaps(const std::vector<long long>& amounts, const std::vector<long long>& balances);

// The columns with their first cells, and a rules file to edit, for a
// message that a role cannot be told.
std::string ColumnsToEdit(const CsvTable& records, std::size_t from, const Layout& layout);

}  // namespace tallimon
