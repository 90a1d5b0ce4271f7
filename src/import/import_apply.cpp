// Writing the new entries.
#include "import/import_apply.h"

#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "books/entry_tables.h"

namespace tallimon {

// Posts only rows still New whose month is in plan.touched; a row left out or still needing an
// account is passed over.
std::vector<std::string> ApplyPlan(LedgerState& state, const std::filesystem::path& books,
                                   const std::vector<RowPlan>& plans, const ImportPlan& plan, const std::string& what) {
  std::vector<FileImage> files;
  std::vector<std::string> names;
  for (int m : plan.touched) {
    LoadWorkingMonth(state, books, m);
    for (const RowPlan& row : plans)
      if (row.state == RowState::New && row.month == m) AppendEntry(state, row.kind, row.Entry().record);
    // The bytes are taken before the next pass loads another month into the same state.
    files.push_back(FileImage{MonthFileName(state.MonthNames(m)), MonthFileBytes(state)});
    names.push_back(MonthFileName(state.MonthNames(m)));
  }
  // Built once, after the loop, so that the one summary follows the postings of all touched
  // months.
  files.push_back(FileImage{kSummaryFileName, SummaryFileBytes(state)});
  CommitChange(books, files, what, ChangeKind::kImport);
  names.push_back(kSummaryFileName);
  return names;
}

}  // namespace tallimon
