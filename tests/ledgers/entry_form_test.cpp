// The entry form: labels, field order, the day/account/amount checks, Up
// and Esc in every field, the all-or-nothing hand-back, and the
// record <-> text conversions.
#include "ledgers/entry_form.h"

#include <gtest/gtest.h>

#include "ledger_fixture.h"

namespace tallimon::testing {
namespace {

using keys::kDown;
using keys::kEnter;
using keys::kEsc;
using keys::kUp;

// What one run of the form leaves behind: the texts handed back, the status (0 accepted, -1
// abandoned) and the number of beeps.
struct FormRun {
  EntryTexts texts;
  int status = 0;
  int beeps = 0;
};

// Runs the form over the given texts with the keys queued; the script must
// hold every key the form reads.
FormRun RunForm(const EntryTexts& start, const std::vector<std::string>& keyList, int highest = 60) {
  TestProgram t;
  for (const auto& key : keyList) t.terminal.queue.push_back(key);
  FormRun run;
  run.texts = start;
  ShowEntryFormLabels(t.screen);
  EntryForm(t.screen, run.texts, highest, run.status);
  // Keys left in the queue mean the form ended sooner than the script expected, which the status
  // alone might not show.
  EXPECT_TRUE(t.terminal.Empty()) << "keys left over";
  run.beeps = t.terminal.beeps;
  return run;
}

// Typed text as one key a character.
std::vector<std::string> K(std::initializer_list<std::string> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) {
    if (part.size() > 1 && part[0] != '\0') {
      for (char c : part) out.emplace_back(1, c);
    } else {
      out.push_back(part);
    }
  }
  return out;
}

// An entry with every field filled and valid, so that Enter alone steps through the whole form. It
// also serves as the unchanged original when an edit is abandoned.
EntryTexts Filled() {
  return RecordToTexts([] {
    EntryRecord r;
    r.Day = 5;
    r.PaidTo = PadTo("Acme Supply", kPaidToWidth);
    r.Comment = PadTo("paper", kCommentWidth);
    r.Check = PadTo("1001", kCheckWidth);
    r.Account = 12;
    r.Amount = 45.5;
    return r;
  }());
}

TEST(EntryFormLabels, SixLabelsAtColumn25AndAClearedMessageArea) {
  TestProgram t;
  // The rows are filled with x first, so that cells the labels clear can be told from cells they
  // leave alone.
  for (int row = 19; row <= 24; ++row) {
    t.screen.PlaceCursor(row, 1);
    t.screen.Write(std::string(80, 'x'));
  }
  ShowEntryFormLabels(t.screen);
  t.screen.Refresh();
  const char* labels[] = {"Date       [  ]", "Paid to    [                              ]", "Comment    [                              ]",
                          "Cash/Check [      ]", "Account #  [  ]", "Amount     [         ]"};
  // Positions in the row text count from 0, so column 25 is index 24. Each row is blank from the
  // end of its label through column 72 and keeps its x from column 73 on. Columns 10 to 19 are
  // cleared only in rows 20 to 23, and columns 1 to 9 are untouched.
  for (int row = 19; row <= 24; ++row) {
    const std::string text = t.screen.RowText(row);
    const std::string label = labels[row - 19];
    EXPECT_EQ(text.substr(24, label.size()), label) << row;
    EXPECT_EQ(text.substr(24 + label.size(), 48 - label.size()), std::string(48 - label.size(), ' ')) << row;
    EXPECT_EQ(text[35], '[') << row;
    EXPECT_EQ(text.substr(72), std::string(8, 'x')) << row;
    EXPECT_EQ(text.substr(0, 9), std::string(9, 'x')) << row;
    const bool messageArea = row >= 20 && row <= 23;
    EXPECT_EQ(text.substr(9, 10), messageArea ? std::string(10, ' ') : std::string(10, 'x')) << row;
  }
  // The amount label does not move to a new line.
  EXPECT_EQ(t.screen.Cursor().row, 24);
  // Column 73 is just past the 48 columns that the label and its blanks fill from column 25.
  EXPECT_EQ(t.screen.Cursor().col, 73);
}

TEST(EntryForm, NewEntryTakesAllSixFields) {
  // Day, account and amount are each at their upper limit, and none may beep. Down after the
  // comment moves on just as Enter does.
  FormRun run = RunForm(EntryTexts{}, K({"31", kEnter, "Acme", kEnter, "note", kDown, "101", kEnter, "60", kEnter,
                                          "999999.99", kEnter}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.beeps, 0);
  const EntryRecord record = TextsToRecord(run.texts);
  EXPECT_EQ(record.Day, 31);
  EXPECT_EQ(record.PaidTo, PadTo("Acme", kPaidToWidth));
  EXPECT_EQ(record.Comment, PadTo("note", kCommentWidth));
  EXPECT_EQ(record.Check, PadTo("101", kCheckWidth));
  EXPECT_EQ(record.Account, 60);
  EXPECT_EQ(record.Amount, 999999.99);
}

TEST(EntryForm, AbandonedWhenTheDayIsLeftUntouchedAndEmpty) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
  };
  // In the last case the day is typed, left and then emptied again. The cursor comes back to the
  // first character, so one Delete removes the 5.
  const Case cases[] = {
      {"Enter at once", {kEnter}},
      {"Down at once", {kDown}},
      {"Up at once", {kUp}},
      {"back from paid-to, still empty", {"5", kEnter, kUp, keys::kDelete, kEnter}},
  };
  for (const auto& c : cases) {
    FormRun run = RunForm(EntryTexts{}, c.keys);
    EXPECT_EQ(run.status, -1) << c.name;
    // Nothing of the abandoned input may reach the caller, not even the 5 that had passed its
    // check before the field was emptied.
    EXPECT_EQ(run.texts, EntryTexts{}) << c.name;
    EXPECT_EQ(run.beeps, 0) << c.name;
  }
  // Editing an entry of day 5: Backspace over the 5 and Enter also abandons.
  FormRun run = RunForm(Filled(), {keys::kRight, keys::kBackspace, kEnter});
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.texts, Filled());
}

