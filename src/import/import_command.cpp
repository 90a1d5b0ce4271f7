// The import command: the statement's rows matched against the year's
// entries, given their accounts, listed, and written as one commit.
#include "import/import_command.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_rules.h"
#include "import/import_statement.h"
#include "import/import_text.h"
#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "ledgers/entry_tables.h"
#include "shell/errors.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

constexpr long long kEntryLimitCents = 100'000'000;  // the entry form takes amounts below 1,000,000

// Days since 1970-01-01 of a calendar date.
long DayNumber(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// One live entry of the year as the matching needs it.
struct BookEntry {
  int month = 0;  // 1..12 in the fiscal year
  EntryKind kind = EntryKind::PE;
  int slot = 0;
  long day = 0;  // DayNumber of its date
  long long cents = 0;
  std::string check;  // CheckKey
};

// A check number as compared: blanks and leading zeros left out, upper case.
std::string CheckKey(std::string_view check) {
  std::string out;
  for (char c : TrimBlanks(check)) {
    if (c == '0' && out.empty()) continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (out.empty() && !TrimBlanks(check).empty()) out = "0";
  return out;
}

enum class RowState { New, InBooks, LeftOut, NeedsAccount };

struct RowPlan {
  RowState state = RowState::LeftOut;
  std::string reason;  // left out: why
  int month = 0;       // 1..12 when the date is in the fiscal year
  EntryKind kind = EntryKind::PE;
  long day = 0;
  EntryRecord record;  // new: the entry as it will be stored
  std::string source;  // new: "rule, line N" or "learned"
  const BookEntry* match = nullptr;
};

// Which accounts each payee went to: key -> (kind, account) -> entries.
using Learned = std::map<std::string, std::map<std::pair<EntryKind, int>, int>>;

void LearnFrom(const LedgerState& month, Learned& learned) {
  for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
    const EntryTable& table = month.Entries(kind);
    for (int slot = 1; slot <= table.Count; ++slot) {
      const EntryRecord& e = table(slot);
      const std::string key = PayeeKey(e.PaidTo);
      if (!key.empty()) ++learned[key][{kind, e.Account}];
    }
  }
}

// The account most often used with the payee, exact keys first, then keys
// that meet it; 0 when the books know none.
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

std::string AccountText(const LedgerState& state, EntryKind kind, int account) {
  const std::string title =
      Utf8FromCp437(TrimBlanks(kind == EntryKind::PE ? state.PETitles(account) : state.SITitles(account)));
  return std::string(kind == EntryKind::PE ? "P/E " : "S/I ") + std::to_string(account) + " " + title;
}

// A text cut to n characters (UTF-8 aware) and padded to n.
std::string Column(const std::string& utf8, std::size_t n) {
  std::string out;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    if ((b & 0xC0) != 0x80) {
      if (chars == n) break;
      ++chars;
    }
    out += utf8[i];
  }
  out.append(n - chars, ' ');
  return out;
}

std::string Right(const std::string& text, std::size_t n) {
  return text.size() >= n ? text : std::string(n - text.size(), ' ') + text;
}

}  // namespace

