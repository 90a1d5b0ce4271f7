// The new-year set-up through the scripted terminal: the dialog, last
// year kept in its subfolder, the thirteen fresh files written as one step,
// and the ways out that must change nothing.
#include "month/new_year_setup.h"

#include <algorithm>
#include <map>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "datafiles/new_year.h"
#include "month/month_books.h"

namespace tallimon {
namespace {

using testing::Cut;
using testing::FailFirstSave;
using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TestProgram;

const char* const kCalendar[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                   "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};


// Old books with something in every part the set-up empties, a working
// month selected, and a titles file that must survive.
class NewYearTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteEmptyMonths(t);
    LedgerState& s = t.state;
    s.CompanyName = PadTo("Old Name", kCompanyWidth);
    s.CurrentYear = "2025";
    s.WorkingMonth = "AUG";
    s.PreviousMonth = "JUL";
    s.MonthColumn = 4;
    s.PEEntries.Count = 1;
    s.PEEntries(1) = EntryRecord{2, PadTo("Hill Farm", 30), PadTo("", 30), PadTo("", 6), 3, 9.5};
    s.PETotals(3, 4) = 9.5;
    s.PETotals(3, 5) = 1;
    s.SITotals(2, 4) = 40;
    s.QuickAmounts(1, 2) = 40;
    s.DailyComments(1) = PadTo("busy", kDailyCommentWidth);
    s.PLByMonth(1, 3) = 40;
    s.PLByQuarter(1, 1) = 40;
    testing::WriteBytes(t.dir.Path() / "ACCTNAME.TMD", "titles stay\r\n");
    WriteSummaryFile(s, t.dir.Path());
    // Last year's August, as its file holds it.
    WriteMonthFile(s, t.dir.Path(), "AUG");
    for (const std::string& name : YearBookNames()) oldBooks[name] = ReadBytes(t.dir.Path() / name);
  }
  void Complete(const std::string& name, const std::string& year) {
    t.terminal.Type(name);
    t.terminal.Keys({keys::kEnter});
    t.terminal.Type(year);
    t.terminal.Keys({keys::kEnter, " ", "y"});
    NewYearSetUp(t.program);
  }
  // What the folder holds: its files and subfolders by name.
  std::vector<std::string> Listing(const std::filesystem::path& dir) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::error_code ec;
      names.push_back(entry.path().filename().string() + (entry.is_directory(ec) ? "/" : ""));
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The fourteen files in dir are last year's, byte for byte.
  void ExpectOldBooksIn(const std::filesystem::path& dir) const {
    for (const auto& [name, bytes] : oldBooks) {
      ASSERT_TRUE(std::filesystem::is_regular_file(dir / name)) << name;
      EXPECT_EQ(ReadBytes(dir / name), bytes) << name;
    }
  }
  TestProgram t;
  std::map<std::string, std::string> oldBooks;
};

TEST_F(NewYearTest, ACompletedSetUpWritesThirteenFreshFiles) {
  Complete("Acme Trading", "2027");
  EXPECT_TRUE(t.terminal.Empty());

  const auto summary = SplitCrLf(ReadBytes(t.dir.Path() / "SUMMARY.TMD"));
  ASSERT_EQ(summary.size(), 901u);
  EXPECT_EQ(summary[0], "\"Acme Trading        \",1,\"2027\"");
  for (std::size_t i = 1; i < summary.size(); ++i) ASSERT_EQ(summary[i], "0") << "line " << i + 1;

  for (const char* month : kCalendar) {
    SCOPED_TRACE(month);
    const auto lines = SplitCrLf(ReadBytes(t.dir.Path() / (std::string(month) + ".TMD")));
    ASSERT_EQ(lines.size(), 498u);
    for (std::size_t i = 0; i < 467; ++i) ASSERT_EQ(lines[i], "0") << "line " << i + 1;
    for (std::size_t i = 467; i < 498; ++i) ASSERT_EQ(lines[i], "\"\"") << "line " << i + 1;
  }
  EXPECT_EQ(ReadBytes(t.dir.Path() / "ACCTNAME.TMD"), "titles stay\r\n");

  const LedgerState& s = t.state;
  EXPECT_EQ(s.CompanyName, PadTo("Acme Trading", kCompanyWidth));
  EXPECT_EQ(s.CurrentYear, "2027");
  EXPECT_EQ(s.StartMonth, 1);
  EXPECT_EQ(s.WorkingMonth, "AUG");
  EXPECT_EQ(s.PreviousMonth, "JUL");
  EXPECT_EQ(s.PEEntries.Count, 0);
  EXPECT_EQ(s.PETotals(3, 4), 0);
  EXPECT_EQ(s.PETotals(3, 5), 0);
  EXPECT_EQ(s.SITotals(2, 4), 0);
  EXPECT_EQ(s.QuickAmounts(1, 2), 0);
  EXPECT_EQ(s.DailyComments(1), "");
  EXPECT_EQ(s.PLByMonth(1, 3), 0);
  EXPECT_EQ(s.PLByQuarter(1, 1), 0);
  EXPECT_EQ(s.PETitles(1), PadTo("Expense 1", kTitleWidth));

  EXPECT_EQ(Cut(t.screen.RowText(17), 20, 30), "New Files Created Successfully");
  // The months go in the order of the year being replaced (JUL..JUN); the
  // main menu rebuilds the names afterwards.
  EXPECT_EQ(Cut(t.screen.RowText(11), 17, 19), "Creating : JUN     ");
  EXPECT_EQ(Cut(t.screen.RowText(6), 17, 40), std::string(40, ' '));
  EXPECT_EQ(t.terminal.pauses, 1);

  // Last year, kept whole in a subfolder named after it, said inside the
  // box above the success line.
  ExpectOldBooksIn(t.dir.Path() / "2025");
  EXPECT_EQ(Listing(t.dir.Path() / "2025").size(), 14u);
  EXPECT_EQ(Cut(t.screen.RowText(15), 15, 45),
            "\xBA    Last year kept in 2025/" + std::string(16, ' ') + "\xBA");
  // Nothing else was left in the books folder.
  std::vector<std::string> expected = YearBookNames();
  expected.push_back("2025/");
  expected.push_back("HISTORY.TXT");  // the new year's, begun by the set-up
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(t.dir.Path()), expected);
}