// Each case ends by accepting the form; the checks show in the beeps and in
// the values that were kept.
TEST(EntryForm, RefusedValuesBeepAndTheSameFieldIsEditedAgain) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    // The highest account number the form accepts; 16 is refused in the case where this is 15.
    int highest;
    int beeps;
    int day;
    int account;
    double amount;
  };
  // A refused value is followed by a good one in the same field, so one beep is expected and the
  // good value must be kept. Up in the day field beeps once a day has been typed, where in an
  // empty one it abandons the form. The account must be filled in, but an empty amount is accepted
  // as 0 and a negative amount is allowed.
  const Case cases[] = {
      {"day 0", K({"0", kEnter, "7", kEnter, kEnter, kEnter, kEnter, "1", kEnter, "1", kEnter}), 60, 1, 7, 1, 1},
      {"day 32", K({"32", kEnter, "31", kEnter, kEnter, kEnter, kEnter, "1", kEnter, "1", kEnter}), 60, 1, 31, 1, 1},
      {"Up in day", K({"4", kUp, kEnter, kEnter, kEnter, kEnter, "1", kEnter, "1", kEnter}), 60, 1, 4, 1, 1},
      {"account 61", K({"4", kEnter, kEnter, kEnter, kEnter, "61", kEnter, "60", kEnter, "1", kEnter}), 60, 1, 4, 60, 1},
      {"account 0", K({"4", kEnter, kEnter, kEnter, kEnter, "0", kEnter, "9", kEnter, "1", kEnter}), 60, 1, 4, 9, 1},
      {"empty account", K({"4", kEnter, kEnter, kEnter, kEnter, kEnter, "9", kEnter, "1", kEnter}), 60, 1, 4, 9, 1},
      {"S/I account 16", K({"4", kEnter, kEnter, kEnter, kEnter, "16", kEnter, "15", kEnter, "1", kEnter}), 15, 1, 4, 15, 1},
      {"amount 1000000", K({"4", kEnter, kEnter, kEnter, kEnter, "2", kEnter, "1000000", kEnter, "999999.99", kEnter}),
       60, 1, 4, 2, 999999.99},
      {"amount -50", K({"4", kEnter, kEnter, kEnter, kEnter, "2", kEnter, "-50", kEnter}), 60, 0, 4, 2, -50},
      {"amount 0", K({"4", kEnter, kEnter, kEnter, kEnter, "2", kEnter, kEnter}), 60, 0, 4, 2, 0},
  };
  for (const auto& c : cases) {
    FormRun run = RunForm(EntryTexts{}, c.keys, c.highest);
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.beeps, c.beeps) << c.name;
    const EntryRecord record = TextsToRecord(run.texts);
    EXPECT_EQ(record.Day, c.day) << c.name;
    EXPECT_EQ(record.Account, c.account) << c.name;
    EXPECT_EQ(record.Amount, c.amount) << c.name;
  }
}

