// The plan: how many rows of each kind, and what the new rows add to each
// month, checked against the slots a month has.
#pragma once

#include <array>
#include <vector>

#include "import/import_books.h"
#include "import/import_decide.h"

namespace tallimon {

struct ImportPlan {
  std::array<int, 4> counts{};  // by RowState
  std::array<std::array<int, 2>, 13> added{};  // month -> new P/E and S/I entries
  std::array<std::array<long long, 2>, 13> addedCents{};
  std::vector<int> touched;  // months with new entries, in the year's order
  std::array<std::array<int, 2>, 13> used{};  // the books' slots taken before
};

ImportPlan MakePlan(const std::vector<RowPlan>& plans, const std::array<std::array<int, 2>, 13>& used);

// Throws CommandFailure when a month would need more than its slots.
void CheckSlots(const ImportPlan& plan, const LedgerState& state);

}  // namespace tallimon
