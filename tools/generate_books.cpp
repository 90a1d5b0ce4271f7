// The books generator: random but reproducible entries, quick amounts,
// comments and titles, posted through the ledgers' own rules.
#include "generate_books.h"

#include <random>
#include <string>
#include <vector>

#include "console/amounts.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "books/entry_tables.h"
#include "books/ledger_state.h"

namespace tallimon {

namespace {

// Texts as the forms take them: no double quote, which the file format
// cannot hold inside a text.
const char* const kPayees[] = {"Hill Farm Dairy", "City Power & Light", "Office Supply Co", "Baker's Flour Mill",
                               "Main St. Landlord", "Phone 'Direct'", "Garcia, Ruiz & Sons", "Quick Print",
                               "Walk-in customer", "Catering order", "Market stall", "Wholesale account"};
const char* const kComments[] = {"monthly", "invoice 1182", "repairs, back door", "cash sale", "", "refund",
                                 "50% deposit", "weekend market"};
const char* const kDayComments[] = {"rain", "busy", "market", "holiday", "slow", "", "festival", "closed pm"};

// Every draw advances the one engine, so the order and number of calls decide the books. An extra
// draw anywhere changes everything generated after it for the same seed.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : engine_(seed) {}
  // Both ends are included, and lo must not exceed hi.
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
  // An amount of whole cents, sometimes negative (a refund or correction).
  double Amount(int maxCents) {
    const int cents = Between(1, maxCents);
    // One draw in twenty turns the sign: 12345 cents gives 123.45, or -123.45 when the second draw
    // is 1. The amount is never zero, because cents starts at 1.
    return (Between(1, 20) == 1 ? -cents : cents) / 100.0;
  }
  template <typename T, std::size_t N>
  const T& Pick(const T (&items)[N]) {
    // The upper end is N - 1 because Between includes it: eight items draw an index from 0 to 7.
    return items[static_cast<std::size_t>(Between(0, static_cast<int>(N) - 1))];
  }

 private:
  std::mt19937 engine_;
};

void FillEntries(LedgerState& state, EntryKind kind, int count, int accounts, Dice& dice) {
  for (int i = 0; i < count; ++i) {
    EntryRecord e;
    e.Day = static_cast<std::int16_t>(dice.Between(1, kDays));
    e.PaidTo = PadTo(dice.Pick(kPayees), kPaidToWidth);
    e.Comment = PadTo(dice.Pick(kComments), kCommentWidth);
    // One entry in three is cash. The number is drawn only for the others, so entries do not all
    // use the same count of draws.
    e.Check = PadTo(dice.Between(0, 2) == 0 ? "cash" : std::to_string(dice.Between(100, 99999)), kCheckWidth);
    e.Account = static_cast<std::int16_t>(dice.Between(1, accounts));
    e.Amount = dice.Amount(250000);
    AppendEntry(state, kind, e);
  }
}

}  // namespace

void GenerateBooks(const std::filesystem::path& dir, const BooksShape& shape) {
  Dice dice(shape.seed);
  LedgerState state;
  for (int a = 1; a <= kPEAccounts; ++a) state.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
  for (int a = 1; a <= kSIAccounts; ++a) state.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  state.PETitles(1) = PadTo("Rent", kTitleWidth);
  state.PETitles(2) = PadTo("Wages & Tips", kTitleWidth);
  state.PETitles(3) = PadTo("", kTitleWidth);  // a blank title, as users leave them
  state.SITitles(1) = PadTo("Counter Sales", kTitleWidth);
  state.CompanyName = PadTo(shape.company, kCompanyWidth);
  state.CurrentYear = shape.year;
  state.StartMonth = shape.startMonth;
  // The month loop names each file from MonthNames, so this has to run before it.
  BuildMonthNames(state);

  for (int m = 1; m <= 12; ++m) {
    // One state serves all twelve months, so the last month's data is cleared before new entries
    // are added.
    ClearMonthData(state);
    // The same column the quick amounts post to below: month 3 uses column 6.
    state.MonthColumn = 2 * m;
    FillEntries(state, EntryKind::PE, shape.entries, kPEAccounts, dice);
    FillEntries(state, EntryKind::DetailedSI, shape.entries, kSIAccounts, dice);
    for (int d = 1; d <= shape.quickDays && d <= kDays; ++d) {
      state.DailyComments(d) = PadTo(dice.Pick(kDayComments), kDailyCommentWidth);
      for (int k = dice.Between(1, 3); k > 0; --k) {
        // The same account can come up twice in a day, so the amounts below are added, not
        // assigned: 12.50 and then -2.50 leave 10.00.
        const int a = dice.Between(1, kSIAccounts);
        const double x = dice.Amount(90000);
        state.QuickAmounts(d, a) = SnapToZero(state.QuickAmounts(d, a) + x);
        // The same x goes into the day's cell and the month's total, which keeps the two in step.
        state.SITotals(a, 2 * m) = SnapToZero(state.SITotals(a, 2 * m) + x);
      }
    }
    WriteMonthFile(state, dir, state.MonthNames(m));
  }
  WriteTitlesFile(state, dir);
  // Must follow the loop, since the totals are complete only after the twelfth month.
  WriteSummaryFile(state, dir);
}

}  // namespace tallimon
