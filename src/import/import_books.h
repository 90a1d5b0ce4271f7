// What the import needs of the books: the year's live entries (to find
// rows already entered), how full each month is, and which account each
// payee went to in this year and the kept ones (to learn from).
#pragma once

#include <array>
#include <filesystem>
#include <map>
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
  std::string check;  // CheckKey
};

// Which accounts each payee went to: key -> (kind, account) -> entries.
using Learned = std::map<std::string, std::map<std::pair<EntryKind, int>, int>>;

struct BooksView {
  std::array<CalendarMonth, 13> calendar{};
  std::vector<BookEntry> entries;
  std::array<std::array<int, 2>, 13> used{};  // month -> P/E and S/I slots taken
  Learned learned;
};

// Reads every month of the year and of each kept year ("2025/"); a kept
// month that cannot be read is told on out and learned nothing from.
BooksView ReadBooksView(const LedgerState& state, const std::filesystem::path& books, std::ostream& out);

// Counts each payee's accounts in one month's entries.
void LearnFrom(const LedgerState& month, Learned& learned);

// The account most often used with the payee, exact keys first, then keys
// that meet it; 0 when the books know none.
int LearnedAccount(const Learned& learned, const std::string& key, EntryKind kind);

}  // namespace tallimon
