// The parts the printed and the screen selected-entries searches share:
// their input form, the save of the working month before the search, the
// reading of one month's entries from disk and the matching rule.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "shell/program.h"

namespace tallimon {

// What a search compares: the account number or the 30-character "paid
// to" name.
enum class SearchBy { kAccount, kName };

// The numbers the menus and their callers once gave the two choices: search
// 1 by account, 2 by name; table 2 the P/E entries, 1 the detailed S/I.
SearchBy SearchByCode(int searchKind);
EntryKind EntryKindCode(int tableKind);

// What the form collected. The name is the 30-character field as typed,
// the months are upper case.
struct SearchRequest {
  SearchBy by = SearchBy::kAccount;
  EntryKind entries = EntryKind::PE;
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

// The entries from the start month to the end month (ForEachEntryOfYear)
// that match, each with its month's name. An account search compares the
// account; a name search the 30-character "paid to" text exactly (case and
// blanks included). Read faults are not retried: they abandon the search
// and reopen the reports menu through the error trap. The month names come
// from the state, the files from the books folder dir.
void ForEachMatch(const LedgerState& state, const std::filesystem::path& dir, const SearchRequest& request,
                  const std::function<void(const std::string& month, const EntryRecord& entry)>& found);

}  // namespace tallimon
