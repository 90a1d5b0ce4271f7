// The day/account/amount forms on their own: what each field refuses, where
// Up leads, and that an abandoned form leaves the caller's texts alone.
#include "quicksi/quick_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quick_books.h"

namespace tallimon::testing {
namespace {

using keys::kDelete;
using keys::kDown;
using keys::kEnter;
using keys::kEsc;
using keys::kUp;

// Queues a script: named keys as they are, any other text typed.
void Script(ScriptedTerminal& terminal, const std::vector<std::string>& steps) {
  // Steps are queued in order. A named key has to go in whole, because typing it would split it
  // into characters, so Enter and Esc are matched by name beside the extended keys.
  for (const auto& step : steps) {
    if (keys::IsExtended(step) || step == kEnter || step == kEsc)
      terminal.Keys({step});
    else
      terminal.Type(step);
  }
}

// With the labels at column 25, each opening bracket stands in column 33 and the field begins in
// column 34. The amount field is nine wide, columns 34 to 42, which puts its closing bracket in
// column 43.
TEST(QuickForms, LabelsFrameTheFields) {
  QuickBooks books;
  ShowQuickFormLabels(books.program, 19, 25);
  const Page& page = books.Shown();
  EXPECT_EQ(TextAt(page, 19, 25, 12), "Date    [  ]");
  EXPECT_EQ(TextAt(page, 20, 25, 12), "Acct #  [  ]");
  EXPECT_EQ(TextAt(page, 21, 25, 19), "Amount  [         ]");
  EXPECT_EQ(TextAt(page, 19, 33, 1), "[");
  EXPECT_EQ(TextAt(page, 21, 43, 1), "]");
}

TEST(QuickForms, EntryForm) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int status;
    const char* day;
    const char* account;
    const char* amount;
    int beeps;
  };
  // A refused text stays in its field and the next typing goes over it from the start. Day "32"
  // beeps, then "1" makes it "12"; account "16" beeps, then "0" makes it "06". For "1000000",
  // Delete takes off the leading 1 and the remaining zeros are accepted as an amount. The last two
  // rows fill all nine places of the amount field.
  const Case cases[] = {
      {"accepted", {"5", kEnter, "3", kEnter, "12.50", kEnter}, 0, "5 ", "3 ", "12.50    ", 0},
      {"Down goes on and accepts", {"5", kDown, "3", kDown, "2", kDown}, 0, "5 ", "3 ", "2        ", 0},
      {"Enter on the untouched day abandons", {kEnter}, -1, "  ", "  ", "         ", 0},
      {"Up on the untouched day abandons", {kUp}, -1, "  ", "  ", "         ", 0},
      {"Esc in the amount abandons, texts kept",
       {"5", kEnter, "3", kEnter, "9", kEsc}, -1, "  ", "  ", "         ", 0},
      {"Esc in the account abandons", {"5", kEnter, kEsc}, -1, "  ", "  ", "         ", 0},
      {"typed day 0 beeps", {"0", kEnter, "5", kEnter, "3", kEnter, "1", kEnter}, 0, "5 ", "3 ", "1        ", 1},
      {"day 32 beeps", {"32", kEnter, "1", kEnter, "3", kEnter, "1", kEnter}, 0, "12", "3 ", "1        ", 1},
      {"Up on a given day beeps", {"5", kUp, kEnter, "3", kEnter, "1", kEnter}, 0, "5 ", "3 ", "1        ", 1},
      {"account 16 beeps", {"5", kEnter, "16", kEnter, "0", kEnter, "1", kEnter}, 0, "5 ", "06", "1        ", 1},
      {"empty account beeps", {"5", kEnter, kEnter, "2", kEnter, "1", kEnter}, 0, "5 ", "2 ", "1        ", 1},
      {"Up in the account goes back to the day",
       {"5", kEnter, kUp, "7", kEnter, "3", kEnter, "1", kEnter}, 0, "7 ", "3 ", "1        ", 0},
      {"Up in the amount goes back to the account",
       {"5", kEnter, "3", kEnter, "1", kUp, "4", kEnter, kEnter}, 0, "5 ", "4 ", "1        ", 0},
      {"a million beeps", {"5", kEnter, "3", kEnter, "1000000", kEnter, kDelete, kEnter}, 0, "5 ", "3 ",
       "000000   ", 1},
      {"just below a million", {"5", kEnter, "3", kEnter, "999999.99", kEnter}, 0, "5 ", "3 ", "999999.99", 0},
      {"any negative", {"5", kEnter, "3", kEnter, "-99999999", kEnter}, 0, "5 ", "3 ", "-99999999", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickBooks books;
    Script(books.terminal, c.keys);
    // The texts start blank at the exact width of their fields. An abandoned form must hand them
    // back blank even when the day and account were already typed and accepted inside it.
    std::string day(2, ' ');
    std::string account(2, ' ');
    std::string amount(9, ' ');
    int status = 0;
    ShowQuickFormLabels(books.program, 19, 25);
    // Column 34 is one to the right of the brackets drawn by the labels at column 25, so the two
    // calls have to be placed together.
    QuickEntryForm(books.program, 19, 34, day, account, amount, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(account, c.account);
    EXPECT_EQ(amount, c.amount);
    EXPECT_EQ(books.terminal.beeps, c.beeps);
    // A form that accepts or abandons too early leaves keys in the queue, which the status and
    // texts alone might not reveal.
    EXPECT_TRUE(books.terminal.Empty());
  }
}

// The target form has no amount and is stricter on the day: Enter on an untouched day and Up on a
// given day both beep and stay, where the entry form would abandon on the first. Esc still
// abandons with -1 and leaves both texts blank.
TEST(QuickForms, TargetForm) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int status;
    const char* day;
    const char* account;
    int beeps;
  };
  const Case cases[] = {
      {"accepted", {"6", kEnter, "4", kEnter}, 0, "6 ", "4 ", 0},
      {"untouched day beeps instead of abandoning", {kEnter, "6", kEnter, "4", kDown}, 0, "6 ", "4 ", 1},
      {"Esc abandons", {"6", kEnter, kEsc}, -1, "  ", "  ", 0},
      {"Up on the day beeps", {"6", kUp, kEnter, "4", kEnter}, 0, "6 ", "4 ", 1},
      {"account 16 beeps", {"6", kEnter, "16", kEnter, "0", kEnter}, 0, "6 ", "06", 1},
      {"Up in the account goes back", {"6", kEnter, kUp, "7", kEnter, "4", kEnter}, 0, "7 ", "4 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuickBooks books;
    Script(books.terminal, c.keys);
    std::string day(2, ' ');
    std::string account(2, ' ');
    int status = 0;
    // No labels are drawn here, so the form has to work without them. Column 59 is where the day
    // field falls when the Move dialog puts its "To :" label at column 45.
    QuickTargetForm(books.program, 19, 59, day, account, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(day, c.day);
    EXPECT_EQ(account, c.account);
    EXPECT_EQ(books.terminal.beeps, c.beeps);
    EXPECT_TRUE(books.terminal.Empty());
  }
}

}  // namespace
}  // namespace tallimon::testing