TEST(EntryForm, UpWalksBackThroughTheFields) {
  // From the amount back to paid-to; a wrong account is left with Up
  // without a beep; then on again to accept.
  FormRun run = RunForm(EntryTexts{}, K({"8", kEnter, "Old", kEnter, "c", kEnter, "77", kEnter, "99", kUp, kUp, kUp,
                                          "N", kEnter, kEnter, kEnter, keys::kDelete, keys::kDelete, "3", kEnter,
                                          "5", kUp, kEnter, kEnter}));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.beeps, 0);
  const EntryRecord record = TextsToRecord(run.texts);
  // Paid-to is entered again at its first character and typing replaces what is there, so N over
  // "Old" gives "Nld".
  EXPECT_EQ(record.PaidTo, PadTo("Nld", kPaidToWidth));
  EXPECT_EQ(record.Comment, PadTo("c", kCommentWidth));
  EXPECT_EQ(record.Check, PadTo("77", kCheckWidth));
  EXPECT_EQ(record.Account, 3);
  // The 5 was typed before going Up to the account, so it also shows that a field left backwards
  // keeps its text.
  EXPECT_EQ(record.Amount, 5);
}

TEST(EntryForm, EscInAnyFieldLeavesTheTextsAsTheyWere) {
  // Enter steps over the filled fields; the last field visited gets a typed
  // character before Esc.
  for (int field = 0; field < 6; ++field) {
    std::vector<std::string> keyList;
    for (int i = 0; i < field; ++i) keyList.push_back(kEnter);
    keyList.push_back("9");
    keyList.push_back(kEsc);
    FormRun run = RunForm(Filled(), keyList);
    EXPECT_EQ(run.status, -1) << "field " << field;
    EXPECT_EQ(run.texts, Filled()) << "field " << field;
  }
  // Also after changes made in fields already left.
  FormRun run = RunForm(Filled(), K({"7", kEnter, "Zed", kEnter, kEnter, kEnter, kEnter, kEsc}));
  EXPECT_EQ(run.status, -1);
  EXPECT_EQ(run.texts, Filled());
}

TEST(EntryForm, AcceptedEditOfAFilledEntryKeepsUntouchedFields) {
  FormRun run = RunForm(Filled(), K({kEnter, kEnter, kEnter, kEnter, kEnter, "7", kEnter}));
  EXPECT_EQ(run.status, 0);
  EntryTexts expected = Filled();
  // The 7 replaces only the 4 of "45.50", and the text keeps its full width of nine characters.
  expected.amount = "75.50    ";
  EXPECT_EQ(run.texts, expected);
}

// 0.125 is held exactly in binary, so ".13" shows that a half is rounded away from zero. The text
// has no padding here; the conversion of a whole record adds it.
TEST(AmountToText, TwoDecimalsNoLeadingZero) {
  const std::pair<double, const char*> cases[] = {
      {0, ".00"},          {0.05, ".05"},       {0.5, ".50"},      {12.5, "12.50"},
      {1234.567, "1234.57"}, {-3, "-3.00"},    {999999.99, "999999.99"}, {-0.25, "-.25"},
      {0.125, ".13"},      {100, "100.00"},
  };
  for (const auto& [x, text] : cases) EXPECT_EQ(AmountToText(x), text) << x;
}

TEST(RecordTexts, ConversionsBothWays) {
  EntryRecord record;
  record.Day = 15;
  record.Account = 7;
  record.Amount = 1234.5;
  record.PaidTo = PadTo("Payee", kPaidToWidth);
  record.Comment = PadTo("", kCommentWidth);
  record.Check = PadTo("12A", kCheckWidth);
  const EntryTexts texts = RecordToTexts(record);
  EXPECT_EQ(texts.day, "15");
  EXPECT_EQ(texts.account, "7 ");
  EXPECT_EQ(texts.amount, "1234.50  ");
  EXPECT_EQ(texts.check, "12A   ");
  EXPECT_EQ(RecordToTexts(Entry(5, "", 1, 0)).day, "5 ");
  // The round trip is exact because the amount has no more than two decimals and the texts are
  // already at their full widths.
  EXPECT_EQ(TextsToRecord(texts), record);

  // Blanks in number fields are ignored wherever they stand, even between the sign and the digits,
  // so "-  5.25  " reads as -5.25.
  EntryTexts typed;
  typed.day = " 9";
  typed.account = "1 ";
  typed.amount = "-  5.25  ";
  const EntryRecord read = TextsToRecord(typed);
  EXPECT_EQ(read.Day, 9);
  EXPECT_EQ(read.Account, 1);
  EXPECT_EQ(read.Amount, -5.25);
  // Nothing was put in paid-to, yet the record holds it at full width.
  EXPECT_EQ(read.PaidTo.size(), static_cast<std::size_t>(kPaidToWidth));
}

}  // namespace
}  // namespace tallimon::testing
