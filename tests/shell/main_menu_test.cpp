// Start-up and the main menu, driven through the scripted terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "books/errors.h"
#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TestProgram;

// Books with a known company name, a fiscal year from JUL and empty months.
void WriteBooks(TestProgram& t, int startMonth = 7) {
  LedgerState books;
  for (int a = 1; a <= kPEAccounts; ++a) books.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
  for (int a = 1; a <= kSIAccounts; ++a) books.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  books.CompanyName = PadTo("Bramble Books", kCompanyWidth);
  books.CurrentYear = "2026";
  books.StartMonth = startMonth;
  BuildMonthNames(books);
  WriteTitlesFile(books, t.dir.Path());
  WriteSummaryFile(books, t.dir.Path());
  for (int m = 1; m <= 12; ++m) WriteMonthFile(books, t.dir.Path(), books.MonthNames(m));
}

std::string Cut(const std::string& row, int col, int width) { return row.substr(col - 1, width); }

TEST(StartUp, ReadsTheCompanyFilesAndDrawsTheTitleRows) {
  TestProgram t;
  WriteBooks(t);
  t.terminal.Keys({"R"});
  RunTallimon(t.program);
  EXPECT_EQ(t.state.MonthNames(1), "JUL");
  EXPECT_EQ(t.state.MonthNames(12), "JUN");
  // The last screen before quitting was the main menu; quitting clears it.
  EXPECT_EQ(t.screen.RowText(1), std::string(80, ' '));
  EXPECT_EQ(t.screen.ActivePage(), 0);
  EXPECT_EQ(t.screen.VisiblePage(), 0);
}

TEST(StartUp, SplashScreenStaysWhenADamagedSummaryEndsTheProgram) {
  TestProgram t;
  WriteBooks(t);
  testing::WriteBytes(t.dir.Path() / "SUMMARY.TMD", "");
  EXPECT_THROW(StartUp(t.program), DamagedFile);
  EXPECT_EQ(t.terminal.pauses, 1);  // the titles were read, then the pause
  const TextScreen& s = t.screen;
  EXPECT_EQ(Cut(s.RowText(2), 5, 70), "\xC9" + std::string(68, '\xCD') + "\xBB");
  EXPECT_EQ(Cut(s.RowText(24), 5, 70), "\xC8" + std::string(68, '\xCD') + "\xBC");
  EXPECT_EQ(Cut(s.RowText(3), 5, 70), "\xBA" + std::string(68, '\xB1') + "\xBA");
  EXPECT_EQ(s.CellAt(3, 6).fg, 3);
  EXPECT_EQ(s.CellAt(3, 73).fg, 3);
  EXPECT_EQ(Cut(s.RowText(4), 5, 70),
            "\xBA" + std::string(4, '\xB1') + "\xC9" + std::string(58, '\xCD') + "\xBB" + std::string(4, '\xB1') + "\xBA");
  EXPECT_EQ(Cut(s.RowText(5), 10, 60), "\xBA" + std::string(58, ' ') + "\xBA");
  EXPECT_EQ(Cut(s.RowText(22), 10, 60), "\xC8" + std::string(58, '\xCD') + "\xBC");
  struct Text {
    int row, col, fg;
    std::string text;
  };
  const Text texts[] = {{7, 30, 15, "The"},
                        {8, 30, 15, "Tallimon"},
                        {9, 30, 15, "3.0"},
                        {12, 24, 14, "An Easy Accounting System"},
                        {13, 27, 14, "For Small Businesses"}};
  for (const Text& x : texts) {
    EXPECT_EQ(Cut(s.RowText(x.row), x.col, static_cast<int>(x.text.size())), x.text);
    EXPECT_EQ(s.CellAt(x.row, x.col).fg, x.fg) << x.text;
    EXPECT_EQ(s.CellAt(x.row, x.col - 1).ch, ' ') << x.text;
  }
  EXPECT_FALSE(s.Cursor().visible);
}

