// The accounts of the new rows.
#include <algorithm>

#include "import/import_decide.h"
#include "import/import_text.h"

namespace tallimon {

const LearnedAccounts& PayeeHistory(const Learned& learned, const RowPlan& plan) {
  const RowEntry& entry = plan.Entry();
  const LearnedAccounts& history = learned.For(entry.merchantKey);
  if (history.empty() && entry.learnKey != entry.merchantKey) return learned.For(entry.learnKey);
  return history;
}

void SkipByRules(const Statement& statement, const ImportRules& rules, std::vector<RowPlan>& plans) {
  for (std::size_t r = 0; r < plans.size(); ++r) {
    if (plans[r].state != RowState::New || statement.rows[r].fee) continue;
    if (const PayeeRule* rule = RuleForPayee(rules, plans[r].entry->ruleKey, plans[r].kind); rule && rule->skip) {
      plans[r].state = RowState::LeftOut;
      plans[r].reason = "payee rule, line " + std::to_string(rule->line) + ": skip";
    }
  }
}

void ChooseAccounts(const Statement& statement, const ImportRules& rules, const Learned& learned,
                    std::vector<RowPlan>& plans) {
  for (std::size_t r = 0; r < plans.size(); ++r) {
    RowPlan& plan = plans[r];
    if (plan.state != RowState::New) continue;
    const StatementRow& row = statement.rows[r];
    // Rules see the bank's whole text; the books are asked of the
    // merchant, then of the whole text without the statement's own words.
    const std::string& ruleKey = plan.entry->ruleKey;
    if (row.fee && plan.kind == EntryKind::PE && rules.feeAccount != 0) {
      plan.entry->record.Account = static_cast<std::int16_t>(rules.feeAccount);
      plan.entry->source = "fee rule";
    } else if (row.fee) {
      // A fee given back (a refund's) is no income of the payee's: neither
      // the payee's rules nor its learned accounts tell where it goes.
      plan.state = RowState::NeedsAccount;
      plan.reason = "a fee given back: by hand";
    } else if (const PayeeRule* rule = RuleForPayee(rules, ruleKey, plan.kind); rule && !rule->skip) {
      plan.entry->record.Account = static_cast<std::int16_t>(rule->account);
      plan.entry->source = "rule, line " + std::to_string(rule->line);
    } else if (const LearnedAccounts& history = PayeeHistory(learned, plan);
               !history.empty() && std::none_of(history.begin(), history.end(),
                                                [&](const auto& use) { return use.first.first == plan.kind; })) {
      // Money in from a payee the books know only as money out (or the
      // other way): a refund, or a statement of inverted signs. Neither a
      // guess nor a rule for the payee is safe; the user says.
      plan.state = RowState::NeedsAccount;
      plan.reason = plan.kind == EntryKind::PE ? "an S/I payee in the books" : "a P/E payee in the books";
    } else if (const LearnedChoice choice = ChooseLearned(history, plan.kind, plan.cents); choice.account != 0) {
      plan.entry->record.Account = static_cast<std::int16_t>(choice.account);
      plan.entry->source = "learned";
    } else {
      plan.state = RowState::NeedsAccount;
      plan.entry->between = choice.between;
      plan.entry->betweenAsIs =
          learned.Exact(plan.entry->merchantKey) != nullptr || learned.Exact(plan.entry->learnKey) != nullptr;
      if (!choice.between.empty()) {
        // The books hold the payee under several accounts and neither the
        // amounts nor a clear majority tell which: the user says.
        plan.reason = plan.kind == EntryKind::PE ? "P/E " : "S/I ";
        for (std::size_t k = 0; k < choice.between.size(); ++k)
          plan.reason += (k == 0 ? "" : k + 1 == choice.between.size() ? " or " : ", ") +
                         std::to_string(choice.between[k]);
        plan.reason += ": amounts do not tell";
      }
    }
  }
}

}  // namespace tallimon

namespace tallimon {

SignCheck CheckSigns(const Statement& statement, const ImportRules& rules, const Learned& learned,
                     const std::vector<RowPlan>& plans) {
  SignCheck check;
  for (std::size_t r = 0; r < plans.size(); ++r) {
    const RowPlan& plan = plans[r];
    if (plan.state == RowState::LeftOut || plan.month == 0 || statement.rows[r].fee) continue;
    const auto ruled = [&](EntryKind kind) {
      const PayeeRule* rule = RuleForPayee(rules, plan.Entry().ruleKey, kind);
      return rule != nullptr && !rule->skip;
    };
    // What the books did with the payee tells first, found as the accounts
    // are ("VALLEY MILLS TX" is the books' VALLEY MILLS); the rules only
    // for a payee the books do not know.
    bool out = false, in = false;
    for (const auto& [kindAccount, use] : PayeeHistory(learned, plan))
      (kindAccount.first == EntryKind::PE ? out : in) = true;
    if (!out && !in) out = ruled(EntryKind::PE), in = ruled(EntryKind::DetailedSI);
    if (out == in) continue;  // unknown, or known both ways
    if (out == (plan.kind == EntryKind::PE))
      ++check.agree;
    else
      ++check.disagree;
  }
  return check;
}

}  // namespace tallimon
