// The preview: what was read, each row with what becomes of it, the
// months the new entries go to.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "import/import_decide.h"
#include "import/import_plan.h"
#include "import/import_rules.h"
#include "import/import_statement.h"

namespace tallimon {

struct ShownSources {
  std::string statement;  // the statement as the user named it
  std::string rulesFile;  // empty without rules
};

void ShowPreview(const ShownSources& sources, const Statement& statement, const ImportRules& rules,
                 const std::vector<RowPlan>& plans, const ImportPlan& plan, const LedgerState& state,
                 std::ostream& out);

}  // namespace tallimon
