// The parts the printed and the screen selected-entries searches share:
// their input form, the save of the working month before the search, the
// reading of one month's entries from disk and the matching rule.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "shell/program.h"

namespace tallimon {

// What the form collected. Kinds as in selected_entries.h; the name is the
// 30-character field as typed, the months are upper case.
struct SearchRequest {
  int searchKind = 1;
  int tableKind = 2;
  int account = 0;
  std::string name;
  std::string startMonth;
  std::string endMonth;
  int startIndex = 0;  // positions in MonthNames
  int endIndex = 0;
};

// Blanks the caller's box and edits the search field and the two months.
// False when the user left the form (nothing to search).
bool EditSearchForm(Program& program, SearchRequest& request, bool printedForm);

// Reads the months from the start month to the end month from their files
// (past the year's last month the first follows) and calls found with the
// month's name for each matching entry, in slot order. An account search
// compares the account; a name search the 30-character "paid to" text
// exactly (case and blanks included). Read faults are not retried: they
// abandon the search and reopen the reports menu through the error trap.
// The month names come from the state, the files from the books folder dir.
void ForEachMatch(const LedgerState& state, const std::filesystem::path& dir, const SearchRequest& request,
                  const std::function<void(const std::string& month, const EntryRecord& entry)>& found);

}  // namespace tallimon
