// The selected-entries search form, the save before the search, and the
// month-by-month reading and matching both outputs share.
#include "reports/selected_search.h"


#include "console/field_editors.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "reports/year_entries.h"
#include "shell/error_trap.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// The labels all start at column 15 and are padded so that the opening bracket falls in column 27,
// which puts every field at 28.
constexpr int kFieldCol = 28;
constexpr int kSearchRow = 6;
constexpr int kStartRow = 7;
constexpr int kEndRow = 8;

int HighestAccount(EntryKind kind) { return kind == EntryKind::PE ? kPEAccounts : kSIAccounts; }

bool EntryMatches(const SearchRequest& request, const EntryRecord& entry) {
  if (request.by == SearchBy::kAccount) return entry.Account == request.account;
  return entry.PaidTo == request.name;
}

// Search, Start and End are the form's fields; Leave and Done end its loop, as cancelled and as
// accepted.
enum class Step { Search, Start, End, Leave, Done };

// The account number or name field. Returns the step that follows it.
Step EditSearchField(Program& program, SearchRequest& request, std::string& buffer) {
  TextScreen& screen = program.screen;
  for (;;) {
    FieldEdit edit;
    if (request.by == SearchBy::kAccount) {
      const int value = EditNumber(screen, kSearchRow, kFieldCol, 2, buffer, edit);
      if (edit.exitKey == ExitKey::Esc) return Step::Leave;
      // A 0 leaves the form only when the edit changed nothing; a 0 with a change goes on to the
      // range check and beeps.
      if (value == 0 && !edit.changed) return Step::Leave;
      // The upper bound depends on the kind of entries, so the caller must set request.entries
      // before the form runs.
      if (value < 1 || value > HighestAccount(request.entries)) {
        screen.Beep();
        continue;
      }
      request.account = value;
    } else {
      EditText(screen, kSearchRow, kFieldCol, kPaidToWidth, buffer, edit);
      if (edit.exitKey == ExitKey::Esc) return Step::Leave;
      if (TrimTrailing(buffer).empty()) return Step::Leave;
      // Stored with its blanks, because EntryMatches compares the whole string with PaidTo; the
      // trimming above serves only the empty test.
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
    // An index of 0 means no such month. The exit key is passed on only after this test, so Up
    // cannot leave a blank or wrong month either.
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

// Any code but 2 means an account search, and in the next function any but 1 means the P/E
// entries; no code is refused.
SearchBy SearchByCode(int searchKind) { return searchKind == 2 ? SearchBy::kName : SearchBy::kAccount; }
EntryKind EntryKindCode(int tableKind) { return tableKind == 1 ? EntryKind::DetailedSI : EntryKind::PE; }

// Runs the fields as steps until one yields Leave or Done. The account or name is stored as soon
// as its field is accepted, the months only at the end, so a false return can leave the request
// partly changed.
bool EditSearchForm(Program& program, SearchRequest& request, bool printedForm) {
  TextScreen& screen = program.screen;
  ClearBox(screen, 6, 13, 55, printedForm ? 7 : 6);
  screen.PlaceCursor(kSearchRow, 15, false);
  screen.Write(request.by == SearchBy::kAccount ? "Account  #  [  ]" : "Search for  [                              ]");
  screen.PlaceCursor(kStartRow, 15);
  screen.Write("Start Month [   ]");
  screen.PlaceCursor(kEndRow, 15);
  screen.Write("End   Month [   ]");
  if (printedForm) {
    screen.PlaceCursor(9, 15);
    screen.Write("Print Report");
  }

  // The buffers outlive the steps, so a field returned to with Up starts from what it last held.
  std::string searchBuffer(request.by == SearchBy::kAccount ? 2 : kPaidToWidth, ' ');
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
  // Both indexes are non-zero here, as the month walk requires. A start after the end is accepted:
  // 11 and 2 search months 11, 12, 1 and 2.
  request.startIndex = MonthIndex(program.state, startBuffer);
  request.endIndex = MonthIndex(program.state, endBuffer);
  return true;
}

// The entry handed to found belongs to a scratch state that the next month's read reuses, so found
// must copy what it keeps.
void ForEachMatch(const LedgerState& state, const std::filesystem::path& dir, const SearchRequest& request,
                  const std::function<void(const std::string& month, const EntryRecord& entry)>& found) {
  ForEachEntryOfYear(
      state, dir, request.entries,
      [&](const std::string& month, const EntryRecord& entry) {
        if (EntryMatches(request, entry)) found(month, entry);
      },
      request.startIndex, request.endIndex);
}

}  // namespace tallimon
