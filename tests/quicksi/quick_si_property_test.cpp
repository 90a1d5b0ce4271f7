// A long random run of quick enters, deletes and moves through the menu,
// checked against a model kept in whole cents: the day amounts, the month
// totals and the S/I split hold after every run, and the month file and
// summary written when the month is left read back the same figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "quick_books.h"
#include "quicksi/quick_si_menu.h"

namespace tallimon::testing {
namespace {

// Gives -1, 0 or 1, so zero differs from both signs. The refusal rule below needs this: taking 0
// from a non-zero amount is refused, taking 0 from 0 is not.
int Sign(long long value) { return (value > 0) - (value < 0); }

// The model counts in whole cents and turns into a decimal text just when it is typed: 1250
// becomes "12.50" and -5 becomes "-0.05".
std::string CentsText(long long cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(cents) / 100.0);
  return text;
}

TEST(QuickSIMenuProperty, RandomChangesKeepTheSplitAndReachTheMonthFile) {
  QuickBooks books;
  LedgerState& state = books.state;
  // The seed is fixed, so a failing run can be repeated with the same library.
  std::mt19937 random(20260601);
  auto between = [&random](long long lo, long long hi) {
    return std::uniform_int_distribution<long long>(lo, hi)(random);
  };
  // Mostly a few days and accounts, so that amounts meet; now and then any.
  auto pickDay = [&] { return static_cast<int>(between(0, 3) == 0 ? between(1, kDays) : between(1, 3)); };
  auto pickAccount = [&] { return static_cast<int>(between(0, 3) == 0 ? between(1, kSIAccounts) : between(1, 3)); };

  // The model is indexed from 1 like the books, leaving row and column 0 unused.
  long long held[kDays + 1][kSIAccounts + 1] = {};
  long long detailed[kSIAccounts + 1] = {};
  for (int a = 1; a <= kSIAccounts; ++a) {
    // Each account gets detailed income of up to 5000.00, which the quick actions must leave
    // unchanged within the S/I total.
    detailed[a] = between(0, 500000);
    books.Detailed(a, static_cast<double>(detailed[a]) / 100.0);
  }
  for (int n = 0; n < 20; ++n) {
    const int d = pickDay();
    const int a = pickAccount();
    const long long cents = between(-5000, 50000);
    held[d][a] += cents;
    books.Hold(d, a, static_cast<double>(cents) / 100.0);
  }

  int refused = 0;
  int taken = 0;
  for (int op = 0; op < 300; ++op) {
    const int kind = static_cast<int>(between(0, 2));
    const int d = pickDay();
    const int a = pickAccount();
    if (kind == 0) {
      const long long cents = between(-20000, 80000);
      books.terminal.Keys({"2"});
      books.Fields({std::to_string(d), std::to_string(a), CentsText(cents)});
      // After an entry the form opens again. Enter on its untouched day returns to the menu, so
      // the next round's digit is read as a choice and not as a day.
      books.terminal.Keys({keys::kEnter});
      held[d][a] += cents;
      continue;
    }
    const long long q = held[d][a];
    long long x = 0;
    // The amounts aim at the edges of the rule: everything held, half of it, one cent too much in
    // the direction of its sign, or any amount. With 1 cent held the half is 0 and is refused;
    // with nothing held the first three all give 0, which is accepted.
    switch (between(0, 3)) {
      case 0: x = q; break;
      case 1: x = q / 2; break;
      case 2: x = q + Sign(q); break;
      default: x = between(-30000, 30000); break;
    }
    const std::string text = CentsText(x);
    // Skipping comes before any key is queued or the model is changed, so script and model stay in
    // step.
    if (text.size() > 9) continue;  // more than the amount field holds
    const bool refuse = Sign(x) != Sign(q) || std::llabs(x) > std::llabs(q);
    refuse ? ++refused : ++taken;
    books.terminal.Keys({kind == 1 ? "3" : "4"});
    books.Fields({std::to_string(d), std::to_string(a), text});
    if (kind == 1) {
      if (!refuse) held[d][a] -= x;
    } else if (!refuse) {
      // A refused move does not ask for a target. Fields queued for one would land in the next
      // source form and throw the rest of the script out of step.
      const int d2 = pickDay();
      const int a2 = pickAccount();
      books.Fields({std::to_string(d2), std::to_string(a2)});
      held[d][a] -= x;
      held[d2][a2] += x;
    }
    books.terminal.Keys({keys::kEnter});
  }
  // Guards the test itself: a run in which nearly everything was refused, or nearly nothing, would
  // prove little about the other outcome.
  EXPECT_GT(refused, 20);
  EXPECT_GT(taken, 20);
  books.terminal.Keys({"R"});
  // The whole script has been queued by now, so a single run of the menu plays all the rounds.
  QuickSIMenu(books.program);
  ASSERT_TRUE(books.terminal.Empty());

  for (int a = 1; a <= kSIAccounts; ++a) {
    SCOPED_TRACE("account " + std::to_string(a));
    long long sum = 0;
    double days = 0;
    for (int d = 1; d <= kDays; ++d) {
      sum += held[d][a];
      days += state.QuickAmounts(d, a);
      // Adding and subtracting doubles leaves tiny residues that the model in cents does not have.
      // A millionth allows for them and is still far below a cent.
      EXPECT_NEAR(state.QuickAmounts(d, a), static_cast<double>(held[d][a]) / 100.0, 1e-6);
    }
    EXPECT_NEAR(state.QuickMonthTotals(a), days, 1e-6);
    EXPECT_NEAR(state.QuickMonthTotals(a), static_cast<double>(sum) / 100.0, 1e-6);
    // The split itself: the S/I total of the month is the detailed total plus the sum of the quick
    // days. It is checked from the state's own figures and then against the model.
    EXPECT_NEAR(state.SITotals(a, state.MonthColumn), state.DetailedMonthTotals(a) + days, 1e-6);
    EXPECT_NEAR(state.SITotals(a, state.MonthColumn), static_cast<double>(detailed[a] + sum) / 100.0, 1e-6);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%11.2f", static_cast<double>(sum) / 100.0);
    EXPECT_EQ(TextAt(books.Shown(), a + 1, 42, 11), shown);
  }

  // Leaving the month writes its file and the summary.
  const LedgerState before = state;
  {
    // February needs a file before it can be chosen, so an empty one is written first.
    LedgerState empty;
    WriteMonthFile(empty, books.dir.Path(), "FEB");
  }
  books.terminal.Keys({"1"});
  books.terminal.Type("FEB");
  books.terminal.Keys({keys::kEnter, "R"});
  QuickSIMenu(books.program);
  ASSERT_EQ(state.WorkingMonth, "FEB");

  // January is read into a new state, because the books now hold February.
  LedgerState january;
  ReadMonthFileNamed(january, books.dir.Path(), "JAN");
  LedgerState summary;
  ReadSummaryFile(summary, books.dir.Path());
  for (int a = 1; a <= kSIAccounts; ++a) {
    // Writing and reading back should not alter a figure, so the comparison is far tighter than
    // the one against the model.
    for (int d = 1; d <= kDays; ++d) EXPECT_DOUBLE_EQ(january.QuickAmounts(d, a), before.QuickAmounts(d, a));
    EXPECT_DOUBLE_EQ(summary.SITotals(a, 2), before.SITotals(a, 2));
  }
}

}  // namespace
}  // namespace tallimon::testing
