// The selected-entries search: its form, the save before it, the matching
// rule, the month range across the year's end, and both outputs.
#include "reports/selected_entries.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "reports/printed_books.h"
#include "reports/selected_books.h"
#include "books/errors.h"

namespace tallimon::testing {
namespace {

// Types a whole account search: number, start month, end month.
void TypeSearch(TestProgram& t, const std::string& what, const std::string& from, const std::string& to) {
  // The keys are queued before the form is called, and each Enter leaves one field for the next.
  // The Enter after the end month starts the search by itself, so callers add a key only for what
  // comes afterwards, such as the prompt on the finished screen.
  t.terminal.Type(what);
  t.terminal.Keys({keys::kEnter});
  t.terminal.Type(from);
  t.terminal.Keys({keys::kEnter});
  t.terminal.Type(to);
  t.terminal.Keys({keys::kEnter});
}

// The save that comes before the search is what creates the summary file, so a form left early, or
// one still refusing its input, leaves none behind.
bool Searched(TestProgram& t) { return std::filesystem::exists(t.dir.Path() / "SUMMARY.TMD"); }

// Account 5 matches four P/E entries in the range: 25.50 + 1,234.56 + 89.99 - 10.00 = 1,340.05.
// The other entries are there to be left out, by month, by account or by table.
TEST(SelectedEntriesPrinted, RangeFromNovToFebRunsOverTheYearsEnd) {
  TestProgram t;
  WriteSearchBooks(t);
  // On the right account but one month too early; with the March entry it shows that neither end
  // of the range is overrun.
  WriteMonth(t, "OCT", {Entry(30, "Staples", "October", "99", 5, 1.00)});
  // The second list goes to the detailed S/I table. Its 99.00 is also on account 5, so it would
  // show up in the total if the search read the wrong table.
  WriteMonth(t, "NOV",
             {Entry(3, "Office Depot", "Paper", "101", 5, 25.50), Entry(8, "Staples", "Chairs", "102", 7, 300.00),
              Entry(21, "Office Depot", "Binders", "", 5, 1234.56)},
             {Entry(4, "Walk-in", "Counter", "", 5, 99.00)});
  WriteMonth(t, "JAN", {Entry(2, "Office Depot", "Returned pens", "104", 5, -10.00)});
  WriteMonth(t, "FEB", {Entry(9, "Staples", "Desk", "105", 6, 150.00)});
  WriteMonth(t, "MAR", {Entry(1, "Staples", "March", "98", 5, 2.00)});
  // December is the working month: its entry is in memory only until the
  // search saves it.
  SetWorkingMonth(t, "DEC", {Entry(15, "Staples", "Toner", "103", 5, 89.99)});

  // Months typed in small letters must be found under the capital names the files carry.
  TypeSearch(t, "5", "nov", "feb");
  // Search kind 1 looks for an account and 2 for a name; table kind 1 is detailed S/I and 2 is
  // P/E.
  PrintSelectedEntries(t.program, 1, 2, "P/E");

  // The comment lines end in the blank of their 31-wide field.
  ExpectGolden(t.printer, "selected_nov_feb.txt");
  // The printed search returns without waiting for a key, unlike the screen search, which needs
  // one more.
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_FALSE(t.screen.EscTrapOn());
  EXPECT_EQ(Cut(t.screen.RowText(9), 15, 12), "Print Report");
  EXPECT_EQ(t.screen.CellAt(9, 15).fg, 15);
  EXPECT_EQ(t.screen.CellAt(9, 15).bg, 1);
}

TEST(SelectedEntriesPrinted, APageHoldsTwentyTwoMatchesUnderANineLineHeading) {
  TestProgram t;
  WriteSearchBooks(t);
  std::vector<EntryRecord> many;
  for (int i = 1; i <= 23; ++i) many.push_back(Entry(i, "Staples", "Item " + std::to_string(i), "", 12, 1.00));
  WriteMonth(t, "MAY", many);
  // An empty working month other than MAY keeps the save before the search from overwriting the 23
  // entries just written.
  SetWorkingMonth(t, "JAN", {});

  TypeSearch(t, "12", "may", "may");
  PrintSelectedEntries(t.program, 1, 2, "P/E");

  const auto& lines = t.printer.lines;
  // Page one is 9 heading lines, 22 matches of two lines and a form feed, 54 in all. Page two is
  // 9, one match of two lines and three closing lines, 14 more, making 68.
  ASSERT_EQ(lines.size(), 9u + 44 + 1 + 9 + 2 + 3);
  // Match n on the first page starts at index 9 + 2 * (n - 1), so match 22 is at 51 and the form
  // feed follows its second line at 53.
  EXPECT_EQ(lines[51].substr(0, 5), "  22.");
  EXPECT_EQ(lines[53], "\f");
  EXPECT_EQ(lines[57].substr(69), "Page  2 ");
  EXPECT_EQ(lines[63].substr(0, 5), "  23.");
  EXPECT_EQ(lines[66].substr(6, 20), "No. of Matches    23");
  EXPECT_EQ(lines[67], "\f");
}

TEST(SelectedEntriesPrinted, EscIsArmedWhileTheReportPrints) {
  TestProgram t;
  WriteSearchBooks(t);
  SetWorkingMonth(t, "JAN", {});
  TypeSearch(t, "3", "jan", "jan");
  // This Esc is queued behind the form's last Enter, so it is read by the armed trap during
  // printing and not by a field.
  t.terminal.Keys({keys::kEsc});
  EXPECT_THROW(PrintSelectedEntries(t.program, 1, 2, "P/E"), EscAbortSignal);
  EXPECT_TRUE(t.printer.lines.empty());
  // The trap has to be released on the way out of the exception too, or a later Esc would abort
  // whatever runs next.
  EXPECT_FALSE(t.screen.EscTrapOn());
}

// The typed name is compared over the full width, blanks included, and case counts. "ACM"
// therefore does not find "ACME": the fourth character is a blank against an E.
TEST(SelectedEntriesSearch, ANameMatchesTheThirtyCharacterTextExactly) {
  struct Case {
    std::string typed;
    int matches;
    std::string foundComment;  // the comment of the one match, if any
  };
  const Case cases[] = {
      {"ACME", 1, "upper"},
      {"Acme", 1, "mixed"},
      {" ACME", 1, "leading blank"},
      {"ACM", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TestProgram t;
    WriteSearchBooks(t);
    WriteMonth(t, "APR",
               {Entry(1, "ACME", "upper", "", 3, 10.00), Entry(2, "Acme", "mixed", "", 3, 20.00),
                Entry(3, " ACME", "leading blank", "", 3, 30.00), Entry(4, "ACME Tools", "longer", "", 3, 40.00)});
    SetWorkingMonth(t, "JAN", {});
    TypeSearch(t, c.typed, "apr", "APR");
    // Answers the prompt that ends the search; without it the call would run out of keys.
    t.terminal.Keys({" "});
    ShowSelectedEntries(t.program, 2, 2);

    EXPECT_EQ(Cut(t.screen.RowText(23), 8, 20), "No. of Matches  " + std::string(c.matches ? "   1" : "   0"));
    if (c.matches == 1) {
      // A match takes two rows, the second holding its comment. The blank number column on row 4
      // shows that no second match was drawn.
      EXPECT_EQ(Cut(t.screen.RowText(3), 15, 30), PadTo(c.foundComment, 30));
      EXPECT_EQ(Cut(t.screen.RowText(4), 1, 5), "     ");
    } else {
      EXPECT_EQ(Cut(t.screen.RowText(23), 51, 20), "Total           0.00");
    }
  }
}

TEST(SelectedEntriesSearch, DeletedEntriesOfTheWorkingMonthAreNotFound) {
  TestProgram t;
  WriteSearchBooks(t);
  // The file still holds the entry the user has since deleted in memory.
  WriteMonth(t, "JUN", {Entry(4, "Old Supplier", "deleted since", "", 9, 50.00)});
  EntryRecord deleted = Entry(4, "Old Supplier", "deleted since", "", 9, 50.00);
  // Only the day marks a deletion. Name, account and amount still fit the search, so nothing but
  // that mark can keep the entry out.
  deleted.Day = kDeletedDay;
  SetWorkingMonth(t, "JUN", {deleted, Entry(6, "New Supplier", "added since", "", 9, 75.00)});

  TypeSearch(t, "9", "jun", "jun");
  t.terminal.Keys({" "});
  ShowSelectedEntries(t.program, 1, 2);

  // The first match row belongs to the remaining entry, and the total is 75.00 rather than 125.00.
  EXPECT_EQ(Cut(t.screen.RowText(2), 15, 12), "New Supplier");
  EXPECT_EQ(Cut(t.screen.RowText(23), 8, 20), "No. of Matches     1");
  EXPECT_EQ(Cut(t.screen.RowText(23), 51, 20), "Total          75.00");
  // The books in memory are untouched; the file lost the deleted entry.
  EXPECT_EQ(t.state.PEEntries.Count, 2);
  // Saving drops deleted entries from the file but must not compact the table in memory, where the
  // entry keeps its slot and its mark.
  EXPECT_EQ(t.state.PEEntries(1).Day, kDeletedDay);
  LedgerState reread;
  ReadMonthFileNamed(reread, t.dir.Path(), "JUN");
  EXPECT_EQ(reread.PEEntries.Count, 1);
}

TEST(SelectedEntriesSearch, AMonthThatCannotBeReadAbandonsTheSearch) {
  TestProgram t;
  WriteSearchBooks(t);
  SetWorkingMonth(t, "JAN", {});
  // A link where the month file should be is refused: the search stops
  // there, naming it, rather than read through it.
  std::filesystem::remove(t.dir.Path() / "MAR.TMD");
  std::filesystem::create_symlink("MAR.TMD", t.dir.Path() / "MAR.TMD");
  // FEB can be read, so the search is already under way when it reaches MAR.
  TypeSearch(t, "1", "feb", "apr");
  EXPECT_THROW(ShowSelectedEntries(t.program, 1, 2), NotAFile);
  EXPECT_TRUE(t.terminal.Empty());
}

TEST(SelectedEntriesScreen, TheEleventhMatchWaitsForTheKeyAfterTheTenth) {
  std::vector<EntryRecord> pe;
  // Six P/E entries in each month on the same account number would add 12 matches if the wrong
  // table were searched.
  for (int i = 1; i <= 6; ++i) pe.push_back(Entry(i, "Payee " + std::to_string(i), "", "", 2, 1.00));
  std::vector<EntryRecord> aug;
  for (int i = 1; i <= 5; ++i) aug.push_back(Entry(i, "Client " + std::to_string(i), "", "", 2, 2.50));
  std::vector<EntryRecord> sep = aug;
  sep.push_back(Entry(6, "Client 6", "", "", 2, 2.50));

  // Two months of detailed S/I entries; the P/E entries on account 2 must
  // not count.
  auto books = [&](TestProgram& t) {
    WriteSearchBooks(t);
    WriteMonth(t, "AUG", pe, aug);
    WriteMonth(t, "SEP", pe, sep);
    SetWorkingMonth(t, "JAN", {});
    TypeSearch(t, "2", "aug", "sep");
  };

  {
    TestProgram t;
    books(t);
    // Running out of keys stops the program at its wait and leaves the screen as it stood, so the
    // expectations below see the full first page.
    EXPECT_THROW(ShowSelectedEntries(t.program, 1, 1), ScriptExhausted);
    EXPECT_EQ(Cut(t.screen.RowText(1), 1, 10), "####  date");
    EXPECT_EQ(t.screen.CellAt(1, 1).fg, 10);
    EXPECT_EQ(Cut(t.screen.RowText(2), 1, 19), "   1. AUG  1  Clien");
    EXPECT_EQ(t.screen.CellAt(2, 1).fg, 15);
    EXPECT_EQ(t.screen.CellAt(2, 7).fg, 7);
    // Match n starts on row 2n, so the tenth is on row 20. August supplies five matches, which
    // makes it the fifth of September.
    EXPECT_EQ(Cut(t.screen.RowText(20), 1, 19), "  10. SEP  5  Clien");
    EXPECT_EQ(Cut(t.screen.RowText(24), 15, 30), "Hit any key to continue search");
    // The totals row stays blank while matches are still to come.
    EXPECT_EQ(Cut(t.screen.RowText(23), 1, 80), std::string(80, ' '));
  }
  {
    TestProgram t;
    books(t);
    t.terminal.Keys({"x"});
    EXPECT_THROW(ShowSelectedEntries(t.program, 1, 1), ScriptExhausted);
    // The rows are cleared and filled again from row 2, while the numbering runs on. The total
    // covers both pages: 11 * 2.50 = 27.50.
    EXPECT_EQ(Cut(t.screen.RowText(2), 1, 19), "  11. SEP  6  Clien");
    EXPECT_EQ(t.screen.RowText(4), std::string(80, ' '));
    EXPECT_EQ(Cut(t.screen.RowText(23), 8, 20), "No. of Matches    11");
    EXPECT_EQ(Cut(t.screen.RowText(23), 51, 20), "Total          27.50");
    EXPECT_EQ(t.screen.CellAt(23, 8).fg, 1);
    EXPECT_EQ(t.screen.CellAt(23, 8).bg, 7);
    EXPECT_EQ(Cut(t.screen.RowText(24), 8, 40), "Search completed. Hit any key to return.");
  }
}

TEST(SelectedEntriesForm, RefusesWhatIsNoAccountOrMonthAndLeavesOnBlank) {
  struct Case {
    const char* name;
    int searchKind;
    int tableKind;
    std::vector<std::string> keys;
    // Each refused value beeps once and keeps the cursor in its field, which is why those cases
    // need an Esc to leave. Leaving on a blank or with Esc is silent.
    int beeps;
    bool searched;
  };
  const std::string enter = keys::kEnter;
  const std::string esc = keys::kEsc;
  // Cases that search end in a blank, the key for the closing prompt. In the last one, Up wraps
  // from the account to the end month, a second Up reaches the start month, and two Enters then
  // pass through both months and start the search.
  const Case cases[] = {
      {"highest P/E account", 1, 2, {"6", "0", enter, "m", "a", "y", enter, "m", "a", "y", enter, " "}, 0, true},
      {"61 for P/E", 1, 2, {"6", "1", enter, esc}, 1, false},
      {"highest S/I account", 1, 1, {"1", "5", enter, "m", "a", "y", enter, "m", "a", "y", enter, " "}, 0, true},
      {"16 for S/I", 1, 1, {"1", "6", enter, esc}, 1, false},
      {"typed 0", 1, 2, {"0", enter, esc}, 1, false},
      {"untouched blank account", 1, 2, {enter}, 0, false},
      {"untouched blank account left with Down", 1, 2, {keys::kDown}, 0, false},
      {"Esc in the account", 1, 2, {"4", esc}, 0, false},
      {"month of two letters", 1, 2, {"4", enter, "j", "a", enter, esc}, 1, false},
      {"three letters, no month", 1, 2, {"4", enter, "x", "y", "z", enter, esc}, 1, false},
      {"Esc in the end month", 1, 2, {"4", enter, "m", "a", "y", enter, esc}, 0, false},
      {"blank name", 2, 2, {enter}, 0, false},
      {"Up from the account goes to the end month", 1, 2,
       {"4", keys::kUp, "m", "a", "y", keys::kUp, "m", "a", "y", enter, enter, " "}, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    WriteSearchBooks(t);
    SetWorkingMonth(t, "JAN", {});
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    ShowSelectedEntries(t.program, c.searchKind, c.tableKind);
    EXPECT_EQ(t.terminal.beeps, c.beeps);
    EXPECT_EQ(Searched(t), c.searched);
    EXPECT_TRUE(t.terminal.Empty());
  }
}

TEST(SelectedEntriesForm, DrawsItsFieldsInTheCallersBox) {
  TestProgram t;
  WriteSearchBooks(t);
  SetWorkingMonth(t, "JAN", {});
  // A name search has a 30-cell field. The text starts in column 15 and its bracket is the 13th
  // character, so the cursor waits in column 28.
  EXPECT_THROW(PrintSelectedEntries(t.program, 2, 1, "Detailed S/I"), ScriptExhausted);
  EXPECT_EQ(Cut(t.screen.RowText(6), 15, 44), "Search for  [                              ]");
  EXPECT_EQ(Cut(t.screen.RowText(7), 15, 17), "Start Month [   ]");
  EXPECT_EQ(Cut(t.screen.RowText(8), 15, 17), "End   Month [   ]");
  EXPECT_EQ(Cut(t.screen.RowText(9), 15, 12), "Print Report");
  EXPECT_EQ(t.screen.Cursor().row, 6);
  EXPECT_EQ(t.screen.Cursor().col, 28);
}

}  // namespace
}  // namespace tallimon::testing
