// Deciding what becomes of each statement row: the entry it would be
// (month, kind, fields), whether the books hold it already, and its
// account from the rules or from what the books have learned.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "command/books_access.h"
#include "import/import_books.h"
#include "import/import_rules.h"
#include "import/import_statement.h"
#include "books/ledger_state.h"

namespace tallimon {

// The entry form takes amounts below 1,000,000.
inline constexpr long long kEntryLimitCents = 100'000'000;

enum class RowState { New, InBooks, LeftOut, NeedsAccount };

// What a row of the fiscal year would become, and what finding its account
// takes: made for those rows only, so that a statement of many years holds
// little more than its rows.
struct RowEntry {
  EntryRecord record;  // new: the entry as it will be stored
  std::string source;  // new: "rule, line N" or "learned"
  std::string ruleKey;      // PayeeKey of the bank's whole payee text, as rules see it
  std::string merchantKey;  // PayeeKey of the merchant, as the books learned it
  // PayeeKey of the bank's whole text without the statement's own words
  // (those in most of its rows): what the books are asked when they do
  // not know the merchant.
  std::string learnKey;
  // The statement's check number was longer than the entry's field, which
  // holds its last characters: it tells only within the days a posting
  // takes, as "1000001" and "2000001" share what the field holds.
  bool checkCut = false;
  // NeedsAccount: the accounts the books hold the payee under, when its
  // amounts did not choose one.
  std::vector<int> between;
  // ... and the books hold this very payee, not a longer or shorter name
  // of it: a payee rule would send every row of it to one account.
  bool betweenAsIs = false;
};

struct RowPlan {
  RowState state = RowState::LeftOut;
  std::string reason;  // left out, or without an account for a reason of its own: why
  int month = 0;       // 1..12 when the date is in the fiscal year
  EntryKind kind = EntryKind::PE;
  long day = 0;
  long long cents = 0;  // the amount, without its sign
  const BookEntry* match = nullptr;
  // Made for a row of the fiscal year (month above 0), none otherwise.
  std::unique_ptr<RowEntry> entry;
  // The row's entry; an empty one for a row outside the fiscal year.
  const RowEntry& Entry() const {
    static const RowEntry kNone;
    return entry ? *entry : kNone;
  }
};

// Each row's month, kind and the entry it would be; rows outside the
// fiscal year, of 0.00, too large for an entry or of a FITID seen before
// are left out, every other row is New.
std::vector<RowPlan> PlanEntries(const Statement& statement, const std::array<CalendarMonth, 13>& calendar);

// Leaves out the New rows of a payee that a rule skips ("=> skip"),
// before any is matched against the books.
void SkipByRules(const Statement& statement, const ImportRules& rules, std::vector<RowPlan>& plans);

// Marks InBooks the New rows that live entries already hold: every pair
// of a row and an entry of the same kind and amount that may be one
// payment, the closest first (a check number that agrees, then the
// nearest date, then the statement's order); each row and each entry is
// taken once.
void MatchBooks(const Statement& statement, const std::vector<BookEntry>& entries, std::vector<RowPlan>& plans);

// What the books did with a row's payee: the merchant's accounts, else
// those of the bank's whole text without the statement's own words.
const LearnedAccounts& PayeeHistory(const Learned& learned, const RowPlan& plan);

// The accounts of the New rows: a payee rule, else what the books learned
// (ChooseLearned); rows with neither become NeedsAccount, with a reason
// when the books hold the payee under accounts its amounts do not choose
// between.
void ChooseAccounts(const Statement& statement, const ImportRules& rules, const Learned& learned,
                    std::vector<RowPlan>& plans);

// The signs against what the books learned and the payee rules say: rows
// whose payee is known only as money out arriving as money in, or the
// other way.
struct SignCheck {
  int agree = 0;
  int disagree = 0;
  bool Inverted() const { return disagree >= 2 && disagree > agree; }
};
SignCheck CheckSigns(const Statement& statement, const ImportRules& rules, const Learned& learned,
                     const std::vector<RowPlan>& plans);

}  // namespace tallimon
