// The selected-entries search form, the save before the search, and the
// month-by-month reading and matching both outputs share.
#include "reports/selected_search.h"

#include <algorithm>
#include <memory>

#include "console/field_editors.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "shell/error_trap.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

constexpr int kFieldCol = 28;
constexpr int kSearchRow = 6;
constexpr int kStartRow = 7;
constexpr int kEndRow = 8;

int HighestAccount(int tableKind) { return tableKind == 2 ? kPEAccounts : kSIAccounts; }

bool EntryMatches(const SearchRequest& request, const EntryRecord& entry) {
  if (request.searchKind == 1) return entry.Account == request.account;
  return entry.PaidTo == request.name;
}

enum class Step { Search, Start, End, Leave, Done };

// The account number or name field. Returns the step that follows it.
Step EditSearchField(Program& program, SearchRequest& request, std::string& buffer) {
  TextScreen& screen = program.screen;
  for (;;) {
    FieldEdit edit;
    if (request.searchKind == 1) {
      const int value = EditNumber(screen, kSearchRow, kFieldCol, 2, buffer, edit);
      if (edit.exitKey == ExitKey::Esc) return Step::Leave;
      if (value == 0 && !edit.changed) return Step::Leave;
      if (value < 1 || value > HighestAccount(request.tableKind)) {
        screen.Beep();
        continue;
      }
      request.account = value;
    } else {
      EditText(screen, kSearchRow, kFieldCol, kPaidToWidth, buffer, edit);
      if (edit.exitKey == ExitKey::Esc) return Step::Leave;
      if (TrimTrailing(buffer).empty()) return Step::Leave;
      request.name = buffer;
    }
    return edit.exitKey == ExitKey::Up ? Step::End : Step::Start;
  }
}

// A month field: upper-cased, it must be one of the year's month names.
// Returns false on Esc.
bool EditMonthField(Program& program, int row, std::string& buffer, ExitKey& exitKey) {
  TextScreen& screen = program.screen;
  for (;;) {
    FieldEdit edit;
    EditText(screen, row, kFieldCol, 3, buffer, edit);
    if (edit.exitKey == ExitKey::Esc) return false;
    const std::string upper = UpperAscii(buffer);
    if (MonthIndex(program.state, upper) == 0) {
      screen.Beep();
      continue;
    }
    buffer = upper;
    exitKey = edit.exitKey;
    return true;
  }
}

}  // namespace

bool EditSearchForm(Program& program, SearchRequest& request, bool printedForm) {
  TextScreen& screen = program.screen;
  ClearBox(screen, 6, 13, 55, printedForm ? 7 : 6);
  screen.PlaceCursor(kSearchRow, 15, false);
  screen.Write(request.searchKind == 1 ? "Account  #  [  ]" : "Search for  [                              ]");
  screen.PlaceCursor(kStartRow, 15);
  screen.Write("Start Month [   ]");
  screen.PlaceCursor(kEndRow, 15);
  screen.Write("End   Month [   ]");
  if (printedForm) {
    screen.PlaceCursor(9, 15);
    screen.Write("Print Report");
  }

  std::string searchBuffer(request.searchKind == 1 ? 2 : kPaidToWidth, ' ');
  std::string startBuffer(3, ' ');
  std::string endBuffer(3, ' ');
  Step step = Step::Search;
  while (step != Step::Leave && step != Step::Done) {
    ExitKey exitKey = ExitKey::No;
    switch (step) {
      case Step::Search:
        step = EditSearchField(program, request, searchBuffer);
        break;
      case Step::Start:
        if (!EditMonthField(program, kStartRow, startBuffer, exitKey)) step = Step::Leave;
        else step = exitKey == ExitKey::Up ? Step::Search : Step::End;
        break;
      case Step::End:
        if (!EditMonthField(program, kEndRow, endBuffer, exitKey)) step = Step::Leave;
        else step = exitKey == ExitKey::Up ? Step::Start : Step::Done;
        // Up from the search field skips the start month, which may then
        // still be blank: it is refused like any wrong month, and the user
        // types it where it belongs.
        if (step == Step::Done && MonthIndex(program.state, startBuffer) == 0) {
          screen.Beep();
          step = Step::Start;
        }
        break;
      default:
        break;
    }
  }
  if (step == Step::Leave) return false;

  request.startMonth = startBuffer;
  request.endMonth = endBuffer;
  request.startIndex = MonthIndex(program.state, startBuffer);
  request.endIndex = MonthIndex(program.state, endBuffer);
  return true;
}

void ForEachMatch(const LedgerState& state, const std::filesystem::path& dir, const SearchRequest& request,
                  const std::function<void(const std::string& month, const EntryRecord& entry)>& found) {
  // Each month is read into a scratch state of its own; the working month
  // in the books' state is left as it is.
  auto scratch = std::make_unique<LedgerState>();
  for (int m = request.startIndex;; m = m % 12 + 1) {
    const std::string& month = state.MonthNames(m);
    ReadMonthFileNamed(*scratch, dir, month);
    const EntryTable& table = request.tableKind == 2 ? scratch->PEEntries : scratch->DetailedSIEntries;
    for (int slot = 1; slot <= table.Count; ++slot) {
      if (EntryMatches(request, table(slot))) found(month, table(slot));
    }
    if (m == request.endIndex) break;
  }
}

}  // namespace tallimon
