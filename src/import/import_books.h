// What the import needs of the books: the year's live entries (to find
// rows already entered), how full each month is, and which account each
// payee went to in this year and the kept ones (to learn from).
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command/books_access.h"
#include "books/ledger_state.h"

namespace tallimon {

// Days since 1970-01-01 of a calendar date.
long DayNumber(int year, int month, int day);

// A check number as compared: blanks and leading zeros left out, upper case.
std::string CheckKey(std::string_view check);

// One live entry of the year as the matching needs it.
struct BookEntry {
  int month = 0;  // 1..12 in the fiscal year
  EntryKind kind = EntryKind::PE;
  int slot = 0;
  long day = 0;  // DayNumber of its date
  long long cents = 0;
  std::string check;  // CheckKey when the field holds a check number, else empty
  std::string payee;  // PayeeKey of the merchant, as the books learn it
};

// True when a check field or a statement's cell is a check number: digits
// alone (after a "#"), not all zeros, at most eight of them past leading
// zeros. A reference ("TXN-8841", "POS", a 16-digit trace) is none.
bool IsCheckNumber(std::string_view text);

// The digits of a check number, without its blanks and "#"; empty when the
// text is no check number.
std::string_view CheckDigits(std::string_view text);

// What the books did with a payee under one account: how many entries,
// and their amounts in cents, each once.
struct LearnedUse {
  int entries = 0;
  std::set<long long> cents;
};
using LearnedAccounts = std::map<std::pair<EntryKind, int>, LearnedUse>;

// Which accounts each payee went to, by the payee's key, with an index of
// the keys' runs of words so that the keys meeting a payee (PayeeKeysMeet)
// are looked up, not compared one by one.
class Learned {
 public:
  void Add(const std::string& key, EntryKind kind, int account, long long cents, int entries = 1);
  // The key's own accounts; nullptr when the books hold no such key.
  const LearnedAccounts* Exact(const std::string& key) const;
  // The accounts of every key that meets this one, summed.
  LearnedAccounts Meeting(const std::string& key) const;
  // The key's own accounts when the books hold it, else those of the keys
  // that meet it: how the payee's history is found wherever it is asked.
  // Valid until the next Add.
  const LearnedAccounts& For(const std::string& key) const;
  bool Empty() const { return payees_.empty(); }

 private:
  std::map<std::string, LearnedAccounts> payees_;
  // Every run of whole words of at least four letters of a learned key ->
  // the learned keys holding it.
  std::map<std::string, std::vector<const std::string*>, std::less<>> runs_;
  // For's answers of summed accounts, as one statement asks of a payee
  // for its account and again for its sign.
  mutable std::map<std::string, LearnedAccounts> summed_;
};

struct BooksView {
  std::array<CalendarMonth, 13> calendar{};
  std::vector<BookEntry> entries;
  std::array<std::array<int, 2>, 13> used{};  // month -> P/E and S/I slots taken
  Learned learned;
};

// Reads every month of the year and of each kept year ("2025/"); a kept
// month that cannot be read is told on out and learned nothing from.
BooksView ReadBooksView(const LedgerState& state, const std::filesystem::path& books, std::ostream& out);

// Counts each payee's accounts and amounts in one month's entries.
void LearnFrom(const LedgerState& month, Learned& learned);

// The account the books' history of a payee gives an entry of this kind
// and amount: the payee's only account; else the one account whose
// amounts hold this amount; else the one whose amounts lie clearly nearest
// it (within twice or half of them); else the account of a clear majority of its entries. When none of
// these tells, account is 0 and between lists the accounts to choose from.
struct LearnedChoice {
  int account = 0;
  std::vector<int> between;
};
LearnedChoice ChooseLearned(const LearnedAccounts& history, EntryKind kind, long long cents);

}  // namespace tallimon
