// Reading the books for the import: entries to match, slots, what was learned.
#include "import/import_books.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "command/command_text.h"
#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "import/import_payee.h"
#include "import/import_text.h"
#include "books/entry_tables.h"
#include "books/errors.h"
#include "text/visible_name.h"

namespace tallimon {

long DayNumber(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::string CheckKey(std::string_view check) {
  const std::string_view trimmed = TrimBlanks(check);
  const std::size_t first = trimmed.find_first_not_of('0');
  if (first == std::string_view::npos) return trimmed.empty() ? std::string() : std::string(1, '0');
  std::string out(trimmed.substr(first));
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view CheckDigits(std::string_view text) {
  text = TrimBlanks(text);
  if (text.starts_with('#')) text = TrimBlanks(text.substr(1));
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return {};
  // No check is numbered 0: a bank writes zeros for "no check".
  const std::size_t first = text.find_first_not_of('0');
  if (first == std::string_view::npos || text.size() - first > 8) return {};
  return text;
}

bool IsCheckNumber(std::string_view text) { return !CheckDigits(text).empty(); }

namespace {

// Calls f with each run of whole words of key that holds at least four
// letters (the key itself among them).
template <typename F>
void EachRunOfWords(std::string_view key, F&& f) {
  std::vector<std::size_t> starts, ends;
  for (std::size_t i = 0; i < key.size();) {
    const std::size_t end = std::min(key.find(' ', i), key.size());
    starts.push_back(i);
    ends.push_back(end);
    i = end + 1;
  }
  for (std::size_t a = 0; a < starts.size(); ++a) {
    std::size_t letters = 0;
    for (std::size_t b = a; b < starts.size(); ++b) {
      letters += ends[b] - starts[b];
      if (letters >= 4) f(key.substr(starts[a], ends[b] - starts[a]));
    }
  }
}

void AddAccounts(LearnedAccounts& into, const LearnedAccounts& from) {
  for (const auto& [kindAccount, use] : from) {
    LearnedUse& to = into[kindAccount];
    to.entries += use.entries;
    to.cents.insert(use.cents.begin(), use.cents.end());
  }
}

// The merchant, as the import stores it: a payee typed or imported with
// the bank's words around it is learned without them.
std::string LearnedKey(const EntryRecord& e) { return PayeeKey(PlainPayee(TrimBlanks(e.PaidTo))); }

}  // namespace

void Learned::Add(const std::string& key, EntryKind kind, int account, long long cents, int entries) {
  const auto [at, added] = payees_.try_emplace(key);
  if (added) {
    const std::string* learned = &at->first;
    EachRunOfWords(*learned, [&](std::string_view run) {
      auto found = runs_.find(run);
      if (found == runs_.end()) found = runs_.emplace(std::string(run), std::vector<const std::string*>()).first;
      // A key repeating a word ("NEW YORK NEW YORK") holds a run twice.
      if (found->second.empty() || found->second.back() != learned) found->second.push_back(learned);
    });
  }
  summed_.clear();
  LearnedUse& use = at->second[{kind, account}];
  use.entries += entries;
  // A refund (an entry below zero) tells nothing of what a payment costs.
  if (cents > 0) use.cents.insert(cents);
}

const LearnedAccounts* Learned::Exact(const std::string& key) const {
  const auto at = payees_.find(key);
  return at == payees_.end() ? nullptr : &at->second;
}

LearnedAccounts Learned::Meeting(const std::string& key) const {
  LearnedAccounts out;
  if (key.empty()) return out;
  std::set<const std::string*> keys;
  if (const auto at = payees_.find(key); at != payees_.end()) keys.insert(&at->first);
  // Learned keys holding the whole of this one ...
  if (const auto at = runs_.find(key); at != runs_.end()) keys.insert(at->second.begin(), at->second.end());
  // ... and learned keys that are a run of its words.
  EachRunOfWords(key, [&](std::string_view run) {
    if (const auto at = payees_.find(std::string(run)); at != payees_.end()) keys.insert(&at->first);
  });
  for (const std::string* k : keys) AddAccounts(out, payees_.at(*k));
  return out;
}

const LearnedAccounts& Learned::For(const std::string& key) const {
  if (const LearnedAccounts* exact = Exact(key)) return *exact;
  if (const auto at = summed_.find(key); at != summed_.end()) return at->second;
  return summed_.emplace(key, Meeting(key)).first->second;
}

void LearnFrom(const LedgerState& month, Learned& learned) {
  for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
    const EntryTable& table = month.Entries(kind);
    for (int slot = 1; slot <= table.Count; ++slot) {
      const EntryRecord& e = table(slot);
      const std::string key = LearnedKey(e);
      if (!key.empty()) learned.Add(key, kind, e.Account, Cents(e.Amount));
    }
  }
}

LearnedChoice ChooseLearned(const LearnedAccounts& history, EntryKind kind, long long cents) {
  std::vector<std::pair<int, const LearnedUse*>> accounts;
  for (const auto& [kindAccount, use] : history)
    if (kindAccount.first == kind && use.entries > 0) accounts.emplace_back(kindAccount.second, &use);
  LearnedChoice choice;
  if (accounts.empty()) return choice;
  if (accounts.size() == 1) {
    choice.account = accounts[0].first;
    return choice;
  }
  // The accounts that hold this very amount: one of them is the answer.
  std::vector<std::pair<int, const LearnedUse*>> same;
  for (const auto& a : accounts)
    if (a.second->cents.count(cents)) same.push_back(a);
  if (same.size() == 1) {
    choice.account = same[0].first;
    return choice;
  }
  if (same.empty() && cents > 0) {
    // How far the amount lies from an account's amounts, as a ratio: 1
    // within them, 2 at twice the largest or half the smallest. A loan's
    // 642.50 and its interest's 80.00 are told apart so; two accounts of
    // like amounts are not, nor an amount far from all the books hold.
    std::vector<std::pair<double, int>> far;
    for (const auto& [account, use] : accounts) {
      if (use->cents.empty()) continue;
      const double low = static_cast<double>(*use->cents.begin());
      const double high = static_cast<double>(*use->cents.rbegin());
      const double c = static_cast<double>(cents);
      far.emplace_back(std::max({low / c, c / high, 1.0}), account);
    }
    std::sort(far.begin(), far.end());
    if (far.size() == accounts.size() && far[0].first <= 2 && far[1].first >= 2 * far[0].first) {
      choice.account = far[0].second;
      return choice;
    }
  }
  if (!same.empty()) accounts = same;
  // Amounts do not tell: a clear majority of the entries does.
  std::sort(accounts.begin(), accounts.end(),
            [](const auto& a, const auto& b) { return a.second->entries > b.second->entries; });
  if (accounts[0].second->entries >= 2 * accounts[1].second->entries) {
    choice.account = accounts[0].first;
    return choice;
  }
  for (const auto& a : accounts) choice.between.push_back(a.first);
  std::sort(choice.between.begin(), choice.between.end());
  return choice;
}

BooksView ReadBooksView(const LedgerState& state, const std::filesystem::path& books, std::ostream& out) {
  BooksView view;
  view.calendar = FiscalCalendar(state);
  auto month = std::make_unique<LedgerState>();
  for (int m = 1; m <= 12; ++m) {
    ReadMonthFileNamed(*month, books, state.MonthNames(m));
    const CalendarMonth& c = view.calendar[static_cast<std::size_t>(m)];
    for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
      const EntryTable& table = month->Entries(kind);
      view.used[static_cast<std::size_t>(m)][kind == EntryKind::PE ? 0 : 1] = table.Count;
      for (int slot = 1; slot <= table.Count; ++slot) {
        const EntryRecord& e = table(slot);
        view.entries.push_back(BookEntry{m, kind, slot, DayNumber(c.year, c.month, std::min<int>(e.Day, c.days)),
                                         Cents(e.Amount), IsCheckNumber(e.Check) ? CheckKey(e.Check) : std::string(),
                                         LearnedKey(e)});
        // The year's entries are learned from as LearnFrom learns.
        if (!view.entries.back().payee.empty())
          view.learned.Add(view.entries.back().payee, kind, e.Account, view.entries.back().cents);
      }
    }
  }
  // Kept years: every subfolder with books in it ("2025/").
  std::error_code ec;
  std::vector<std::filesystem::path> kept;
  for (const auto& item : std::filesystem::directory_iterator(books, ec)) {
    const std::string name = item.path().filename().string();
    if (name.empty() || name[0] == '.' || !item.is_directory(ec)) continue;
    if (std::filesystem::is_regular_file(item.path() / kSummaryFileName, ec)) kept.push_back(item.path());
  }
  std::sort(kept.begin(), kept.end());
  for (const std::filesystem::path& folder : kept) {
    for (const char* name : kCalendarMonths) {
      if (!std::filesystem::is_regular_file(folder / MonthFileName(name), ec)) continue;
      try {
        ReadMonthFileNamed(*month, folder, name);
        LearnFrom(*month, view.learned);
      } catch (const std::exception& error) {
        out << "Learned nothing from " << VisibleName((folder / MonthFileName(name)).string()) << " ("
            << FaultText(error) << "); the import goes on without it and leaves the file as it is.\n";
      }
    }
  }
  return view;
}

}  // namespace tallimon
