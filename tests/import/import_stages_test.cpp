// The import's stages on their own: each row as an entry, rows found in
// the books, accounts from rules and learning, and the months' plan.
#include <gtest/gtest.h>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_books.h"
#include "import/import_decide.h"
#include "import/import_plan.h"
#include "import/import_rules.h"
#include "import/import_text.h"

namespace tallimon {
namespace {

// A calendar year 2026 as FiscalCalendar gives it.
std::array<CalendarMonth, 13> Year2026() {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::array<CalendarMonth, 13> calendar{};
  for (int m = 1; m <= 12; ++m) calendar[static_cast<std::size_t>(m)] = {2026, m, kDays[m - 1]};
  return calendar;
}

StatementRow Row(int line, int month, int day, long long cents, std::string payee = "Shop", std::string id = "",
                 std::string check = "") {
  StatementRow row;
  row.line = line;
  row.date = {2026, month, day};
  row.cents = cents;
  row.payee = std::move(payee);
  row.id = std::move(id);
  row.check = std::move(check);
  return row;
}

TEST(ImportStages, EachRowAsTheEntryItWouldBe) {
  Statement s;
  s.where = "transaction";
  s.rows = {Row(1, 3, 5, -1234), Row(2, 3, 6, 500, "Pay", "A1"), Row(3, 3, 7, 500, "Pay", "A1"),
            Row(4, 3, 8, 0),     Row(5, 3, 9, -100'000'000),      Row(6, 3, 9, -99'999'999)};
  s.rows.push_back(Row(7, 1, 1, -5));
  s.rows.back().date.year = 2025;
  const std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  ASSERT_EQ(plans.size(), 7u);
  EXPECT_EQ(plans[0].state, RowState::New);
  EXPECT_EQ(plans[0].kind, EntryKind::PE);
  EXPECT_EQ(plans[0].month, 3);
  EXPECT_EQ(plans[0].cents, 1234);
  EXPECT_EQ(plans[0].Entry().record.Day, 5);
  EXPECT_EQ(plans[1].kind, EntryKind::DetailedSI);
  EXPECT_EQ(plans[2].reason, "same FITID as transaction 2");
  EXPECT_EQ(plans[3].reason, "an amount of 0.00");
  // No entry holds it, yet it belongs to the year: it stops --apply as a
  // row without an account does, not left out unseen.
  EXPECT_EQ(plans[4].state, RowState::NeedsAccount);
  EXPECT_EQ(plans[4].reason, "more than an entry holds");
  EXPECT_EQ(plans[5].state, RowState::New);
  EXPECT_EQ(plans[6].reason, "outside the fiscal year");
}

TEST(ImportStages, RowsFoundInTheBooksOnceEach) {
  // Two identical payments in the statement, one in the books: one row
  // is in the books, the other new. A check number decides over dates.
  Statement s;
  s.rows = {Row(1, 3, 10, -2000), Row(2, 3, 10, -2000), Row(3, 3, 20, -5000, "Rent", "", "0042"),
            Row(4, 3, 20, -700)};
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  const std::vector<BookEntry> books = {
      {3, EntryKind::PE, 1, DayNumber(2026, 3, 8), 2000, "", ""},      // two days before: one payment
      {1, EntryKind::PE, 2, DayNumber(2026, 1, 2), 5000, "42", ""},   // far away, the same check
      {3, EntryKind::PE, 3, DayNumber(2026, 3, 10), 700, "", ""},     // ten days before row 4: not it
      {3, EntryKind::DetailedSI, 1, DayNumber(2026, 3, 10), 2000, "", ""}};  // money in: not a payment out
  MatchBooks(s, books, plans);
  EXPECT_EQ(plans[0].state, RowState::InBooks);
  EXPECT_EQ(plans[0].match, &books[0]);
  EXPECT_EQ(plans[1].state, RowState::New);
  EXPECT_EQ(plans[2].state, RowState::InBooks);
  EXPECT_EQ(plans[2].match, &books[1]);
  EXPECT_EQ(plans[3].state, RowState::New);
}

TEST(ImportStages, ACheckNumberWiderThanTheFieldTellsOnlyNearItsDate) {
  // Checks 1000001 and 1000002 of one rent: the field keeps "000001" and
  // "000002", and a number cut so decides only within the days of posting.
  Statement s;
  s.rows = {Row(1, 5, 1, -185000, "CHECK", "", "1000002"), Row(2, 4, 2, -185000, "CHECK", "", "2000001")};
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  EXPECT_EQ(std::string(TrimBlanks(plans[0].Entry().record.Check)), "000002");
  EXPECT_TRUE(plans[0].Entry().checkCut);
  const std::vector<BookEntry> books = {
      {4, EntryKind::PE, 1, DayNumber(2026, 4, 1), 185000, "1", ""},    // "000001" on 1 April
      {4, EntryKind::PE, 2, DayNumber(2026, 4, 1), 185000, "2", ""}};  // "000002", a month before 1000002
  MatchBooks(s, books, plans);
  EXPECT_EQ(plans[0].state, RowState::New);
  EXPECT_EQ(plans[1].state, RowState::InBooks);  // "000001" a day before 2000001 cleared
  EXPECT_EQ(plans[1].match, &books[0]);
}

TEST(ImportStages, AccountsFromRulesThenLearning) {
  Statement s;
  s.rows = {Row(1, 3, 1, -100, "POS 4431 ACME SUPPLY"), Row(2, 3, 1, -100, "Corner Bakery"),
            Row(3, 3, 1, -100, "Stranger"), Row(4, 3, 1, 100, "ACME SUPPLY refund")};
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  ImportRules rules;
  rules.payees.push_back({PayeeKey("ACME SUPPLY"), EntryKind::PE, 7, 3});
  Learned learned;
  learned.Add(PayeeKey("CORNER BAKERY"), EntryKind::PE, 12, 0, 4);
  learned.Add(PayeeKey("CORNER BAKERY"), EntryKind::PE, 13, 0, 1);
  ChooseAccounts(s, rules, learned, plans);
  EXPECT_EQ(plans[0].Entry().record.Account, 7);
  EXPECT_EQ(plans[0].Entry().source, "rule, line 3");
  EXPECT_EQ(plans[1].Entry().record.Account, 12);
  EXPECT_EQ(plans[1].Entry().source, "learned");
  EXPECT_EQ(plans[2].state, RowState::NeedsAccount);
  EXPECT_EQ(plans[3].state, RowState::NeedsAccount);  // the rule is for money out only
}

TEST(ImportStages, SignsAgainstWhatTheBooksAndRulesKnow) {
  Learned learned;
  learned.Add(PayeeKey("DAIRY FRESH CO"), EntryKind::PE, 5, 0, 3);
  learned.Add(PayeeKey("CITY POWER"), EntryKind::PE, 5, 0, 1);
  learned.Add(PayeeKey("BOTH WAYS"), EntryKind::PE, 5, 0, 1);
  learned.Add(PayeeKey("BOTH WAYS"), EntryKind::DetailedSI, 1, 0, 1);
  ImportRules rules;
  rules.payees.push_back({PayeeKey("ACME PAYROLL"), EntryKind::DetailedSI, 2, 1});
  // The books' payees arrive as money in, the rules' payroll as money out.
  Statement s;
  s.rows = {Row(1, 5, 3, 4520, "POS DAIRY FRESH CO 1234"), Row(2, 5, 4, 8000, "CITY POWER"),
            Row(3, 5, 5, -1200, "DAIRY FRESH CO"), Row(4, 5, 6, 100, "BOTH WAYS"), Row(5, 5, 7, 100, "STRANGER")};
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  SignCheck check = CheckSigns(s, rules, learned, plans);
  EXPECT_EQ(check.disagree, 2);
  EXPECT_EQ(check.agree, 1);
  EXPECT_TRUE(check.Inverted());
  // A payee the books do not know counts by its rules: the payroll going
  // out disagrees.
  s.rows = {Row(1, 5, 3, 4520, "DAIRY FRESH CO"), Row(2, 5, 4, -8000, "CITY POWER"),
            Row(3, 5, 5, -150000, "ACME PAYROLL")};
  plans = PlanEntries(s, Year2026());
  check = CheckSigns(s, rules, learned, plans);
  EXPECT_EQ(check.disagree, 2);
  EXPECT_EQ(check.agree, 1);
  // One refund from a known shop is no sign of inverted amounts.
  s.rows.pop_back();
  plans = PlanEntries(s, Year2026());
  EXPECT_FALSE(CheckSigns(s, rules, learned, plans).Inverted());
}

TEST(ImportStages, SkipRulesLeaveRowsOutBeforeTheyMeetTheBooks) {
  // The card payment would otherwise take the entry of the same amount,
  // and the shop's row would be entered a second time.
  Statement s;
  s.rows = {Row(1, 3, 10, -5000, "PAYMENT THANK YOU"), Row(2, 3, 10, -5000, "SHOP")};
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  ImportRules rules;
  rules.payees.push_back({PayeeKey("PAYMENT THANK YOU"), EntryKind::PE, 0, 4, true});
  IndexPayeeRules(rules);
  const std::vector<BookEntry> books = {{3, EntryKind::PE, 1, DayNumber(2026, 3, 10), 5000, "", ""}};
  SkipByRules(s, rules, plans);
  MatchBooks(s, books, plans);
  EXPECT_EQ(plans[0].state, RowState::LeftOut);
  EXPECT_EQ(plans[0].reason, "payee rule, line 4: skip");
  EXPECT_EQ(plans[1].state, RowState::InBooks);
}

TEST(ImportStages, PlanCountsMonthsAndRefusesAFullMonth) {
  Statement s;
  s.rows = {Row(1, 3, 1, -150), Row(2, 3, 2, -250), Row(3, 5, 1, 900), Row(4, 5, 1, 0)};
  std::vector<RowPlan> plans = PlanEntries(s, Year2026());
  std::array<std::array<int, 2>, 13> used{};
  ImportPlan plan = MakePlan(plans, used);
  EXPECT_EQ(plan.counts[static_cast<int>(RowState::New)], 3);
  EXPECT_EQ(plan.counts[static_cast<int>(RowState::LeftOut)], 1);
  EXPECT_EQ(plan.touched, (std::vector<int>{3, 5}));
  EXPECT_EQ(plan.added[3][0], 2);
  EXPECT_EQ(plan.addedCents[3][0], 400);
  EXPECT_EQ(plan.added[5][1], 1);
  LedgerState state;
  state.StartMonth = 1;
  BuildMonthNames(state);
  EXPECT_NO_THROW(CheckSlots(plan, state));
  used[3][0] = kEntrySlots - 1;
  plan = MakePlan(plans, used);
  EXPECT_THROW(CheckSlots(plan, state), CommandFailure);
}

}  // namespace
}  // namespace tallimon