TEST(StartUp, MissingCompanyFileEndsTheProgramWithItsMessage) {
  TestProgram t;
  EXPECT_THROW(RunTallimon(t.program), ProgramEnd);
  EXPECT_EQ(Cut(t.screen.RowText(1), 1, 48), "File is missing. Refer to manual and check disk.");
  EXPECT_EQ(t.screen.CellAt(1, 1).bg, 4);
  EXPECT_EQ(t.screen.CellAt(1, 1).fg, 7);
}

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBooks(t);
    StartUp(t.program);
  }
  // Runs the menu with the keys, looking at the screen at the first wait.
  void RunWith(std::initializer_list<std::string> keys) {
    t.terminal.Keys(keys);
    MainMenu(t.program);
  }
  TestProgram t;
};

TEST_F(MainMenuTest, DrawsEveryRowInItsColours) {
  Page shown{};
  t.terminal.onKeyWait = [&] {
    if (shown[0][0].ch == 0) shown = t.screen.PageCells(0);
  };
  shown[0][0].ch = 0;
  RunWith({"R"});
  auto row = [&](int r) {
    std::string text;
    for (const Cell& cell : shown[r - 1]) text.push_back(static_cast<char>(cell.ch));
    return text;
  };
  auto at = [&](int r, int c) { return shown[r - 1][c - 1]; };
  EXPECT_EQ(Cut(row(1), 15, 45), "       The Tallimon     Ver: 3.0             ");
  EXPECT_EQ(at(1, 15).fg, 1);
  EXPECT_EQ(at(1, 15).bg, 7);
  EXPECT_EQ(Cut(row(2), 15, 14), "Company Name: ");
  EXPECT_EQ(Cut(row(2), 29, 20), "Bramble Books       ");
  EXPECT_EQ(at(2, 29).fg, 15);
  EXPECT_EQ(Cut(row(2), 49, 20), " Starting: JUL, 2026");
  EXPECT_EQ(at(2, 50).fg, 7);
  EXPECT_EQ(at(2, 60).fg, 15);
  EXPECT_EQ(Cut(row(3), 15, 10), "Main Menu ");
  EXPECT_EQ(at(3, 15).fg, 14);
  EXPECT_EQ(Cut(row(3), 49, 20), " Working Month:     ");
  // No month selected: a bar of five blanks in black on white.
  for (int c = 64; c <= 68; ++c) {
    EXPECT_EQ(at(3, c).fg, 0);
    EXPECT_EQ(at(3, c).bg, 7);
  }
  EXPECT_EQ(at(3, 69).bg, 0);
  // The box and the eight lines.
  EXPECT_EQ(at(4, 11).ch, 0xC9);
  EXPECT_EQ(at(4, 71).ch, 0xBB);
  EXPECT_EQ(at(17, 11).ch, 0xC8);
  EXPECT_EQ(at(17, 71).ch, 0xBC);
  EXPECT_EQ(at(4, 11).fg, 11);
  const char* lines[] = {"1. Select a New Working Month", "2. Purchases/Expenses Menu",
                         "3. Detailed Sales/Income Menu", "4. Quick Sales/Income Menu",
                         "5. Screen Reports Menu",        "6. Printed Reports Menu",
                         "7. Create Monthly Files for a New Year", "R. Return to DOS/Quit"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Cut(row(6 + i), 15, static_cast<int>(std::string(lines[i]).size())), lines[i]);
  // Line 1 carries the highlight.
  EXPECT_EQ(at(6, 15).fg, 15);
  EXPECT_EQ(at(6, 15).bg, 9);
  EXPECT_EQ(at(7, 15).bg, 0);
}

