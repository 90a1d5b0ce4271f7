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

bool SamePayee(const RowPlan& plan, const BookEntry& entry) {
  return PayeeKeysMeet(entry.payee, plan.Entry().merchantKey) || PayeeKeysMeet(entry.payee, plan.Entry().learnKey);
}

bool EntryOrder(const BookEntry* a, const BookEntry* b) {
  return std::tie(a->month, a->slot) < std::tie(b->month, b->slot);
}

// A row's check number as compared, or empty when it has none.
std::string RowCheck(const RowPlan& plan) {
  return IsCheckNumber(plan.Entry().record.Check) ? CheckKey(plan.Entry().record.Check) : std::string();
}

void Take(RowPlan& plan, const BookEntry* entry) {
  plan.state = RowState::InBooks;
  plan.match = entry;
}

long long RowCents(const Statement& statement, std::size_t r) { return std::llabs(statement.rows[r].cents); }

// A check number that agrees makes one check of a row and an entry,
// whatever the dates (a number cut to the field's width only within the
// days of posting): those pairs first, the nearest dates first, then the
// statement's order. Few entries share a check number and an amount, so
// the pairs are few. taken marks the entries paired.
void MatchByCheck(const Statement& statement, const std::vector<BookEntry>& entries, std::vector<RowPlan>& plans,
                  const std::vector<std::string>& checks, std::vector<char>& taken) {
  std::map<std::tuple<EntryKind, long long, std::string>, std::vector<const BookEntry*>> byCheck;
  for (const BookEntry& e : entries)
    if (!e.check.empty()) byCheck[{e.kind, e.cents, e.check}].push_back(&e);
  struct CheckPair {
    long distance;
    std::size_t row;
    const BookEntry* entry;
  };
  std::vector<CheckPair> pairs;
  for (std::size_t r = 0; r < plans.size(); ++r) {
    if (checks[r].empty()) continue;
    const auto at = byCheck.find({plans[r].kind, RowCents(statement, r), checks[r]});
    if (at == byCheck.end()) continue;
    for (const BookEntry* e : at->second) {
      const long before = plans[r].day - e->day;  // the entry's date before the statement's
      if (!plans[r].Entry().checkCut || (before <= kDaysBeforePosting && before >= -kDaysAfterPosting))
        pairs.push_back({std::labs(before), r, e});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const CheckPair& a, const CheckPair& b) {
    return std::tie(a.distance, a.row) < std::tie(b.distance, b.row) ||
           (std::tie(a.distance, a.row) == std::tie(b.distance, b.row) && EntryOrder(a.entry, b.entry));
  });
  const auto index = [&](const BookEntry* e) { return static_cast<std::size_t>(e - entries.data()); };
  for (const CheckPair& p : pairs) {
    if (plans[p.row].state != RowState::New || taken[index(p.entry)]) continue;
    Take(plans[p.row], p.entry);
    taken[index(p.entry)] = 1;
  }
}

// The entries of a kind and amount, by day, each day's in the entries'
// order.
using Days = std::map<long, std::vector<const BookEntry*>>;

// The entry for the row dated distance days before its date or after it,
// within the days of posting, of the payee or not: the first in the
// entries' order, taken out of its day's list; null when none is.
const BookEntry* TakeNearest(const RowPlan& plan, bool hasCheck, bool samePayee, long distance, Days& days) {
  std::vector<const BookEntry*>* bestList = nullptr;
  std::size_t bestAt = 0;
  const long sides[2] = {distance, -distance};
  for (int side = 0; side < (distance == 0 ? 1 : 2); ++side) {
    const long before = sides[side];
    if (before > kDaysBeforePosting || before < -kDaysAfterPosting) continue;
    const auto at = days.find(plan.day - before);
    if (at == days.end()) continue;
    std::vector<const BookEntry*>& list = at->second;
    for (std::size_t k = 0; k < list.size(); ++k) {
      const BookEntry& e = *list[k];
      // Two check numbers that differ are two checks.
      if (hasCheck && !e.check.empty()) continue;
      if (SamePayee(plan, e) != samePayee) continue;
      if (bestList == nullptr || EntryOrder(&e, (*bestList)[bestAt])) bestList = &list, bestAt = k;
      break;  // the list is in the entries' order: the first that fits
    }
  }
  if (bestList == nullptr) return nullptr;
  const BookEntry* entry = (*bestList)[bestAt];
  bestList->erase(bestList->begin() + static_cast<std::ptrdiff_t>(bestAt));
  return entry;
}

// Then by date: an entry of the kind and amount dated from the days of
// posting before the row to a day after it. Every row of the entry's
// payee is served before any row of another payee, so a row whose payee
// differs from an entry's takes it only when no row of that payee is left
// for it; each payee's rows the nearest dates first, then the statement's
// order, then the entries' order. The entries wait by day, each list in
// the entries' order, and leave it when taken: no row is compared with
// more than the entries of the few days around it.
void MatchByDate(const Statement& statement, const std::vector<BookEntry>& entries, std::vector<RowPlan>& plans,
                 const std::vector<std::string>& checks, const std::vector<char>& taken) {
  const auto index = [&](const BookEntry* e) { return static_cast<std::size_t>(e - entries.data()); };
  std::map<std::pair<EntryKind, long long>, Days> byAmount;
  for (const BookEntry& e : entries)
    if (!taken[index(&e)]) byAmount[{e.kind, e.cents}][e.day].push_back(&e);
  for (auto& [amount, days] : byAmount)
    for (auto& [day, list] : days) std::sort(list.begin(), list.end(), EntryOrder);
  std::vector<Days*> rowDays(plans.size(), nullptr);
  for (std::size_t r = 0; r < plans.size(); ++r)
    if (plans[r].state == RowState::New)
      if (const auto at = byAmount.find({plans[r].kind, RowCents(statement, r)}); at != byAmount.end())
        rowDays[r] = &at->second;
  const long farthest = std::max(kDaysBeforePosting, kDaysAfterPosting);
  for (const bool samePayee : {true, false}) {
    for (long distance = 0; distance <= farthest; ++distance) {
      for (std::size_t r = 0; r < plans.size(); ++r) {
        RowPlan& plan = plans[r];
        if (plan.state != RowState::New || rowDays[r] == nullptr) continue;
        if (const BookEntry* e = TakeNearest(plan, !checks[r].empty(), samePayee, distance, *rowDays[r]))
          Take(plan, e);
      }
    }
  }
}

}  // namespace

void MatchBooks(const Statement& statement, const std::vector<BookEntry>& entries, std::vector<RowPlan>& plans) {
  std::vector<std::string> checks(plans.size());
  for (std::size_t r = 0; r < plans.size(); ++r)
    if (plans[r].state == RowState::New) checks[r] = RowCheck(plans[r]);
  std::vector<char> taken(entries.size(), 0);
  MatchByCheck(statement, entries, plans, checks, taken);
  MatchByDate(statement, entries, plans, checks, taken);
}

}  // namespace tallimon