// Each set-up keeps the year it closes; a second set-up closing a year of
// the same name keeps it beside the first.
TEST_F(NewYearTest, EachYearClosedIsKeptInItsOwnFolder) {
  Complete("Acme Trading", "2025");
  const std::string closedOnce = ReadBytes(t.dir.Path() / "SUMMARY.TMD");
  Complete("Acme Trading", "2026");
  EXPECT_EQ(Cut(t.screen.RowText(15), 20, 25), "Last year kept in 2025-2/");
  ExpectOldBooksIn(t.dir.Path() / "2025");
  EXPECT_EQ(ReadBytes(t.dir.Path() / "2025-2" / "SUMMARY.TMD"), closedOnce);
  EXPECT_EQ(ReadBytes(t.dir.Path() / "2025-2" / "ACCTNAME.TMD"), "titles stay\r\n");
}

TEST_F(NewYearTest, DeclinedSetUpsCreateAndChangeNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"Esc in the company field", {"A", "c", "m", "e", keys::kEsc}},
      {"Esc in the year field", {"A", "c", "m", "e", keys::kEnter, "2", keys::kEsc}},
      {"Enter at the space-bar prompt",
       {"A", "c", "m", "e", keys::kEnter, "2", "0", "2", "6", keys::kEnter, keys::kEnter}},
      {"N at the warning", {"A", "c", "m", "e", keys::kDown, "2", "0", "2", "6", keys::kDown, " ", "N"}},
      {"n at the warning", {"A", "c", "m", "e", keys::kEnter, "2", "0", "2", "6", keys::kEnter, " ", "n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& key : c.keys) t.terminal.queue.push_back(key);
    NewYearSetUp(t.program);
    EXPECT_TRUE(t.terminal.Empty());
    EXPECT_EQ(t.state.CompanyName, PadTo("Old Name", kCompanyWidth));
    EXPECT_EQ(t.state.CurrentYear, "2025");
    EXPECT_EQ(t.state.StartMonth, 7);
    EXPECT_EQ(t.state.PEEntries.Count, 1);
    EXPECT_EQ(t.state.PETotals(3, 4), 9.5);
    ExpectOldBooksIn(t.dir.Path());
    EXPECT_EQ(Listing(t.dir.Path()).size(), 14u);  // no kept folder
    EXPECT_EQ(t.terminal.pauses, 0);
    EXPECT_EQ(t.terminal.beeps, 0);
  }
}

