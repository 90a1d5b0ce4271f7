// Choosing the working month through the scripted terminal: what is saved,
// what is loaded, which names are taken, and the split of the S/I totals.
#include "month/working_month.h"

#include <gtest/gtest.h>

#include "month/month_books.h"

namespace tallimon {
namespace {

using testing::Cut;
using testing::FailFirstSave;
using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TestProgram;

// These tests script the working month dialog: keys are queued on the terminal, SelectWorkingMonth
// runs until it returns, and the program's state, the files in its folder, the beeps and the
// screen are then compared. The fixture writes a set of empty months before each test, so a month
// can be loaded at once and any save shows up as a changed file. Tests that need the dialog while
// it is open copy the screen or a file from the key-wait hook or the trap hook.
class WorkingMonthTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteEmptyMonths(t); }
  // The keys go in before the call, because the dialog reads them and finishes inside it. Suits
  // names that are taken; a refused name would leave the dialog asking for more keys.
  void Select(const std::string& typed) {
    t.terminal.Type(typed);
    t.terminal.Keys({keys::kEnter});
    SelectWorkingMonth(t.program);
  }
  bool Exists(const std::string& file) const { return std::filesystem::exists(t.dir.Path() / file); }
  TestProgram t;
};

// Pads the texts to their record widths, so that an entry built here equals the same entry read
// back from a month file, where "101" stands as "101   ".
EntryRecord Entry(int day, const std::string& paidTo, int account, double amount) {
  return EntryRecord{static_cast<std::int16_t>(day), PadTo(paidTo, kPaidToWidth), PadTo("", kCommentWidth),
                     PadTo("101", kCheckWidth), static_cast<std::int16_t>(account), amount};
}

TEST_F(WorkingMonthTest, DrawsTheDialog) {
  Page shown{};
  bool taken = false;
  t.terminal.onKeyWait = [&] {
    // Only the first wait is kept. The dialog has to be copied while it waits, since the screen is
    // already cleared when the call returns.
    if (!taken) shown = t.screen.PageCells(0);
    taken = true;
  };
  t.terminal.Keys({keys::kEsc});
  SelectWorkingMonth(t.program);
  auto text = [&](int row, int col, int width) {
    std::string out;
    // Rows and columns count from 1 but the page array from 0, so text(13, 20, 17) reads
    // shown[12][19] to shown[12][35].
    for (int c = col; c < col + width; ++c) out.push_back(static_cast<char>(shown[row - 1][c - 1].ch));
    return out;
  };
  EXPECT_EQ(shown[9][14].ch, 0xC9);   // box corner at row 10, column 15
  EXPECT_EQ(shown[9][64].ch, 0xBB);   // width 51
  EXPECT_EQ(shown[16][14].ch, 0xC8);  // height 8
  EXPECT_EQ(text(11, 16, 26), "Select a new working month");
  EXPECT_EQ(shown[10][15].fg, 14);
  EXPECT_EQ(text(13, 20, 17), "Enter month:[   ]");
  EXPECT_EQ(shown[12][19].fg, 7);
  // The dialog always ends on a cleared screen.
  EXPECT_EQ(t.screen.RowText(13), std::string(80, ' '));
}

TEST_F(WorkingMonthTest, FirstSelectionSavesNothingAndLoadsTheMonth) {
  LedgerState books;
  // The count is set along with the entry, as it is what the month file states on its first line.
  books.PEEntries.Count = 1;
  books.PEEntries(1) = Entry(4, "Hill Farm", 7, 25.5);
  WriteMonthFile(books, t.dir.Path(), "AUG");
  const std::string julBefore = ReadBytes(t.dir.Path() / "JUL.TMD");

  Select("AUG");

  EXPECT_EQ(t.state.WorkingMonth, "AUG");
  EXPECT_EQ(t.state.PreviousMonth, "   ");
  // August is the second month of a year that starts in July, and each month takes two columns: 2
  // * 2 = 4.
  EXPECT_EQ(t.state.MonthColumn, 4);
  ASSERT_EQ(t.state.PEEntries.Count, 1);
  EXPECT_EQ(t.state.PEEntries(1), Entry(4, "Hill Farm", 7, 25.5));
  // No month was being worked on before, so there is nothing to save and the summary file is not
  // created.
  EXPECT_FALSE(Exists("SUMMARY.TMD"));
  EXPECT_EQ(ReadBytes(t.dir.Path() / "JUL.TMD"), julBefore);
  EXPECT_EQ(t.terminal.beeps, 0);
}