TEST(StartUp, LongNameAndYearFromTheFileStayInTheirPlaces) {
  TestProgram t;
  WriteBooks(t);
  LedgerState books;
  ReadSummaryFile(books, t.dir.Path());
  books.CompanyName = std::string(60, 'N') + "END";
  books.CurrentYear = "2026";
  WriteSummaryFile(books, t.dir.Path());
  std::string row2, row3;
  t.terminal.onKeyWait = [&] {
    if (row2.empty()) {
      row2 = t.screen.RowText(2);
      row3 = t.screen.RowText(3);
    }
  };
  // The splash screen's pause takes the first key ahead; the wait for the
  // second one looks at the menu.
  t.terminal.Keys({keys::kDown, "R"});
  RunTallimon(t.program);
  EXPECT_EQ(Cut(row2, 29, 20), std::string(20, 'N'));
  EXPECT_EQ(Cut(row2, 49, 32), " Starting: JUL, 2026" + std::string(12, ' '));
  EXPECT_EQ(Cut(row3, 1, 14), std::string(14, ' '));
  EXPECT_EQ(Cut(row3, 15, 34), "Main Menu " + std::string(24, ' '));
  EXPECT_EQ(Cut(row3, 49, 15), " Working Month:");
  EXPECT_EQ(Cut(row3, 69, 12), std::string(12, ' '));
}

TEST_F(MainMenuTest, ChoicesNeedingAMonthBeepAndShowTheNotice) {
  for (const char* key : {"2", "3", "4", "5", "6"}) {
    SCOPED_TRACE(key);
    std::string noticeRow21, noticeRow22;
    int waits = 0;
    t.terminal.onKeyWait = [&] {
      if (++waits == 2) {
        noticeRow21 = t.screen.RowText(21);
        noticeRow22 = t.screen.RowText(22);
      }
    };
    const int beeps = t.terminal.beeps;
    RunWith({key, " ", "R"});
    EXPECT_EQ(t.terminal.beeps, beeps + 1);
    EXPECT_EQ(Cut(noticeRow21, 25, 27), "Please select working month");
    EXPECT_EQ(Cut(noticeRow22, 25, 23), "Hit any key to continue");
    EXPECT_FALSE(t.state.HasWorkingMonth());
  }
}

TEST_F(MainMenuTest, QuitKeysEndTheMenuWithoutWritingFilesWhenNoMonthIsSelected) {
  const std::string summaryBefore = ReadBytes(t.dir.Path() / "SUMMARY.TMD");
  struct Case {
    std::vector<std::string> keys;
  };
  const Case cases[] = {{{"R"}}, {{"r"}}, {{"8"}}, {{keys::kEnd, keys::kEnter}}, {{keys::kHome, keys::kUp, keys::kEnter}}};
  for (const auto& c : cases) {
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    MainMenu(t.program);
    EXPECT_TRUE(t.terminal.Empty());
  }
  EXPECT_EQ(ReadBytes(t.dir.Path() / "SUMMARY.TMD"), summaryBefore);
}

TEST_F(MainMenuTest, IgnoredKeysLeaveTheHighlightWhereItWas) {
  int waits = 0;
  int highlightedRow = 0;
  t.terminal.onKeyWait = [&] {
    if (++waits == 5) {
      for (int r = 6; r <= 13; ++r)
        if (t.screen.CellAt(r, 15).bg == 9) highlightedRow = r;
    }
  };
  RunWith({keys::kDown, keys::kEsc, "9", "0", "R"});
  EXPECT_EQ(highlightedRow, 7);
  EXPECT_EQ(t.terminal.beeps, 0);
}

TEST_F(MainMenuTest, TheHighlightComesBackToTheLineOfTheLastChoice) {
  // Enter on line 3 (notice, a key), then the menu again: the highlight is
  // on line 3. A digit chosen from line 3 brings it back to line 3 too.
  std::vector<int> rows;
  t.terminal.onKeyWait = [&] {
    for (int r = 6; r <= 13; ++r)
      if (t.screen.CellAt(r, 15).bg == 9) rows.push_back(r);
  };
  RunWith({keys::kDown, keys::kDown, keys::kEnter, " ", "5", " ", "R"});
  // Waits: line1, line2, line3 (Enter), notice, line3 (digit 5), notice, line3.
  ASSERT_GE(rows.size(), 5u);
  EXPECT_EQ(rows[3], 8);
  EXPECT_EQ(rows.back(), 8);
}