// The year field takes only a year every command can date entries by: any
// other text beeps and the field is edited again; the books are unchanged
// until a year is typed that is one.
TEST_F(NewYearTest, OnlyAYearTheCommandsCanUseIsTaken) {
  for (const char* bad : {"../.", "20X6", "0000", "9999", "26", "    ", " 202"}) {
    SCOPED_TRACE(bad);
    t.terminal.beeps = 0;
    t.terminal.Type("Acme");
    t.terminal.Keys({keys::kEnter});
    t.terminal.Type(bad);
    // Refused: the field is edited again; Esc then leaves with nothing made.
    t.terminal.Keys({keys::kEnter, keys::kEsc});
    NewYearSetUp(t.program);
    EXPECT_TRUE(t.terminal.Empty());
    EXPECT_EQ(t.terminal.beeps, 1);
    EXPECT_EQ(t.state.CurrentYear, "2025");
    ExpectOldBooksIn(t.dir.Path());
    EXPECT_EQ(Listing(t.dir.Path()).size(), 14u);
  }
  // A bad year, then a good one typed over it in the same field.
  t.terminal.Type("Acme");
  t.terminal.Keys({keys::kEnter});
  t.terminal.Type("20X6");
  t.terminal.Keys({keys::kEnter, keys::kHome});
  t.terminal.Type("2026");
  t.terminal.Keys({keys::kEnter, " ", "y"});
  NewYearSetUp(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_EQ(t.state.CurrentYear, "2026");
}

TEST_F(NewYearTest, FieldsPromptsAndKeys) {
  std::vector<Page> waits;
  t.terminal.onKeyWait = [&] { waits.push_back(t.screen.PageCells(0)); };
  // Up in the company field beeps and stays; Up in the year field goes back
  // with the company text kept; stray keys at the space-bar prompt are
  // ignored without a beep; at the warning they beep.
  t.terminal.Keys({"A", "b", keys::kUp, keys::kEnter, "2", "0", "2", "6", keys::kUp, keys::kEnd, keys::kRight, keys::kRight,
                   "c", keys::kEnter,
                   keys::kEnter, "a", keys::kEsc, " ", "x", keys::kEsc, "Y"});
  NewYearSetUp(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  EXPECT_EQ(t.terminal.beeps, 4);  // Up, End, x and Esc
  EXPECT_EQ(t.state.CompanyName, PadTo("Abc", kCompanyWidth));
  EXPECT_EQ(t.state.CurrentYear, "2026");

  auto text = [&](const Page& page, int row, int col, int width) {
    std::string out;
    for (int c = col; c < col + width; ++c) out.push_back(static_cast<char>(page[row - 1][c - 1].ch));
    return out;
  };
  ASSERT_EQ(waits.size(), 21u);
  const Page& first = waits[0];
  EXPECT_EQ(text(first, 3, 15, 35), "Create Monthly files for a New Year");
  EXPECT_EQ(first[2][14].fg, 14);
  EXPECT_EQ(first[3][14].ch, 0xC9);   // box at row 4, column 15
  EXPECT_EQ(first[3][58].ch, 0xBB);   // width 45
  EXPECT_EQ(first[17][14].ch, 0xC8);  // height 15
  EXPECT_EQ(text(first, 6, 17, 35), "Company Name:[                    ]");
  EXPECT_EQ(text(first, 7, 17, 19), "Current Year:[    ]");

  const Page& prompt = waits[15];  // the "a" at the space-bar prompt
  EXPECT_EQ(text(prompt, 10, 17, 38), "Hit space bar to create new data files");
  EXPECT_EQ(text(prompt, 11, 17, 22), "Hit \x11\xC4\xC4\xD9 for Main Menu");
  EXPECT_EQ(text(prompt, 6, 17, 35), "Company Name:[Abc                 ]");

  const Page& warning = waits[18];  // the "x"
  EXPECT_EQ(text(warning, 10, 17, 38), "WARNING This program will erase       ");
  EXPECT_EQ(warning[9][16].fg, 28);
  EXPECT_EQ(warning[9][24].fg, 7);
  EXPECT_EQ(text(warning, 11, 17, 35), "        all existing data files    ");
  EXPECT_EQ(text(warning, 13, 17, 37), "Type    Y to proceed    N to stop    ");
  EXPECT_EQ(warning[12][16].fg, 7);
  EXPECT_EQ(warning[12][24].fg, 10);
  EXPECT_EQ(warning[12][40].fg, 12);
}

// A fault while the thirteen files are committed: the summary's temporary
// cannot be made. At the trap last year is kept whole, every file of the
// books is still last year's and so is the state in memory; after the key
// the commit is made again, whole.
TEST_F(NewYearTest, AFaultWhileWritingTheNewYearIsRetriedAfterAKey) {
  FailFirstSave fault(t, "SUMMARY.TMD");
  bool oldBooksAtTrap = false;
  bool keptAtTrap = false;
  std::string nameAtTrap;
  fault.onTrap = [&] {
    oldBooksAtTrap = true;
    for (const auto& [name, bytes] : oldBooks)
      if (ReadBytes(t.dir.Path() / name) != bytes) oldBooksAtTrap = false;
    keptAtTrap = std::filesystem::exists(t.dir.Path() / "2025" / "DEC.TMD");
    nameAtTrap = t.state.CompanyName;
  };
  Complete("Acme Trading", "2027");
  EXPECT_EQ(fault.trapWaits, 1);
  EXPECT_TRUE(oldBooksAtTrap);
  EXPECT_TRUE(keptAtTrap);
  EXPECT_EQ(nameAtTrap, PadTo("Old Name", kCompanyWidth));
  // The texts stand where they stood, the last month's on show.
  EXPECT_EQ(Cut(fault.RowAtTrap(11), 17, 19), "Creating : JUN     ");
  EXPECT_EQ(SplitCrLf(ReadBytes(t.dir.Path() / "SUMMARY.TMD"))[0], "\"Acme Trading        \",1,\"2027\"");
  EXPECT_EQ(SplitCrLf(ReadBytes(t.dir.Path() / "AUG.TMD")).size(), 498u);
  EXPECT_EQ(t.state.CompanyName, PadTo("Acme Trading", kCompanyWidth));
  ExpectOldBooksIn(t.dir.Path() / "2025");
}

// A fault while last year is copied (the disk fills): nothing of the new
// year is written and no half-made kept folder stands; after the key the
// copy is made again from the start.
TEST_F(NewYearTest, AFaultWhileKeepingLastYearIsRetriedBeforeAnythingIsWritten) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 512;  // every book file is larger
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  int trapWaits = 0;
  std::vector<std::string> listingAtTrap;
  std::string summaryAtTrap;
  t.terminal.onKeyWait = [&] {
    if (Cut(t.screen.RowText(25), 45, 24) != "Hit any key to continue.") return;
    ++trapWaits;
    listingAtTrap = Listing(t.dir.Path());
    summaryAtTrap = ReadBytes(t.dir.Path() / "SUMMARY.TMD");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    t.terminal.queue.push_front(" ");
  };
  Complete("Acme Trading", "2027");
  EXPECT_EQ(trapWaits, 1);
  std::vector<std::string> before = YearBookNames();
  std::sort(before.begin(), before.end());
  EXPECT_EQ(listingAtTrap, before);
  EXPECT_EQ(summaryAtTrap, oldBooks["SUMMARY.TMD"]);
  ExpectOldBooksIn(t.dir.Path() / "2025");
  EXPECT_EQ(Listing(t.dir.Path()).size(), 16u);  // and HISTORY.TXT
  EXPECT_EQ(SplitCrLf(ReadBytes(t.dir.Path() / "SUMMARY.TMD"))[0], "\"Acme Trading        \",1,\"2027\"");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
}

}  // namespace
}  // namespace tallimon
