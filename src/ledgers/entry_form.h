// The six-line entry form on rows 19..24 shared by both ledgers, and the
// conversions between a record and the form's six texts.
#pragma once

#include <string>

#include "console/text_screen.h"
#include "books/ledger_state.h"

namespace tallimon {

// The form's six texts, each held at its field width (2, 30, 30, 6, 2, 9).
struct EntryTexts {
  std::string day = std::string(2, ' ');
  std::string paidTo = std::string(kPaidToWidth, ' ');
  std::string comment = std::string(kCommentWidth, ' ');
  std::string check = std::string(kCheckWidth, ' ');
  std::string account = std::string(2, ' ');
  std::string amount = std::string(9, ' ');
  bool operator==(const EntryTexts&) const = default;
};

// Blanks the message area (rows 20..23, columns 10..19) and prints the six
// labels at column 25 in the current colours, without scrolling the screen.
void ShowEntryFormLabels(TextScreen& screen);

// Edits the six fields in turn. Accepted: the texts hold the edited values
// and status is untouched. Abandoned (Esc, or an untouched empty day): status
// is -1 and the texts are as they were.
void EntryForm(TextScreen& screen, EntryTexts& texts, int highestAccount, int& status);

EntryTexts RecordToTexts(const EntryRecord& record);
EntryRecord TextsToRecord(const EntryTexts& texts);

// Plain decimal with exactly two decimals: 0 -> ".00", -3 -> "-3.00".
std::string AmountToText(double x);

}  // namespace tallimon