TEST_F(WorkingMonthTest, SelectingAnotherMonthSavesTheFirstAndTheSummary) {
  Select("JUL");
  t.state.PEEntries.Count = 1;
  t.state.PEEntries(1) = Entry(3, "Hill Farm", 2, 12.5);
  // Account 2 in column 2, which is July's column.
  t.state.PETotals(2, 2) = 12.5;

  Select("AUG");

  const auto jul = SplitCrLf(ReadBytes(t.dir.Path() / "JUL.TMD"));
  // An empty month has 498 lines and the one entry adds a line.
  ASSERT_EQ(jul.size(), 499u);
  EXPECT_EQ(jul[0], "1");
  EXPECT_EQ(jul[1], "3,\"Hill Farm                     \",\"                              \",\"101   \",2,12.5");
  const auto summary = SplitCrLf(ReadBytes(t.dir.Path() / "SUMMARY.TMD"));
  ASSERT_EQ(summary.size(), 901u);
  EXPECT_EQ(summary[0], "\"Bramble Books       \",7,\"2026\"");
  EXPECT_EQ(summary[2], "12.5");  // month 1, account 2
  EXPECT_EQ(t.state.WorkingMonth, "AUG");
  EXPECT_EQ(t.state.PreviousMonth, "JUL");
  // Loading replaces the entries in memory: July's one entry does not carry over into the empty
  // August.
  EXPECT_EQ(t.state.PEEntries.Count, 0);
}

TEST_F(WorkingMonthTest, BackingOutChangesNothing) {
  struct Case {
    const char* what;
    std::string typed;
    std::string exitKey;
  };
  const Case cases[] = {
      {"Esc after a valid name", "SEP", keys::kEsc},
      {"Enter on the untouched field", "", keys::kEnter},
  };
  Select("JUL");
  t.state.PEEntries.Count = 1;
  t.state.PEEntries(1) = Entry(3, "Hill Farm", 2, 12.5);
  // The entry above exists only in memory, so a save made by mistake would make the file differ
  // from this copy.
  const std::string julBefore = ReadBytes(t.dir.Path() / "JUL.TMD");
  // The cases share one program, so each relies on the one before having changed nothing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t.terminal.Type(c.typed);
    t.terminal.Keys({c.exitKey});
    SelectWorkingMonth(t.program);
    EXPECT_EQ(t.state.WorkingMonth, "JUL");
    EXPECT_EQ(t.state.PreviousMonth, "   ");
    EXPECT_EQ(t.state.PEEntries.Count, 1);
    EXPECT_EQ(ReadBytes(t.dir.Path() / "JUL.TMD"), julBefore);
    EXPECT_FALSE(Exists("SUMMARY.TMD"));
    EXPECT_EQ(t.terminal.beeps, 0);
    EXPECT_EQ(t.screen.RowText(13), std::string(80, ' '));
  }
}

TEST_F(WorkingMonthTest, NamesAreTakenOnlyWhenAllThreeLettersMatch) {
  struct Case {
    std::vector<std::string> keys;
    std::string month;  // "   " when the dialog ended without a month
    int beeps;
  };
  const std::string up = keys::kUp, down = keys::kDown, enter = keys::kEnter, esc = keys::kEsc;
  // Case does not matter and the month is held in capitals. Enter, Down and Up all take a complete
  // name, and each refusal costs one beep, so the row with "JA" and "XYZ" before "mar" counts two.
  const Case cases[] = {
      {{"j", "a", "n", enter}, "JAN", 0},
      {{"d", "E", "c", down}, "DEC", 0},
      {{"F", "E", "B", up}, "FEB", 0},
      {{"J", "A", enter, esc}, "   ", 1},
      {{"X", "Y", "Z", enter, esc}, "   ", 1},
      {{"J", "A", enter, "X", "Y", "Z", enter, "m", "a", "r", enter}, "MAR", 2},
      // Typed and erased: the field was changed, so the blanks are refused.
      {{"J", keys::kBackspace, enter, esc}, "   ", 1},
      // Up on the untouched field is not a way out.
      {{up, esc}, "   ", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.month + " after " + std::to_string(c.keys.size()) + " keys");
    TestProgram fresh;
    testing::WriteEmptyMonths(fresh);
    for (const auto& key : c.keys) fresh.terminal.queue.push_back(key);
    SelectWorkingMonth(fresh.program);
    // All keys must be used up: a dialog that took a refused name would end early and leave the
    // later keys unread.
    EXPECT_TRUE(fresh.terminal.Empty());
    EXPECT_EQ(fresh.state.WorkingMonth, c.month);
    EXPECT_EQ(fresh.terminal.beeps, c.beeps);
  }
}

TEST_F(WorkingMonthTest, ARefusedNameShowsAnEmptyFieldAgain) {
  std::vector<std::string> fields;
  t.terminal.onKeyWait = [&] { fields.push_back(Cut(t.screen.RowText(13), 20, 17)); };
  t.terminal.Keys({"J", "A", keys::kEnter, keys::kEsc});
  SelectWorkingMonth(t.program);
  // The hook runs before each of the four keys is read, so fields[2] is the field with both
  // letters typed and fields[3] the field after the refusal.
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[2], "Enter month:[JA ]");
  EXPECT_EQ(fields[3], "Enter month:[   ]");
}

