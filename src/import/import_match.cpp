// Rows already in the books: each row and each entry paired once.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "import/import_command.h"
#include "import/import_decide.h"
#include "import/import_text.h"

namespace tallimon {

namespace {

// How strongly a row and an entry are one payment, the strongest first.
enum PairClass { kSameCheck = 0, kSamePayee = 1, kOtherPayee = 2 };

struct Pair {
  int cls;
  long distance;  // days between the two dates
  std::size_t row;
  const BookEntry* entry;
};

bool SamePayee(const RowPlan& plan, const BookEntry& entry) {
  return PayeeKeysMeet(entry.payee, plan.merchantKey) || PayeeKeysMeet(entry.payee, plan.learnKey);
}

}  // namespace

void MatchBooks(const Statement& statement, const std::vector<BookEntry>& entries, std::vector<RowPlan>& plans) {
  // Entries by kind and amount, in the order of their dates, so that a
  // row meets only those of its amount within the days of posting; and by
  // check number too, which tells whatever the dates.
  std::map<std::pair<EntryKind, long long>, std::vector<const BookEntry*>> byAmount;
  std::map<std::tuple<EntryKind, long long, std::string>, std::vector<const BookEntry*>> byCheck;
  for (const BookEntry& e : entries) {
    byAmount[{e.kind, e.cents}].push_back(&e);
    if (!e.check.empty()) byCheck[{e.kind, e.cents, e.check}].push_back(&e);
  }
  for (auto& [amount, list] : byAmount)
    std::stable_sort(list.begin(), list.end(), [](const BookEntry* a, const BookEntry* b) { return a->day < b->day; });

  std::vector<Pair> pairs;
  for (std::size_t r = 0; r < plans.size(); ++r) {
    const RowPlan& plan = plans[r];
    if (plan.state != RowState::New) continue;
    const long long cents = std::llabs(statement.rows[r].cents);
    const std::string check = IsCheckNumber(plan.record.Check) ? CheckKey(plan.record.Check) : std::string();
    const auto near = [&](const BookEntry& e) {
      const long before = plan.day - e.day;  // the entry's date before the statement's
      return before <= kDaysBeforePosting && before >= -kDaysAfterPosting;
    };
    if (!check.empty()) {
      // Both carry a check number and it agrees: one check, whatever the
      // dates; a number cut to the field's width only within the days of
      // posting.
      if (const auto at = byCheck.find({plan.kind, cents, check}); at != byCheck.end())
        for (const BookEntry* e : at->second)
          if (!plan.checkCut || near(*e)) pairs.push_back({kSameCheck, std::labs(e->day - plan.day), r, e});
    }
    const auto at = byAmount.find({plan.kind, cents});
    if (at == byAmount.end()) continue;
    const auto from = std::lower_bound(at->second.begin(), at->second.end(), plan.day - kDaysBeforePosting,
                                       [](const BookEntry* e, long day) { return e->day < day; });
    for (auto e = from; e != at->second.end() && (*e)->day <= plan.day + kDaysAfterPosting; ++e) {
      // Two check numbers that differ are two checks.
      if (!check.empty() && !(*e)->check.empty()) continue;
      pairs.push_back({SamePayee(plan, **e) ? kSamePayee : kOtherPayee, std::labs(plan.day - (*e)->day), r, *e});
    }
  }
  // Every pair of the same payee is settled before any of another payee's:
  // a row whose payee differs from an entry's takes it only when no row of
  // that payee is left for it. Within a class the nearest dates first,
  // then the statement's order.
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    return std::tie(a.cls, a.distance, a.row, a.entry->month, a.entry->slot) <
           std::tie(b.cls, b.distance, b.row, b.entry->month, b.entry->slot);
  });
  std::vector<char> taken(entries.size(), 0);
  for (const Pair& p : pairs) {
    char& entryTaken = taken[static_cast<std::size_t>(p.entry - entries.data())];
    if (plans[p.row].state != RowState::New || entryTaken) continue;
    plans[p.row].state = RowState::InBooks;
    plans[p.row].match = p.entry;
    entryTaken = 1;
  }
}

}  // namespace tallimon
