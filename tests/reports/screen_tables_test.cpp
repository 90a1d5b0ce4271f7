// The P/E month/YTD screen table: one page's layout and colours, paging
// over the three display pages, month stepping and its busy mark.
#include "reports/screen_tables.h"

#include <gtest/gtest.h>

#include "reports/selected_books.h"

namespace tallimon::testing {
namespace {

// Current = 10 x account in FEB (Prior = account), 2 x account in JAN,
// 3 x account in DEC (Prior 4 x account). Account 50 has a blank title.
void TableBooks(LedgerState& s) {
  // BuildMonthNames runs after StartMonth is set. With a year from JAN, month m keeps its Prior in
  // column 2m - 1 and its Current in column 2m: FEB uses 3 and 4, DEC 23 and 24.
  s.StartMonth = 1;
  BuildMonthNames(s);
  // JAN's Prior, column 1, is left unset and is expected to print as 0.00.
  for (int a = 1; a <= kPEAccounts; ++a) {
    s.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
    s.PETotals(a, 2) = 2.0 * a;
    s.PETotals(a, 3) = a;
    s.PETotals(a, 4) = 10.0 * a;
    s.PETotals(a, 23) = 4.0 * a;
    s.PETotals(a, 24) = 3.0 * a;
  }
  s.PETitles(50) = std::string(kTitleWidth, ' ');
  // WorkingMonth and MonthColumn have to agree; FEB is the second month, hence column 4.
  s.WorkingMonth = "FEB";
  s.MonthColumn = 4;
}

// The order is Prior then Current for accounts 1-48, then the same for 49-60. Prior equals the
// account number, so 1 to 48 add up to 48 x 49 / 2 = 1176 and 49 to 60 to 1830 - 1176 = 654; the
// Current sums are ten times those.
MonthYtdSums FebSums() { return {1176, 11760, 654, 6540}; }

TEST(MonthYtdPage, ListsTwentyAccountsAndTheTotalsOfAllSixty) {
  TestProgram t;
  TableBooks(t.state);
  // The page starts at account 41, so account a stands on row a - 39: 41 on row 2, 50 on row 11
  // and 60 on row 21.
  DrawMonthYtdPage(t.program, 41, 4, FebSums(), false);

  EXPECT_EQ(t.screen.RowText(1),
            PadTo("##   Account             Current          Prior   Year-to-Date   Month FEB ", 80));
  EXPECT_EQ(t.screen.CellAt(1, 1).fg, 10);
  EXPECT_EQ(t.screen.CellAt(1, 71).fg, 0);
  EXPECT_EQ(t.screen.CellAt(1, 71).bg, 7);
  // Column 70 is the last letter of "Month" and keeps the heading colour. The reversed patch
  // starts at column 71, with the blank before FEB.
  EXPECT_EQ(t.screen.CellAt(1, 70).fg, 10);
  // Year-to-Date is Current plus Prior: 410 + 41 = 451.
  EXPECT_EQ(t.screen.RowText(2), PadTo("41.  Expense 41           410.00          41.00         451.00", 80));
  EXPECT_EQ(t.screen.RowText(11), PadTo("50.                       500.00          50.00         550.00", 80));
  EXPECT_EQ(Cut(t.screen.RowText(21), 1, 15), "60.  Expense 60");
  // Accounts below 49 in 15, the rest in 12; the figures in 7.
  EXPECT_EQ(t.screen.CellAt(9, 1).fg, 15);
  // Row 10 is account 49, the first of the second group. The colour change falls inside this page
  // and follows the account number, not the row.
  EXPECT_EQ(t.screen.CellAt(10, 1).fg, 12);
  EXPECT_EQ(t.screen.CellAt(10, 30).fg, 7);
  EXPECT_EQ(t.screen.RowText(22), PadTo("     Total  1-48        11760.00        1176.00       12936.00", 80));
  EXPECT_EQ(t.screen.RowText(23), PadTo("     Total 49-60         6540.00         654.00        7194.00", 80));
  // The last line adds the two groups: 11760 + 6540 = 18300 and 1176 + 654 = 1830, together 20130.
  EXPECT_EQ(t.screen.RowText(24), PadTo("     Total  1-60        18300.00        1830.00       20130.00", 80));
  EXPECT_EQ(t.screen.CellAt(24, 6).fg, 1);
  EXPECT_EQ(t.screen.CellAt(24, 6).bg, 7);
  // Drawing has to hand back plain 7 on 0, or later text would take on the colours of the totals.
  EXPECT_EQ(t.screen.Foreground(), 7);
  EXPECT_EQ(t.screen.Background(), 0);
}

TEST(MonthYtdPage, TheBusyMarkAndTooWideFigures) {
  TestProgram t;
  TableBooks(t.state);
  // With two decimals both figures are 12 characters long, since the minus sign uses up a place
  // just as a digit does. A figure too wide for its field is printed whole behind a "%" and not
  // cut short.
  t.state.PETotals(3, 4) = 123456789.0;  // nine integer digits
  t.state.PETotals(4, 4) = -12345678.0;  // a minus and eight digits
  // The group totals are passed in ready-made, so the changed cells do not affect them.
  DrawMonthYtdPage(t.program, 1, 4, FebSums(), true);

  EXPECT_EQ(Cut(t.screen.RowText(2), 71, 5), "Wait ");
  EXPECT_EQ(t.screen.CellAt(2, 71).fg, 23);
  EXPECT_EQ(t.screen.CellAt(2, 71).bg, 4);
  // The busy mark shares row 2 with the first account and must leave that account's text alone.
  EXPECT_EQ(Cut(t.screen.RowText(2), 1, 15), " 1.  Expense 1 ");
  EXPECT_NE(t.screen.RowText(4).find("%123456789.00"), std::string::npos);
  EXPECT_NE(t.screen.RowText(5).find("%-12345678.00"), std::string::npos);
}

TEST(MonthYtdTable, PagesOverTheThreeDisplayPages) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int visiblePage;
    std::string firstRow;
  };
  // Pages are numbered 0 to 2 and wrap both ways: Up from 0 gives 2, and a third Down gives 0
  // again. PgDn, PgDn, PgUp runs 0, 1, 2, 1. The capitals P, Q and H have character codes 80, 81
  // and 72, which are also the PC scan codes of Down, PgDn and Up; lower-case letters have other
  // codes.
  const Case cases[] = {
      {"opens on accounts 1-20", {}, 0, " 1."},
      {"Down", {keys::kDown}, 1, "21."},
      {"Down three times comes round", {keys::kDown, keys::kDown, keys::kDown}, 0, " 1."},
      {"Up on the first page", {keys::kUp}, 2, "41."},
      {"Up twice", {keys::kUp, keys::kUp}, 1, "21."},
      {"PgDn, PgDn, PgUp", {keys::kPgDn, keys::kPgDn, keys::kPgUp}, 1, "21."},
      {"capital P acts as Down", {"P"}, 1, "21."},
      {"capital Q acts as PgDn, H as Up", {"Q", "Q", "H"}, 1, "21."},
      {"lower-case p is ignored", {"p", "x", keys::kHome}, 0, " 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    TableBooks(t.state);
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    // The table waits for keys until it is left, so the empty script stops it on the page the keys
    // led to.
    EXPECT_THROW(ShowMonthYtdTable(t.program, 4), ScriptExhausted);
    EXPECT_EQ(t.screen.VisiblePage(), c.visiblePage);
    // The page written to must be the page shown once the table is waiting again.
    EXPECT_EQ(t.screen.ActivePage(), c.visiblePage);
    EXPECT_EQ(Cut(t.screen.RowText(2), 1, 3), c.firstRow);
    EXPECT_EQ(Cut(t.screen.RowText(1), 71, 5), " FEB ");
  }
}

TEST(MonthYtdTable, StepsMonthsAndKeepsThePageShown) {
  struct Case {
    const char* name;
    int monthColumn;
    std::vector<std::string> keys;
    std::string month;
    std::string row2;
  };
  // A month step moves two columns and wraps at the ends: Right from 24 gives 2, Left from 2 gives
  // 24. DEC then reads 3 + 4 = 7. In the last case page 1 stays up while column 2 becomes 4, so
  // account 21 shows 210 + 21 = 231.
  const Case cases[] = {
      {"Right on the last month", 24, {keys::kRight}, " JAN ", " 1.  Expense 1              2.00           0.00           2.00"},
      {"Left on the first month", 2, {keys::kLeft}, " DEC ", " 1.  Expense 1              3.00           4.00           7.00"},
      {"capital K acts as Left", 4, {"K"}, " JAN ", " 1.  Expense 1              2.00           0.00           2.00"},
      {"the page stays on 21-40", 2, {keys::kDown, keys::kRight},
       " FEB ", "21.  Expense 21           210.00          21.00         231.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    TableBooks(t.state);
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    // The column passed in decides the opening month, even where it differs from MonthColumn in
    // the state.
    EXPECT_THROW(ShowMonthYtdTable(t.program, c.monthColumn), ScriptExhausted);
    EXPECT_EQ(Cut(t.screen.RowText(1), 71, 5), c.month);
    EXPECT_EQ(t.screen.RowText(2), PadTo(c.row2, 80));
    // The two pages behind the visible one show the new month too.
    const int v = t.screen.VisiblePage();
    EXPECT_EQ(Cut(t.screen.RowText((v + 1) % 3, 1), 71, 5), c.month);
    EXPECT_EQ(Cut(t.screen.RowText((v + 2) % 3, 1), 71, 5), c.month);
    // Stepping months in the table is only browsing; the working month of the books stays FEB.
    EXPECT_EQ(t.state.WorkingMonth, "FEB");
    EXPECT_EQ(t.state.MonthColumn, 4);
  }
}

TEST(MonthYtdTable, AWideFigureLeavesNothingBehindWhenTheMonthChanges) {
  TestProgram t;
  TableBooks(t.state);
  // This figure overflows its field and pushes the rest of its row to the right. MAR has no
  // figures, so its short zeros would expose leftover characters; comparing the full 80 columns
  // catches them.
  t.state.PETotals(1, 4) = -123456789.12;  // FEB: wider than its field
  t.state.PETotals(2, 3) = 987654321.0;    // FEB's Prior of account 2
  t.terminal.Keys({keys::kRight});
  EXPECT_THROW(ShowMonthYtdTable(t.program, 4), ScriptExhausted);

  EXPECT_EQ(Cut(t.screen.RowText(1), 71, 5), " MAR ");
  EXPECT_EQ(t.screen.RowText(2), PadTo(" 1.  Expense 1              0.00           0.00           0.00", 80));
  EXPECT_EQ(t.screen.RowText(3), PadTo(" 2.  Expense 2              0.00           0.00           0.00", 80));
}

// Keeps every page the terminal was shown.
class RecordingTerminal : public ScriptedTerminal {
 public:
  // The base class runs first so that the script and lastShown keep working. The page is then
  // copied into the list, where later drawing cannot change it.
  void Present(const Page& page, const CursorState& cursor) override {
    ScriptedTerminal::Present(page, cursor);
    shown.push_back(page);
  }
  std::vector<Page> shown;
};

std::string ShownText(const Page& page, int row, int col, int width) {
  std::string text;
  // Rows and columns count from 1 in the tests but from 0 in a Page, so row 2, column 71 is
  // page[1][70].
  for (int c = col; c < col + width; ++c) text.push_back(static_cast<char>(page[row - 1][c - 1].ch));
  return text;
}

TEST(MonthYtdTable, ShowsTheBusyMarkWhileAMonthIsRedrawn) {
  TempDir dir;
  RecordingTerminal terminal;
  MemoryPrinter printer;
  FixedClock clock;
  // The program is put together by hand here because it needs the recording terminal. It is
  // declared last and therefore destroyed before the objects it was given.
  Program program(terminal, printer, clock, dir.Path());
  TableBooks(program.state);
  terminal.Keys({keys::kRight});
  EXPECT_THROW(ShowMonthYtdTable(program, 4), ScriptExhausted);

  // Some page was shown with the mark over the old month before the new
  // month was drawn; the page finally shown has lost the mark.
  bool markShown = false;
  for (const Page& page : terminal.shown) {
    // Both texts must be in the same picture. A mark beside the new month would mean it came up
    // after the redraw, too late to tell the user anything.
    if (ShownText(page, 2, 71, 5) == "Wait " && ShownText(page, 1, 71, 5) == " FEB ") {
      markShown = true;
      EXPECT_EQ(page[1][70].fg, 23);
      EXPECT_EQ(page[1][70].bg, 4);
    }
  }
  EXPECT_TRUE(markShown);
  EXPECT_EQ(ShownText(terminal.lastShown, 1, 71, 5), " MAR ");
  EXPECT_EQ(ShownText(terminal.lastShown, 2, 71, 5), "     ");
}

TEST(MonthYtdTable, EnterOrEscLeavesThePagesBlank) {
  for (const std::string& leave : {keys::kEnter, keys::kEsc}) {
    TestProgram t;
    TableBooks(t.state);
    // The keys leave page 1 showing another month before the table is closed, so the return to
    // page 0 and the clearing of all three pages are really exercised.
    t.terminal.Keys({keys::kDown, keys::kRight, leave});
    ShowMonthYtdTable(t.program, 4);
    EXPECT_EQ(t.screen.VisiblePage(), 0);
    EXPECT_EQ(t.screen.ActivePage(), 0);
    // The hidden pages are checked as well, because old rows left there would reappear when those
    // pages are next shown.
    for (int page = 0; page <= 2; ++page)
      for (int row = 1; row <= kScreenRows; ++row) EXPECT_EQ(t.screen.RowText(page, row), std::string(80, ' '));
    EXPECT_TRUE(t.terminal.Empty());
  }
}

}  // namespace
}  // namespace tallimon::testing
