// The accounts of the new rows.
#include "import/import_decide.h"
#include "import/import_text.h"

namespace tallimon {

void ChooseAccounts(const Statement& statement, const ImportRules& rules, const Learned& learned,
                    std::vector<RowPlan>& plans) {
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
}

}  // namespace tallimon