TEST_F(MainMenuTest, QuittingWithAWorkingMonthWritesItsFileThenTheSummary) {
  t.state.WorkingMonth = "AUG";
  t.state.MonthColumn = 4;
  t.state.PEEntries.Count = 1;
  t.state.PEEntries(1) = EntryRecord{3, PadTo("Hill Farm", 30), PadTo("", 30), PadTo("101", 6), 2, 12.5};
  t.state.PETotals(2, 4) = 12.5;
  RunWith({"R"});
  LedgerState back;
  back.WorkingMonth = "AUG";
  ReadMonthFile(back, t.dir.Path());
  ASSERT_EQ(back.PEEntries.Count, 1);
  EXPECT_EQ(back.PEEntries(1).PaidTo, PadTo("Hill Farm", 30));
  ReadSummaryFile(back, t.dir.Path());
  EXPECT_DOUBLE_EQ(back.PETotals(2, 4), 12.5);
  struct stat month{}, summary{};
  ASSERT_EQ(stat((t.dir.Path() / "AUG.TMD").c_str(), &month), 0);
  ASSERT_EQ(stat((t.dir.Path() / "SUMMARY.TMD").c_str(), &summary), 0);
  const auto ns = [](const struct stat& s) { return s.st_mtim.tv_sec * 1000000000LL + s.st_mtim.tv_nsec; };
  EXPECT_LE(ns(month), ns(summary));
}

// The month left is saved before the next one is read, so the message that
// ends the program must not tell the user that their work was not saved.
TEST_F(MainMenuTest, ADamagedMonthEndsTheProgramAfterTheMonthLeftWasSaved) {
  t.state.WorkingMonth = "JUL";
  t.state.MonthColumn = 2;
  t.state.PEEntries.Count = 1;
  t.state.PEEntries(1) = EntryRecord{3, PadTo("Hill Farm", 30), PadTo("", 30), PadTo("101", 6), 2, 12.5};
  testing::WriteBytes(t.dir.Path() / "AUG.TMD", "");
  t.terminal.Keys({"1"});
  t.terminal.Type("AUG");
  try {
    RunWith({keys::kEnter});
    ADD_FAILURE() << "the damaged month was taken";
  } catch (const DamagedFile& damaged) {
    EXPECT_STREQ(damaged.what(),
                 "AUG.TMD is damaged (line 1: the file ends early). The program has stopped without "
                 "changing it; restore that file from a backup.");
  }
  LedgerState back;
  back.WorkingMonth = "JUL";
  ReadMonthFile(back, t.dir.Path());
  ASSERT_EQ(back.PEEntries.Count, 1);
  EXPECT_EQ(back.PEEntries(1).PaidTo, PadTo("Hill Farm", 30));
  EXPECT_EQ(ReadBytes(t.dir.Path() / "AUG.TMD"), "");
}

TEST_F(MainMenuTest, NewYearRebuildsTheMonthNamesAndTheWorkingMonthsColumn) {
  // The books start in JUL; AUG is month 2. The fresh year starts in JAN,
  // where AUG is month 8. Backing out leaves both as they were.
  t.state.WorkingMonth = "AUG";
  t.state.MonthColumn = 4;
  RunWith({"7", keys::kEsc, "R"});
  EXPECT_EQ(t.state.MonthNames(1), "JUL");
  EXPECT_EQ(t.state.MonthColumn, 4);

  std::string row2;
  t.terminal.onKeyWait = [&] {
    if (t.state.StartMonth == 1 && row2.empty()) row2 = t.screen.RowText(2);
  };
  t.terminal.Keys({"7"});
  t.terminal.Type("Acme");
  t.terminal.Keys({keys::kEnter});
  t.terminal.Type("2027");
  // The closing pause takes the Down ahead; the wait for R sees the menu.
  t.terminal.Keys({keys::kEnter, " ", "y", keys::kDown, "R"});
  MainMenu(t.program);
  EXPECT_EQ(t.state.MonthNames(1), "JAN");
  EXPECT_EQ(t.state.MonthColumn, 16);
  EXPECT_EQ(t.state.WorkingMonth, "AUG");
  EXPECT_EQ(Cut(row2, 29, 20), PadTo("Acme", 20));
  EXPECT_EQ(Cut(row2, 49, 20), " Starting: JAN, 2027");
}

