// What the new rows add to each month.
#include "import/import_plan.h"

#include <cstdlib>

#include "books/entry_tables.h"

namespace tallimon {

// Adds up an import by month and kind, then tests it against the room each month has. MakePlan
// counts every row under its state, but only New rows reach the monthly sums and the touched list.
// CheckSlots reads that list, so it needs a plan MakePlan has filled.
ImportPlan MakePlan(const std::vector<RowPlan>& plans, const std::array<std::array<int, 2>, 13>& used) {
  ImportPlan plan;
  plan.used = used;
  for (const RowPlan& row : plans) {
    ++plan.counts[static_cast<std::size_t>(row.state)];
    if (row.state != RowState::New) continue;
    const std::size_t k = row.kind == EntryKind::PE ? 0 : 1;
    ++plan.added[static_cast<std::size_t>(row.month)][k];
    plan.addedCents[static_cast<std::size_t>(row.month)][k] += row.cents;
  }
  for (int m = 1; m <= 12; ++m)
    if (plan.added[static_cast<std::size_t>(m)][0] + plan.added[static_cast<std::size_t>(m)][1] > 0)
      plan.touched.push_back(m);
  return plan;
}

// A month filled exactly passes, as only a need above kEntrySlots throws. The message names the
// first such month in the year's order, P/E before S/I.
void CheckSlots(const ImportPlan& plan, const LedgerState& state) {
  for (int m : plan.touched)
    for (std::size_t k = 0; k < 2; ++k) {
      const int need = plan.used[static_cast<std::size_t>(m)][k] + plan.added[static_cast<std::size_t>(m)][k];
      if (need > kEntrySlots)
        throw CommandFailure(state.MonthNames(m) + " would need " + std::to_string(need) + (k == 0 ? " P/E" : " S/I") +
                             " slots, more than its " + std::to_string(kEntrySlots) + "; nothing was written");
    }
}

}  // namespace tallimon
