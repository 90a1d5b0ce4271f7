// Writing the plan: each touched month's new entries posted as the entry
// form posts them, every touched month file and SUMMARY.TMD as one commit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "import/import_decide.h"
#include "import/import_plan.h"

namespace tallimon {

// Returns the names of the files written, month files first.
std::vector<std::string> ApplyPlan(LedgerState& state, const std::filesystem::path& books,
                                   const std::vector<RowPlan>& plans, const ImportPlan& plan);

}  // namespace tallimon
