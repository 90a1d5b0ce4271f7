// Writing the plan: each touched month's new entries posted as the entry
// form posts them, every touched month file and SUMMARY.TMD as one commit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "import/import_decide.h"
#include "import/import_plan.h"

namespace tallimon {

// Returns the names of the files written, month files first. what is the
// change as the history tells what made it ("import may.csv").
std::vector<std::string> ApplyPlan(LedgerState& state, const std::filesystem::path& books,
                                   const std::vector<RowPlan>& plans, const ImportPlan& plan, const std::string& what);

}  // namespace tallimon
