// The entry form: field order, range checks, Up/Esc moves, and the
// record <-> text conversions.
#include "ledgers/entry_form.h"

#include <cmath>
#include <cstdio>

#include "console/field_editors.h"

namespace tallimon {

namespace {

// The labels start at column 25 and each has its opening bracket as the 12th character, so the
// bracket stands at 36 and the field right after it at 37. Shifting a label means changing this
// too.
constexpr int kFieldCol = 37;
// The first amount refused. 999999.99, the largest with cents below it, fills the nine columns of
// the amount field exactly.
constexpr double kAmountLimit = 1000000.0;

}  // namespace

void ShowEntryFormLabels(TextScreen& screen) {
  for (int row = 20; row <= 23; ++row) {
    screen.PlaceCursor(row, 10);
    screen.Write("          ");
  }
  // The blanks between the brackets must match the widths EntryForm edits: two for the date and
  // the account, nine for the amount.
  screen.PlaceCursor(19, 25);
  screen.WriteLine("Date       [  ]                                 ");
  screen.PlaceCursor(20, 25);
  screen.WriteLine("Paid to    [                              ]     ");
  screen.PlaceCursor(21, 25);
  screen.WriteLine("Comment    [                              ]     ");
  screen.PlaceCursor(22, 25);
  screen.WriteLine("Cash/Check [      ]                             ");
  screen.PlaceCursor(23, 25);
  screen.WriteLine("Account #  [  ]                                 ");
  screen.PlaceCursor(24, 25);
  screen.Write("Amount     [         ]                          ");
}

// Runs the fields in order until the amount is accepted or the user leaves. Leaving sets status to
// -1 and keeps texts as they were; acceptance doesn't touch status, so the caller must give it
// another value before the call.
void EntryForm(TextScreen& screen, EntryTexts& texts, int highestAccount, int& status) {
  // Private copies at their field widths; the caller's texts change only
  // when the whole form is accepted.
  EntryTexts work;
  work.day = PadTo(texts.day, 2);
  work.paidTo = PadTo(texts.paidTo, kPaidToWidth);
  work.comment = PadTo(texts.comment, kCommentWidth);
  work.check = PadTo(texts.check, kCheckWidth);
  work.account = PadTo(texts.account, 2);
  work.amount = PadTo(texts.amount, 9);
  enum class Field { Day, PaidTo, Comment, Check, Account, Amount };
  Field field = Field::Day;
  FieldEdit edit;
  for (;;) {
    switch (field) {
      case Field::Day: {
        int day = EditNumber(screen, 19, kFieldCol, 2, work.day, edit);
        // An untouched day that reads 0 leaves the form just as Esc does; a 0 the user typed falls
        // through to the beep below.
        if (edit.exitKey == ExitKey::Esc || (day == 0 && !edit.changed)) {
          status = -1;
          return;
        }
        // No field lies above the day, so Up beeps even on a valid day. The break leaves only the
        // switch, and the loop edits the same field again.
        if (day == 0 || day > kDays || edit.exitKey == ExitKey::Up) {
          screen.Beep();
          break;
        }
        field = Field::PaidTo;
        break;
      }
      case Field::PaidTo:
      case Field::Comment:
      case Field::Check: {
        const int row = field == Field::PaidTo ? 20 : field == Field::Comment ? 21 : 22;
        std::string& text = field == Field::PaidTo ? work.paidTo : field == Field::Comment ? work.comment : work.check;
        EditText(screen, row, kFieldCol, static_cast<int>(text.size()), text, edit);
        if (edit.exitKey == ExitKey::Esc) {
          status = -1;
          return;
        }
        // Steps by enum value, so Field must list its members in screen order: Up from PaidTo
        // gives Day, any other key from Check gives Account.
        field = static_cast<Field>(static_cast<int>(field) + (edit.exitKey == ExitKey::Up ? -1 : 1));
        break;
      }
      case Field::Account: {
        int account = EditNumber(screen, 23, kFieldCol, 2, work.account, edit);
        // Tested before the range check, so the user can go back up while the account is still 0
        // or too high.
        if (edit.exitKey == ExitKey::Up) {
          field = Field::Check;
          break;
        }
        if (edit.exitKey == ExitKey::Esc) {
          status = -1;
          return;
        }
        if (account == 0 || account > highestAccount) {
          screen.Beep();
          break;
        }
        field = Field::Amount;
        break;
      }
      case Field::Amount: {
        double amount = EditAmount(screen, 24, kFieldCol, 9, work.amount, edit);
        if (edit.exitKey == ExitKey::Esc) {
          status = -1;
          return;
        }
        // Here the limit comes before Up: an amount too large must be corrected, or the form left
        // with Esc.
        if (amount >= kAmountLimit) {
          screen.Beep();
          break;
        }
        if (edit.exitKey == ExitKey::Up) {
          field = Field::Account;
          break;
        }
        texts = work;
        return;
      }
    }
  }
}

EntryTexts RecordToTexts(const EntryRecord& record) {
  EntryTexts texts;
  texts.day = PadTo(std::to_string(record.Day), 2);
  texts.paidTo = PadTo(record.PaidTo, kPaidToWidth);
  texts.comment = PadTo(record.Comment, kCommentWidth);
  texts.check = PadTo(record.Check, kCheckWidth);
  texts.account = PadTo(std::to_string(record.Account), 2);
  texts.amount = PadTo(AmountToText(record.Amount), 9);
  return texts;
}

// Checks no ranges itself; the day and account must already fit 16 bits.
EntryRecord TextsToRecord(const EntryTexts& texts) {
  EntryRecord record;
  record.Day = static_cast<std::int16_t>(std::lround(NumericValue(texts.day)));
  record.PaidTo = PadTo(texts.paidTo, kPaidToWidth);
  record.Comment = PadTo(texts.comment, kCommentWidth);
  record.Check = PadTo(texts.check, kCheckWidth);
  record.Account = static_cast<std::int16_t>(std::lround(NumericValue(texts.account)));
  record.Amount = NumericValue(texts.amount);
  return record;
}

std::string AmountToText(double x) {
  const double cents = std::floor(std::fabs(x) * 100.0 + 0.5);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", cents);
  std::string digits = buffer;
  std::string text;
  // Below one unit no zero stands before the point: 0.05 gives .05, and 0 gives .00.
  if (digits.size() == 1) {
    text = ".0" + digits;
  } else if (digits.size() == 2) {
    text = "." + digits;
  } else {
    text = digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
  }
  return x < 0 ? "-" + text : text;
}

}  // namespace tallimon