TEST_F(WorkingMonthTest, MonthColumnFollowsTheFiscalOrder) {
  // The column is twice the month's place in the fiscal year: January is seventh after a July
  // start, giving 14, and June is twelfth, giving 24.
  const std::pair<const char*, int> cases[] = {{"JUL", 2}, {"AUG", 4}, {"DEC", 12}, {"JAN", 14}, {"JUN", 24}};
  for (const auto& [month, column] : cases) {
    SCOPED_TRACE(month);
    Select(month);
    EXPECT_EQ(t.state.MonthColumn, column);
  }
}

TEST_F(WorkingMonthTest, StoredSITotalSplitsIntoQuickAndDetailedParts) {
  LedgerState books;
  books.QuickAmounts(1, 4) = 10;
  books.QuickAmounts(31, 4) = 20;
  books.QuickAmounts(1, 9) = 0.1;
  books.QuickAmounts(2, 9) = 0.2;
  WriteMonthFile(books, t.dir.Path(), "AUG");
  // Quick amounts go by day and account, stored totals by account and column. Account 4 has 10 +
  // 20 = 30 in quick amounts, so 70 of its 100 is the detailed part; account 5 has none, so its
  // whole 42 is detailed.
  t.state.SITotals(4, 4) = 100;
  t.state.SITotals(9, 4) = 0.3;
  t.state.SITotals(5, 4) = 42;
  t.state.SITotals(4, 2) = 999;  // another month's column plays no part

  Select("AUG");

  EXPECT_DOUBLE_EQ(t.state.QuickMonthTotals(4), 30);
  EXPECT_DOUBLE_EQ(t.state.DetailedMonthTotals(4), 70);
  EXPECT_DOUBLE_EQ(t.state.QuickMonthTotals(5), 0);
  EXPECT_DOUBLE_EQ(t.state.DetailedMonthTotals(5), 42);
  // 0.3 - (0.1 + 0.2) is a hair off zero in binary; it is stored as 0.
  EXPECT_EQ(t.state.DetailedMonthTotals(9), 0.0);
  // Reselecting the same month recomputes rather than adds.
  Select("AUG");
  // Adding to the earlier result would give 60 here.
  EXPECT_DOUBLE_EQ(t.state.QuickMonthTotals(4), 30);
  EXPECT_DOUBLE_EQ(t.state.DetailedMonthTotals(4), 70);
}

TEST_F(WorkingMonthTest, ReselectingTheWorkingMonthDropsDeletedEntries) {
  Select("JUL");
  t.state.PEEntries.Count = 3;
  // Count includes the deleted entry: three are held, one is marked, and two remain after the
  // month is selected again.
  t.state.PEEntries.Deleted = 1;
  t.state.PEEntries(1) = Entry(1, "First", 1, 1);
  // An entry is marked as deleted by its day; the record keeps its place until the month is
  // reselected.
  t.state.PEEntries(2) = Entry(kDeletedDay, "Gone", 1, 2);
  t.state.PEEntries(3) = Entry(3, "Third", 1, 3);
  Select("JUL");
  ASSERT_EQ(t.state.PEEntries.Count, 2);
  EXPECT_EQ(t.state.PEEntries.Deleted, 0);
  // The third entry moves up into the gap, so the order of the remaining entries is kept.
  EXPECT_EQ(t.state.PEEntries(2).PaidTo, PadTo("Third", kPaidToWidth));
}

TEST_F(WorkingMonthTest, ADiskFaultWhileSavingIsRetriedAfterAKey) {
  Select("JUL");
  t.state.PEEntries.Count = 1;
  t.state.PEEntries(1) = Entry(3, "Hill Farm", 2, 12.5);
  t.state.PETotals(2, 2) = 12.5;
  // The month left and the summary are saved as one step: while the summary
  // cannot be written, the month file on disk must still be the old one.
  FailFirstSave fault(t, "SUMMARY.TMD");
  std::string julAtTrap;
  // Read while the trap is waiting, because after the retry the file already holds the new month.
  fault.onTrap = [&] { julAtTrap = ReadBytes(t.dir.Path() / "JUL.TMD"); };

  Select("AUG");

  // A single wait shows that the second attempt went through.
  EXPECT_EQ(fault.trapWaits, 1);
  EXPECT_EQ(Cut(fault.RowAtTrap(16), 17, 10), "Saving JUL");
  // 498 lines is the month without its entry, so July's file was still untouched when the summary
  // failed; after the retry it has 499.
  EXPECT_EQ(SplitCrLf(julAtTrap).size(), 498u);
  EXPECT_EQ(SplitCrLf(ReadBytes(t.dir.Path() / "JUL.TMD")).size(), 499u);
  const auto summary = SplitCrLf(ReadBytes(t.dir.Path() / "SUMMARY.TMD"));
  ASSERT_EQ(summary.size(), 901u);
  EXPECT_EQ(summary[2], "12.5");
  EXPECT_EQ(t.state.WorkingMonth, "AUG");
}

}  // namespace
}  // namespace tallimon
