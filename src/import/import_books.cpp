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

void LearnFrom(const LedgerState& month, Learned& learned) {
  for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
    const EntryTable& table = month.Entries(kind);
    for (int slot = 1; slot <= table.Count; ++slot) {
      const EntryRecord& e = table(slot);
      // The merchant, as the import stores it: a payee typed or imported
      // with the bank's words around it is learned without them.
      const std::string key = PayeeKey(PlainPayee(TrimBlanks(e.PaidTo)));
      if (!key.empty()) ++learned[key][{kind, e.Account}];
    }
  }
}

int LearnedAccount(const Learned& learned, const std::string& key, EntryKind kind) {
  auto best = [&](auto&& keys) {
    std::map<int, int> counts;
    keys([&](const std::map<std::pair<EntryKind, int>, int>& accounts) {
      for (const auto& [ka, n] : accounts)
        if (ka.first == kind) counts[ka.second] += n;
    });
    int account = 0, most = 0;
    for (const auto& [a, n] : counts)
      if (n > most) account = a, most = n;
    return account;
  };
  if (key.empty()) return 0;
  const auto exact = learned.find(key);
  if (exact != learned.end()) {
    const int a = best([&](auto&& f) { f(exact->second); });
    if (a != 0) return a;
  }
  return best([&](auto&& f) {
    for (const auto& [k, accounts] : learned)
      if (PayeeKeysMeet(k, key)) f(accounts);
  });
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
                                         Cents(e.Amount), CheckKey(e.Check)});
      }
    }
    LearnFrom(*month, view.learned);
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
