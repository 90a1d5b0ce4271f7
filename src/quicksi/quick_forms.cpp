// The day/account/amount forms of the Quick S/I menu. They edit private
// copies, so an abandoned form leaves the caller's texts as they were.
#include "quicksi/quick_forms.h"

#include "console/field_editors.h"

namespace tallimon {

namespace {

// Quick amounts are booked below a million; negatives have no lower bound.
constexpr double kAmountLimit = 1000000.0;

enum class Field { Day, Account, Amount };

bool DayInRange(int day) { return day >= 1 && day <= kDays; }
bool AccountInRange(int account) { return account >= 1 && account <= kSIAccounts; }

// The day and account fields, then the amount when amountText is given.
// With an amount an untouched day abandons the form; without one the day
// must be given and an untouched day is refused like any day out of range.
void RunQuickForm(TextScreen& screen, int row, int col, std::string& dayText, std::string& accountText,
                  std::string* amountText, int& status) {
  std::string day = dayText;
  std::string account = accountText;
  std::string amount = amountText ? *amountText : std::string();
  Field field = Field::Day;
  for (;;) {
    FieldEdit edit;
    if (field == Field::Day) {
      const int value = EditNumber(screen, row, col, 2, day, edit);
      if (edit.exitKey == ExitKey::Esc || (amountText && value == 0 && !edit.changed)) {
        status = -1;
        return;
      }
      // The day is the first field: there is nothing above it to go back to.
      if (!DayInRange(value) || edit.exitKey == ExitKey::Up) {
        screen.Beep();
        continue;
      }
      field = Field::Account;
    } else if (field == Field::Account) {
      const int value = EditNumber(screen, row + 1, col, 2, account, edit);
      if (edit.exitKey == ExitKey::Up) {
        field = Field::Day;
        continue;
      }
      if (edit.exitKey == ExitKey::Esc) {
        status = -1;
        return;
      }
      if (!AccountInRange(value)) {
        screen.Beep();
        continue;
      }
      if (!amountText) break;
      field = Field::Amount;
    } else {
      const double value = EditAmount(screen, row + 2, col, 9, amount, edit);
      if (edit.exitKey == ExitKey::Esc) {
        status = -1;
        return;
      }
      if (value >= kAmountLimit) {
        screen.Beep();
        continue;
      }
      if (edit.exitKey == ExitKey::Up) {
        field = Field::Account;
        continue;
      }
      *amountText = amount;
      break;
    }
  }
  dayText = day;
  accountText = account;
}

}  // namespace

void ShowQuickFormLabels(Program& program, int row, int col) {
  TextScreen& screen = program.screen;
  screen.PlaceCursor(row, col);
  screen.WriteLine("Date    [  ]");
  screen.PlaceCursor(row + 1, col);
  screen.WriteLine("Acct #  [  ]");
  screen.PlaceCursor(row + 2, col);
  screen.WriteLine("Amount  [         ]");
}

void QuickEntryForm(Program& program, int row, int col, std::string& dayText, std::string& accountText,
                    std::string& amountText, int& status) {
  RunQuickForm(program.screen, row, col, dayText, accountText, &amountText, status);
}

void QuickTargetForm(Program& program, int row, int col, std::string& dayText, std::string& accountText,
                     int& status) {
  RunQuickForm(program.screen, row, col, dayText, accountText, nullptr, status);
}

}  // namespace tallimon
