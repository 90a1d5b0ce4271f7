// Rows already in the books.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "import/import_command.h"
#include "import/import_decide.h"

namespace tallimon {

void MatchBooks(const Statement& statement, const std::vector<BookEntry>& entries, std::vector<RowPlan>& plans) {
  std::map<std::pair<EntryKind, long long>, std::vector<const BookEntry*>> byAmount;
  for (const BookEntry& e : entries) byAmount[{e.kind, e.cents}].push_back(&e);
  std::vector<std::tuple<int, long, std::size_t, const BookEntry*>> pairs;
  for (std::size_t r = 0; r < plans.size(); ++r) {
    if (plans[r].state != RowState::New) continue;
    const auto at = byAmount.find({plans[r].kind, std::llabs(statement.rows[r].cents)});
    if (at == byAmount.end()) continue;
    const std::string check = CheckKey(plans[r].record.Check);
    for (const BookEntry* e : at->second) {
      const long before = plans[r].day - e->day;  // the entry's date before the statement's
      const bool near = before <= kDaysBeforePosting && before >= -kDaysAfterPosting;
      if (!check.empty() && !e->check.empty()) {
        // Both carry a check number: it decides, whatever the dates; a
        // number cut to the field's width only within the days of posting.
        if (check == e->check && (!plans[r].checkCut || near))
          pairs.emplace_back(0, std::labs(e->day - plans[r].day), r, e);
        continue;
      }
      if (before <= kDaysBeforePosting && before >= -kDaysAfterPosting) pairs.emplace_back(1, std::labs(before), r, e);
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a), std::get<2>(a), std::get<3>(a)->month, std::get<3>(a)->slot) <
           std::tie(std::get<0>(b), std::get<1>(b), std::get<2>(b), std::get<3>(b)->month, std::get<3>(b)->slot);
  });
  std::set<const BookEntry*> taken;
  for (const auto& [cls, distance, r, e] : pairs) {
    if (plans[r].state != RowState::New || taken.count(e)) continue;
    plans[r].state = RowState::InBooks;
    plans[r].match = e;
    taken.insert(e);
  }
}

}  // namespace tallimon
