// When the terminal closes (or a signal asks the program to end) the run
// unwinds from its key wait and saves the working month as quitting would.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "books/errors.h"
#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TestProgram;

void WriteEmptyBooks(const std::filesystem::path& dir) {
  LedgerState books;
  for (int a = 1; a <= kPEAccounts; ++a) books.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
  for (int a = 1; a <= kSIAccounts; ++a) books.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  books.CompanyName = PadTo("Closing Time", kCompanyWidth);
  books.CurrentYear = "2026";
  books.StartMonth = 1;
  BuildMonthNames(books);
  WriteTitlesFile(books, dir);
  WriteSummaryFile(books, dir);
  for (int m = 1; m <= 12; ++m) WriteMonthFile(books, dir, books.MonthNames(m));
}

// The terminal goes away the next time the program waits for a key and the
// script holds none.
void CloseWhenTheScriptRunsOut(TestProgram& t) {
  t.terminal.onKeyWait = [&t] {
    if (t.terminal.Empty()) throw TerminalClosed{SIGHUP};
  };
}

TEST(SaveOnClose, AnEntryMadeBeforeTheWindowClosedIsKept) {
  TestProgram t;
  WriteEmptyBooks(t.dir.Path());
  CloseWhenTheScriptRunsOut(t);
  // Select MAR, enter one expense, and close the window at the next form.
  t.terminal.Keys({"1"});
  t.terminal.Type("mar");
  t.terminal.Keys({keys::kEnter, "2", "2"});
  for (const char* field : {"4", "Corner Store", "milk", "77", "9", "3.25"}) {
    t.terminal.Type(field);
    t.terminal.Keys({keys::kEnter});
  }
  EXPECT_EQ(RunTallimon(t.program), 128 + SIGHUP);

  LedgerState back;
  back.WorkingMonth = "MAR";
  ReadMonthFile(back, t.dir.Path());
  ASSERT_EQ(back.PEEntries.Count, 1);
  EXPECT_EQ(back.PEEntries(1).PaidTo, PadTo("Corner Store", kPaidToWidth));
  EXPECT_DOUBLE_EQ(back.PEEntries(1).Amount, 3.25);
  ReadSummaryFile(back, t.dir.Path());
  EXPECT_DOUBLE_EQ(back.PETotals(9, 6), 3.25);
}

TEST(SaveOnClose, NothingIsWrittenWithoutAWorkingMonth) {
  TestProgram t;
  WriteEmptyBooks(t.dir.Path());
  const std::string summary = ReadBytes(t.dir.Path() / "SUMMARY.TMD");
  CloseWhenTheScriptRunsOut(t);
  EXPECT_EQ(RunTallimon(t.program), 128 + SIGHUP);
  EXPECT_EQ(ReadBytes(t.dir.Path() / "SUMMARY.TMD"), summary);
}

TEST(SaveOnClose, ClosingWhileTheNextMonthFailsToLoadSavesTheMonthInMemoryUnderItsOwnName) {
  TestProgram t;
  WriteEmptyBooks(t.dir.Path());
  // APR cannot be read (a link to itself stands in its place, refused like
  // any link): the program stops naming it. MAR, left for it, was saved
  // first, under its own name, and APR is left as it was. The month in memory is
  // still MAR and must not be written as APR.
  std::filesystem::remove(t.dir.Path() / "APR.TMD");
  std::filesystem::create_symlink("APR.TMD", t.dir.Path() / "APR.TMD");
  t.terminal.onKeyWait = [&t] {
    if (t.screen.RowText(25).find("Hit any key to continue.") != std::string::npos) throw TerminalClosed{SIGTERM};
  };
  t.terminal.Keys({"1"});
  t.terminal.Type("mar");
  t.terminal.Keys({keys::kEnter, "2", "2"});
  for (const char* field : {"4", "Corner Store", "milk", "77", "9", "3.25"}) {
    t.terminal.Type(field);
    t.terminal.Keys({keys::kEnter});
  }
  t.terminal.Keys({keys::kEnter, "1"});  // leave the form, then line 1 of the P/E menu
  t.terminal.Type("apr");
  t.terminal.Keys({keys::kEnter});
  EXPECT_THROW(RunTallimon(t.program), NotAFile);

  EXPECT_EQ(t.state.WorkingMonth, "MAR");
  EXPECT_TRUE(std::filesystem::is_symlink(t.dir.Path() / "APR.TMD"));
  LedgerState back;
  back.WorkingMonth = "MAR";
  ReadMonthFile(back, t.dir.Path());
  ASSERT_EQ(back.PEEntries.Count, 1);
  EXPECT_DOUBLE_EQ(back.PEEntries(1).Amount, 3.25);
}

}  // namespace
}  // namespace tallimon