TEST_F(MainMenuTest, BothReportsMenusOpenAfterTheMonthEndTotals) {
  t.state.WorkingMonth = "SEP";
  t.state.MonthColumn = 6;
  t.state.PETotals(4, 2) = 10;  // JUL, the year's first month
  t.state.PETotals(4, 6) = 5;   // SEP
  t.state.SITotals(2, 2) = 300;
  for (const char* choice : {"5", "6"}) {
    SCOPED_TRACE(choice);
    t.state.PETotals(4, 7) = -1;  // stale: must be recomputed before the menu opens
    bool totalsReadyInMenu = false;
    t.terminal.onKeyWait = [&] {
      if (t.screen.RowText(3).find("Reports Menu") != std::string::npos) totalsReadyInMenu = t.state.PETotals(4, 7) == 15;
    };
    RunWith({choice, "R", "R"});
    EXPECT_TRUE(totalsReadyInMenu);
    EXPECT_DOUBLE_EQ(t.state.PLByMonth(3, 1), 290);
  }
}

TEST_F(MainMenuTest, EscWhileAReportPrintsEndsThePageAndReturnsToTheMainMenu) {
  t.state.WorkingMonth = "JUL";
  t.state.MonthColumn = 2;
  std::vector<int> rows;
  t.terminal.onKeyWait = [&] {
    if (t.screen.RowText(3).substr(14, 10) != "Main Menu ") return;
    for (int r = 6; r <= 13; ++r)
      if (t.screen.CellAt(r, 15).bg == 9) rows.push_back(r);
  };
  // Line 6 chosen with the highlight, then report 2, stopped by Esc before
  // its first line; back on the main menu, R quits.
  RunWith({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter, "2", keys::kEsc, "R"});
  EXPECT_EQ(t.printer.lines, std::vector<std::string>{"\f"});
  EXPECT_FALSE(t.screen.EscTrapOn());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), 11);
}

TEST_F(MainMenuTest, APrinterFaultReopensThePrintedReportsMenu) {
  t.state.WorkingMonth = "JUL";
  t.state.MonthColumn = 2;
  t.printer.failAtLine = 3;
  std::string row25;
  int menuDrawnWithBlankRow25 = 0;
  std::vector<int> rows;
  t.terminal.onKeyWait = [&] {
    const std::string row3 = t.screen.RowText(3);
    if (row3.substr(14, 20) == "Printed Reports Menu" && t.screen.RowText(25).find("Hit any key") == std::string::npos)
      ++menuDrawnWithBlankRow25;
    // Keys typed ahead would be taken while the report prints, so the rest
    // of the script is typed when the message is on the screen.
    if (t.screen.RowText(25).find("Hit any key") != std::string::npos) {
      row25 = t.screen.RowText(25);
      t.terminal.Keys({" ", "R", "R"});
    }
    if (row3.substr(14, 10) == "Main Menu ")
      for (int r = 6; r <= 13; ++r)
        if (t.screen.CellAt(r, 15).bg == 9) rows.push_back(r);
  };
  RunWith({"6", "2"});
  EXPECT_EQ(row25.substr(4, 27), "Please check printer/paper.");
  EXPECT_EQ(t.printer.lines.size(), 2u);  // the report was abandoned, not continued
  EXPECT_EQ(menuDrawnWithBlankRow25, 2);  // opened, then opened afresh after the key
  EXPECT_FALSE(t.screen.EscTrapOn());
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows.front(), 6);
  EXPECT_EQ(rows.back(), 6);  // "6" was pressed with the highlight on line 1
}

}  // namespace
}  // namespace tallimon
