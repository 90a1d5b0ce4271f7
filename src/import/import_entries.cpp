// Each statement row as the entry it would be.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "import/import_decide.h"
#include "command/command_text.h"
#include "import/import_payee.h"
#include "import/import_text.h"
#include "books/entry_tables.h"

namespace tallimon {

namespace {

// The entry a row of the fiscal year would be, and its payee's keys.
void FillEntry(const StatementRow& row, const StatementWords& boilerplate, RowPlan& plan) {
  plan.entry = std::make_unique<RowEntry>();
  RowEntry& e = *plan.entry;
  e.record.Day = static_cast<std::int16_t>(row.date.day);
  // The merchant in "Paid to"; the bank's whole text, when it was longer
  // or held more, in the comment unless the statement has a memo of its own.
  const std::string own = WithoutStatementWords(row.payee, boilerplate);
  const std::string payee = row.fee ? "Fee: " + PlainPayee(own) : PlainPayee(own);
  e.record.PaidTo = FieldBytes(payee, kPaidToWidth, true);
  const bool cut = payee != std::string(TrimBlanks(row.payee)) ||
                   CodePoints(payee).size() > static_cast<std::size_t>(kPaidToWidth);
  // As wide as the text can become (a character to at most two of ASCII,
  // up to the 400 that rules see), not padded far beyond it.
  const auto ruleWidth = static_cast<int>(std::min<std::size_t>(400, 2 * row.payee.size() + 8));
  e.ruleKey = PayeeKey(FieldBytes(row.payee, ruleWidth, true));
  e.merchantKey = PayeeKey(e.record.PaidTo);
  e.learnKey = own == row.payee ? e.ruleKey : PayeeKey(FieldBytes(own, ruleWidth, true));
  e.record.Comment = FieldBytes(row.memo.empty() && cut && !row.fee ? row.payee : row.memo, kCommentWidth, true);
  // A check number wider than the field keeps its last characters, those
  // that tell one check of a book from the next.
  // A column of references holds check numbers only in a check's row:
  // a reference is no check, in the field or in finding the entry.
  // Its digits are ASCII, a byte each.
  const std::string_view checkText = CheckDigits(row.check);
  e.checkCut = checkText.size() > static_cast<std::size_t>(kCheckWidth);
  const std::size_t from = e.checkCut ? checkText.size() - kCheckWidth : 0;
  e.record.Check = FieldBytes(checkText.substr(from), kCheckWidth, false);
  e.record.Amount = static_cast<double>(plan.cents) / 100.0;
}

}  // namespace

std::vector<RowPlan> PlanEntries(const Statement& statement, const std::array<CalendarMonth, 13>& calendar) {
  std::vector<RowPlan> plans(statement.rows.size());
  // OFX: account and transaction id -> first row's line (an id is unique
  // only within its account).
  std::map<std::pair<std::string, std::string>, int> ids;
  // The words this statement writes in most rows are the bank's: neither
  // the merchant's name nor a way to know it.
  // Every row's, those outside the books' year too (a CSV's brief rows).
  const StatementWords boilerplate =
      StatementBoilerplate(RowCount(statement), [&](std::size_t r) { return PayeeText(statement, r); });
  for (std::size_t r = 0; r < statement.rows.size(); ++r) {
    const StatementRow& row = statement.rows[r];
    RowPlan& plan = plans[r];
    plan.kind = row.cents < 0 ? EntryKind::PE : EntryKind::DetailedSI;
    plan.day = DayNumber(row.date.year, row.date.month, row.date.day);
    for (int m = 1; m <= 12; ++m)
      if (calendar[static_cast<std::size_t>(m)].year == row.date.year &&
          calendar[static_cast<std::size_t>(m)].month == row.date.month)
        plan.month = m;
    plan.cents = std::llabs(row.cents);
    // A row outside the fiscal year is left out whatever else it holds,
    // and nothing after this looks at its entry or its payee's keys: none
    // is made, so a statement of many years holds little more than its
    // rows.
    if (plan.month != 0) FillEntry(row, boilerplate, plan);
    if (!row.leaveOut.empty()) {
      plan.reason = row.leaveOut;
      continue;
    }
    if (!row.id.empty()) {
      const auto [at, first] = ids.emplace(std::make_pair(row.account, row.id), row.line);
      if (!first) {
        plan.reason = "same FITID as " + statement.where + " " + std::to_string(at->second);
        continue;
      }
    }
    if (plan.month == 0)
      plan.reason = "outside the fiscal year";
    else if (row.cents == 0)
      plan.reason = "an amount of 0.00";
    else if (std::llabs(row.cents) >= kEntryLimitCents) {
      // A transaction of the year that no entry can hold is not to be left
      // out unseen: like a row without an account it stops --apply until
      // it is entered by hand (in parts) and left out with --skip-unknown.
      plan.state = RowState::NeedsAccount;
      plan.reason = "more than an entry holds";
    } else
      plan.state = RowState::New;
  }
  return plans;
}

}  // namespace tallimon