int ImportStatement(const ImportOptions& options, std::ostream& out) {
  // With apply the import writes and holds the books as any writer does;
  // the preview is run by the caller on one whole committed set.
  CommandBooks books(options.books, options.apply ? BooksAccess::kWrite : BooksAccess::kRead);
  LedgerState& state = books.State();
  const std::array<CalendarMonth, 13> calendar = FiscalCalendar(state);

  ImportRules rules;
  std::filesystem::path rulesFile;
  if (options.rules) {
    rulesFile = *options.rules;
  } else if (std::error_code ec; std::filesystem::is_regular_file(options.books / "import.rules", ec)) {
    rulesFile = options.books / "import.rules";
  }
  if (!rulesFile.empty()) rules = ReadImportRules(rulesFile);
  const Statement statement = ReadStatement(options.statement, rules);

  // The year's live entries, and what each month holds.
  std::vector<BookEntry> entries;
  std::array<std::array<int, 2>, 13> used{};
  Learned learned;
  {
    auto month = std::make_unique<LedgerState>();
    for (int m = 1; m <= 12; ++m) {
      ReadMonthFileNamed(*month, options.books, state.MonthNames(m));
      const CalendarMonth& c = calendar[static_cast<std::size_t>(m)];
      for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
        const EntryTable& table = month->Entries(kind);
        used[static_cast<std::size_t>(m)][kind == EntryKind::PE ? 0 : 1] = table.Count;
        for (int slot = 1; slot <= table.Count; ++slot) {
          const EntryRecord& e = table(slot);
          entries.push_back(BookEntry{m, kind, slot, DayNumber(c.year, c.month, std::min<int>(e.Day, c.days)),
                                      Cents(e.Amount), CheckKey(e.Check)});
        }
      }
      LearnFrom(*month, learned);
    }
    // Kept years: every subfolder with books in it ("2025/").
    std::error_code ec;
    std::vector<std::filesystem::path> kept;
    for (const auto& item : std::filesystem::directory_iterator(options.books, ec)) {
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
          LearnFrom(*month, learned);
        } catch (const std::exception& error) {
          out << "Learned nothing from " << VisibleName((folder / MonthFileName(name)).string()) << " ("
              << FaultText(error) << "); the import goes on without it and leaves the file as it is.\n";
        }
      }
    }
  }

  // Each row's month, kind and the entry it would be.
  std::vector<RowPlan> plans(statement.rows.size());
  std::map<std::string, int> ids;  // OFX transaction id -> first row's line
  for (std::size_t r = 0; r < statement.rows.size(); ++r) {
    const StatementRow& row = statement.rows[r];
    RowPlan& plan = plans[r];
    plan.kind = row.cents < 0 ? EntryKind::PE : EntryKind::DetailedSI;
    plan.day = DayNumber(row.date.year, row.date.month, row.date.day);
    for (int m = 1; m <= 12; ++m)
      if (calendar[static_cast<std::size_t>(m)].year == row.date.year &&
          calendar[static_cast<std::size_t>(m)].month == row.date.month)
        plan.month = m;
    plan.record.Day = static_cast<std::int16_t>(row.date.day);
    plan.record.PaidTo = FieldBytes(row.payee, kPaidToWidth, true);
    plan.record.Comment = FieldBytes(row.memo, kCommentWidth, true);
    plan.record.Check = FieldBytes(row.check, kCheckWidth, false);
    plan.record.Amount = static_cast<double>(std::llabs(row.cents)) / 100.0;
    if (!row.id.empty()) {
      const auto [at, first] = ids.emplace(row.id, row.line);
      if (!first) {
        plan.reason = "same FITID as " + statement.where + " " + std::to_string(at->second);
        continue;
      }
    }
    if (plan.month == 0)
      plan.reason = "outside the fiscal year";
    else if (row.cents == 0)
      plan.reason = "an amount of 0.00";
    else if (std::llabs(row.cents) >= kEntryLimitCents)
      plan.reason = "more than an entry holds (999,999.99)";
    else
      plan.state = RowState::New;
  }

  // Rows already in the books: every pair of a row and a live entry of the
  // same kind and amount that may be one payment, the closest first (a
  // check number that agrees, then the nearest date, then the statement's
  // order); each row and each entry is taken once.
  {
    std::map<std::pair<EntryKind, long long>, std::vector<const BookEntry*>> byAmount;
    for (const BookEntry& e : entries) byAmount[{e.kind, e.cents}].push_back(&e);
    std::vector<std::tuple<int, long, std::size_t, const BookEntry*>> pairs;
    for (std::size_t r = 0; r < plans.size(); ++r) {
      if (plans[r].state != RowState::New) continue;
      const auto at = byAmount.find({plans[r].kind, std::llabs(statement.rows[r].cents)});
      if (at == byAmount.end()) continue;
      const std::string check = CheckKey(plans[r].record.Check);
      for (const BookEntry* e : at->second) {
        if (!check.empty() && !e->check.empty()) {
          // Both carry a check number: it decides, whatever the dates.
          if (check == e->check) pairs.emplace_back(0, std::labs(e->day - plans[r].day), r, e);
          continue;
        }
        const long before = plans[r].day - e->day;  // the entry's date before the statement's
        if (before <= kDaysBeforePosting && before >= -kDaysAfterPosting)
          pairs.emplace_back(1, std::labs(before), r, e);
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

  // The accounts of the new rows: a rule, else what the books learned.
  for (std::size_t r = 0; r < plans.size(); ++r) {
    RowPlan& plan = plans[r];
    if (plan.state != RowState::New) continue;
    const std::string ruleKey = PayeeKey(FieldBytes(statement.rows[r].payee, 400, true));
    if (const PayeeRule* rule = RuleForPayee(rules, ruleKey, plan.kind)) {
      plan.record.Account = static_cast<std::int16_t>(rule->account);
      plan.source = "rule, line " + std::to_string(rule->line);
    } else if (const int a = LearnedAccount(learned, PayeeKey(plan.record.PaidTo), plan.kind); a != 0) {
      plan.record.Account = static_cast<std::int16_t>(a);
      plan.source = "learned";
    } else {
      plan.state = RowState::NeedsAccount;
    }
  }

  // The listing.
  out << "Statement " << options.statement.string() << ": " << statement.description[0] << "\n";
  for (std::size_t i = 1; i < statement.description.size(); ++i) out << "  " << statement.description[i] << "\n";
  out << "Rules: "
      << (rulesFile.empty() ? std::string("none")
                            : rulesFile.string() + " (" + std::to_string(rules.payees.size()) + " payee rules)")
      << "\n\n";
  const std::string whereTitle = statement.where == "line" ? "  Line" : " Trans";
  out << whereTitle << "  Row            Date        Paid to / received from         Account or reason"
                       "                     Amount\n";
  int counts[4] = {0, 0, 0, 0};
  std::array<std::array<int, 2>, 13> added{};
  std::array<std::array<long long, 2>, 13> addedCents{};
  for (std::size_t r = 0; r < plans.size(); ++r) {
    const StatementRow& row = statement.rows[r];
    const RowPlan& plan = plans[r];
    ++counts[static_cast<int>(plan.state)];
    char date[16];
    if (plan.month != 0)
      std::snprintf(date, sizeof date, "%s %2d", state.MonthNames(plan.month).c_str(), row.date.day);
    else
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", row.date.year, row.date.month, row.date.day);
    std::string what, detail;
    switch (plan.state) {
      case RowState::New:
        what = "new";
        detail = AccountText(state, plan.kind, plan.record.Account);
        {
          const std::size_t k = plan.kind == EntryKind::PE ? 0 : 1;
          ++added[static_cast<std::size_t>(plan.month)][k];
          addedCents[static_cast<std::size_t>(plan.month)][k] += std::llabs(row.cents);
        }
        break;
      case RowState::InBooks:
        what = "in the books";
        detail = std::string("as ") + (plan.match->kind == EntryKind::PE ? "P/E" : "S/I") + " entry " +
                 std::to_string(plan.match->slot) + " of " + state.MonthNames(plan.match->month);
        break;
      case RowState::LeftOut:
        what = "left out";
        detail = plan.reason;
        break;
      case RowState::NeedsAccount:
        what = "no account";
        detail = std::string(plan.kind == EntryKind::PE ? "P/E" : "S/I") + " account unknown";
        break;
    }
    char number[16];
    std::snprintf(number, sizeof number, "%6d", row.line);
    const std::string payee = plan.month != 0 ? Utf8FromCp437(TrimBlanks(plan.record.PaidTo)) : row.payee;
    out << number << "  " << Column(what, 13) << "  " << Column(date, 10) << "  " << Column(payee, 30) << "  "
        << Column(detail, 34) << " " << Right(GroupedCentsText(row.cents), 13) << "\n";
  }
  out << "\n" << statement.rows.size() << " rows: " << counts[0] << " new, " << counts[1] << " already in the books, "
      << counts[2] << " left out, " << counts[3] << " without an account.\n";

  std::vector<int> touched;
  for (int m = 1; m <= 12; ++m)
    if (added[static_cast<std::size_t>(m)][0] + added[static_cast<std::size_t>(m)][1] > 0) touched.push_back(m);
  if (!touched.empty()) {
    out << "\nMonth  New P/E          Total  New S/I          Total  Free P/E  Free S/I\n";
    for (int m : touched) {
      const auto& a = added[static_cast<std::size_t>(m)];
      const auto& c = addedCents[static_cast<std::size_t>(m)];
      const auto& u = used[static_cast<std::size_t>(m)];
      char line[160];
      std::snprintf(line, sizeof line, "%-5s  %7d  %13s  %7d  %13s  %8d  %8d\n", state.MonthNames(m).c_str(), a[0],
                    GroupedCentsText(c[0]).c_str(), a[1], GroupedCentsText(c[1]).c_str(), kEntrySlots - u[0] - a[0],
                    kEntrySlots - u[1] - a[1]);
      out << line;
    }
  }
  for (int m : touched)
    for (int k = 0; k < 2; ++k) {
      const int need = used[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)] +
                       added[static_cast<std::size_t>(m)][static_cast<std::size_t>(k)];
      if (need > kEntrySlots)
        throw CommandFailure(state.MonthNames(m) + " would need " + std::to_string(need) + (k == 0 ? " P/E" : " S/I") +
                             " slots, more than its " + std::to_string(kEntrySlots) + "; nothing was written");
    }

  out << "\n";
  if (counts[3] > 0 && !options.skipUnknown) {
    out << counts[3] << (counts[3] == 1 ? " row needs" : " rows need")
        << " an account: name it with a payee rule in import.rules (man tallimon), or --skip-unknown leaves "
        << (counts[3] == 1 ? "it" : "them") << " out. Nothing was written.\n";
    out.flush();
    return exit_status::kBooksDisagree;
  }
  if (!options.apply) {
    out << "A preview: nothing was written. --apply writes the " << counts[0] << " new "
        << (counts[0] == 1 ? "entry" : "entries") << ".\n";
    return exit_status::kOk;
  }
  if (touched.empty()) {
    out << "Nothing new: the books were not changed.\n";
    return exit_status::kOk;
  }
  // Each touched month taken as the working month, its new entries posted
  // as the entry form posts them, and all of them written with the summary.
  std::vector<FileImage> files;
  for (int m : touched) {
    LoadWorkingMonth(state, options.books, m);
    for (std::size_t r = 0; r < plans.size(); ++r)
      if (plans[r].state == RowState::New && plans[r].month == m) AppendEntry(state, plans[r].kind, plans[r].record);
    files.push_back(FileImage{MonthFileName(state.MonthNames(m)), MonthFileBytes(state)});
  }
  files.push_back(FileImage{kSummaryFileName, SummaryFileBytes(state)});
  CommitFiles(options.books, files);
  std::string names;
  for (std::size_t i = 0; i < touched.size(); ++i)
    names += (i == 0 ? "" : ", ") + MonthFileName(state.MonthNames(touched[i]));
  out << "Written: " << counts[0] << " new " << (counts[0] == 1 ? "entry" : "entries") << " in " << names << " and "
      << kSummaryFileName << ".\n";
  return exit_status::kOk;
}

}  // namespace tallimon
