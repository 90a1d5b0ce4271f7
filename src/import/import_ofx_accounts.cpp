// Which account of an OFX statement is imported: a file may hold several,
// and --account chooses one by the last digits of its number or its kind;
// the rows that are one side of a transfer between them are left out.
#include "import/import_ofx.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>

#include "command/books_access.h"
#include "import/import_text.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// The last four characters of the number, which is what a statement or a
// card shows of it.
std::string LastDigits(const std::string& number) {
  return number.size() <= 4 ? number : number.substr(number.size() - 4);
}

long DayNumber(const StatementDate& d) {
  int y = d.year;
  const int m = d.month;
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// How far apart the two sides of a transfer between two accounts of one
// bank may be posted.
constexpr long kTransferDays = 3;

// Marks the rows of the chosen account that are one side of a transfer
// to or from another account of the same file: the same amount the other
// way round, posted within kTransferDays; each row is one side of at
// most one transfer, the nearest dates first.
void MarkTransfers(Statement& statement, const std::string& key) {
  std::map<long long, std::vector<std::size_t>> others;  // cents -> rows of other accounts
  for (std::size_t r = 0; r < statement.rows.size(); ++r)
    if (statement.rows[r].account != key && statement.rows[r].cents != 0)
      others[statement.rows[r].cents].push_back(r);
  struct Pair {
    long distance;
    std::size_t row, other;
  };
  std::vector<Pair> pairs;
  for (std::size_t r = 0; r < statement.rows.size(); ++r) {
    const StatementRow& row = statement.rows[r];
    if (row.account != key || row.cents == 0) continue;
    const auto at = others.find(-row.cents);
    if (at == others.end()) continue;
    for (const std::size_t o : at->second) {
      const long distance = std::labs(DayNumber(row.date) - DayNumber(statement.rows[o].date));
      if (distance <= kTransferDays) pairs.push_back({distance, r, o});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    return std::tie(a.distance, a.row, a.other) < std::tie(b.distance, b.row, b.other);
  });
  std::set<std::size_t> taken;
  for (const Pair& p : pairs) {
    if (taken.count(p.row) || taken.count(p.other)) continue;
    taken.insert(p.row);
    taken.insert(p.other);
    const StatementRow& other = statement.rows[p.other];
    const auto account = std::find_if(statement.accounts.begin(), statement.accounts.end(),
                                      [&](const StatementAccount& a) { return a.key == other.account; });
    // Short, for the preview's column: "transfer to SAVINGS ...4321".
    const std::string name = account->type.empty() ? "account" : account->type;
    statement.rows[p.row].leaveOut = std::string("transfer ") + (statement.rows[p.row].cents < 0 ? "to " : "from ") +
                                     name + (account->number.empty() ? "" : " ..." + LastDigits(account->number));
  }
}

}  // namespace

std::string OfxAccountName(const StatementAccount& account) {
  const std::string type = account.type.empty() ? "account" : account.type;
  return account.number.empty() ? type : type + " ending " + LastDigits(account.number);
}

void ChooseOfxAccount(Statement& statement, const std::optional<std::string>& choice, const std::string& fileName) {
  // "CHECKING ending 6789 (3 transactions)"
  const auto Named = [&](const StatementAccount& a) {
    const long n = std::count_if(statement.rows.begin(), statement.rows.end(),
                                 [&](const StatementRow& r) { return r.account == a.key; });
    return OfxAccountName(a) + " (" + std::to_string(n) + (n == 1 ? " transaction)" : " transactions)");
  };
  const auto listed = [&]() {
    std::string list;
    for (const StatementAccount& a : statement.accounts) list += (list.empty() ? "" : ", ") + Named(a);
    return list;
  };
  // The account's kind, as the statement gives it (CCSTMTRS against
  // STMTRS): OFX writes every amount as the holder sees it, a card's
  // charges below 0 as a bank account's money out, so the kind is shown,
  // and the signs stay as written.
  const auto kind = [&](const StatementAccount& a) {
    if (UpperAscii(a.type) == "CREDITCARD")
      statement.description.push_back("signs: a credit card's statement: its charges are the negative amounts, "
                                      "payments and refunds the positive, as OFX writes them");
  };
  if (!choice && statement.accounts.size() <= 1) {
    if (statement.accounts.size() == 1) {
      statement.description.push_back("Account: " + Named(statement.accounts[0]));
      kind(statement.accounts[0]);
    }
    return;
  }
  if (statement.accounts.empty())
    throw CommandFailure("--account chooses one of the accounts of an OFX statement, and " + fileName +
                         " names none");
  std::vector<const StatementAccount*> matches;
  if (!choice) {
    // No choice to make when only one of them has transactions.
    for (const StatementAccount& a : statement.accounts)
      if (std::any_of(statement.rows.begin(), statement.rows.end(),
                      [&](const StatementRow& r) { return r.account == a.key; }))
        matches.push_back(&a);
    if (matches.size() != 1)
      throw CommandFailure(fileName + " holds " + std::to_string(statement.accounts.size()) + " accounts: " +
                           listed() + "; import one at a time with --account and the last digits of its number "
                           "(--account " + LastDigits(statement.accounts[0].number) + ")");
  } else {
    const std::string wanted = UpperAscii(TrimBlanks(*choice));
    for (const StatementAccount& a : statement.accounts) {
      const std::string number = UpperAscii(a.number);
      if (!wanted.empty() && number.size() >= wanted.size() &&
          number.compare(number.size() - wanted.size(), wanted.size(), wanted) == 0)
        matches.push_back(&a);
    }
    if (matches.empty())
      for (const StatementAccount& a : statement.accounts)
        if (!wanted.empty() && UpperAscii(a.type) == wanted) matches.push_back(&a);
    if (matches.size() != 1)
      throw CommandFailure("--account " + *choice + (matches.empty() ? " names none" : " names more than one") +
                           " of the accounts of " + fileName + ": " + listed());
  }
  const StatementAccount chosen = *matches[0];
  if (statement.accounts.size() > 1) MarkTransfers(statement, chosen.key);
  std::string others;
  for (const StatementAccount& a : statement.accounts)
    if (a.key != chosen.key) others += (others.empty() ? "" : ", ") + Named(a);
  statement.description.push_back("Account: " + Named(chosen));
  kind(chosen);
  if (!others.empty()) statement.description.push_back("Other accounts of the file, left out: " + others);
  std::erase_if(statement.rows, [&](const StatementRow& r) { return r.account != chosen.key; });
}

}  // namespace tallimon
