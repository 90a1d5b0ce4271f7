// The search form's start month: Up from the search field skips it, so the
// end month's Enter must not search from a month that was never typed.
#include <gtest/gtest.h>

#include <filesystem>

#include "reports/selected_books.h"
#include "reports/selected_entries.h"

namespace tallimon::testing {
namespace {

TEST(SearchFormStartMonth, ABlankStartMonthBeepsAndIsAskedForAgain) {
  const std::string enter = keys::kEnter;
  const std::string up = keys::kUp;
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int beeps;
    bool searched;
  };
  // Up from the account wraps to the end month, leaving the start month blank. Finishing the end
  // month then beeps and moves to the start month. After "jan" and Enter, the second Enter accepts
  // the "may" still in its field, and the blank closes the results. In the last case the Enter
  // pressed in the empty start month earns the second beep.
  const Case cases[] = {
      {"Enter on the end month after Up from the account", {"4", up, "m", "a", "y", enter, "j", "a", "n", enter, enter, " "},
       1, true},
      {"Down on the end month after Up from the account",
       {"4", up, "m", "a", "y", keys::kDown, "j", "a", "n", enter, enter, " "}, 1, true},
      {"Esc in the start month it was sent back to", {"4", up, "m", "a", "y", enter, keys::kEsc}, 1, false},
      {"a blank start month typed over is still refused", {"4", up, "m", "a", "y", enter, enter, keys::kEsc}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    WriteSearchBooks(t);
    WriteMonth(t, "JAN", {Entry(2, "Staples", "January", "", 4, 10.00)});
    WriteMonth(t, "MAY", {Entry(9, "Staples", "May", "", 4, 5.25)});
    // DEC lies outside the range searched, so the working month adds no match.
    SetWorkingMonth(t, "DEC", {});
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    ShowSelectedEntries(t.program, 1, 2);
    EXPECT_EQ(t.terminal.beeps, c.beeps);
    // The search saves the books first, which creates this file; a form that was left early must
    // not have saved anything.
    EXPECT_EQ(std::filesystem::exists(t.dir.Path() / "SUMMARY.TMD"), c.searched);
    EXPECT_TRUE(t.terminal.Empty());
    if (c.searched) {
      // JAN to MAY: both entries, in month order.
      EXPECT_EQ(Cut(t.screen.RowText(23), 8, 20), "No. of Matches     2");
      EXPECT_EQ(Cut(t.screen.RowText(23), 51, 20), "Total          15.25");
      EXPECT_EQ(Cut(t.screen.RowText(2), 7, 3), "JAN");
      // A match fills two screen rows, so the second one starts on row 4.
      EXPECT_EQ(Cut(t.screen.RowText(4), 7, 3), "MAY");
    }
  }
}

TEST(SearchFormStartMonth, TheRefusedStartMonthIsTheFieldBeingTyped) {
  TestProgram t;
  WriteSearchBooks(t);
  SetWorkingMonth(t, "JAN", {});
  t.terminal.Keys({"4", keys::kUp, "m", "a", "y", keys::kEnter});
  // The script runs out in the field the form went back to, so the cursor shows which one it is.
  EXPECT_THROW(PrintSelectedEntries(t.program, 1, 2, "P/E"), ScriptExhausted);
  EXPECT_EQ(t.terminal.beeps, 1);
  EXPECT_EQ(t.screen.Cursor().row, 7);
  // "Start Month [" is 13 characters from column 15, which makes column 28 the first place to
  // type.
  EXPECT_EQ(t.screen.Cursor().col, 28);
  EXPECT_EQ(Cut(t.screen.RowText(8), 15, 17), "End   Month [may]");
  EXPECT_TRUE(t.printer.lines.empty());
}

}  // namespace
}  // namespace tallimon::testing
