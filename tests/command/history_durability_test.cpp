// The history after a crash, a restore and an unfinished save: a torn
// change set with no record is cut (and the readers see it cut already), a
// restore from a backup is a change made outside the program and never
// shortens the history, every reader takes a standing record's view as
// the recovery will leave it, and a new history is as private as the books.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <sstream>

#include "books/entry_tables.h"
#include "cli/command_line.h"
#include "command/books_access.h"
#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "datafiles/new_year.h"
#include "history/history_file.h"
#include "ledgers/ledger_fixture.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

using Books = std::map<std::string, std::string>;

class Durability : public ::testing::Test {
 public:
  void SetUp() override { t.CopyDemoBooks(); }
  const std::filesystem::path& Dir() const { return t.dir.Path(); }
  Books BookBytes(const std::filesystem::path& dir) const {
    Books books;
    for (const std::string& name : YearBookNames()) books[name] = ReadBytes(dir / name);
    return books;
  }
  void PutBooks(const std::filesystem::path& dir, const Books& books) {
    for (const auto& [name, bytes] : books) WriteBytes(dir / name, bytes);
  }
  std::string History() const { return ReadBytes(Dir() / kHistoryFileName); }
  // The command's status and its output, on the books in dir.
  std::pair<int, std::string> Run(const std::filesystem::path& dir, std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", dir.string()});
    FixedClock clock;
    std::ostringstream out, err;
    const int status = RunCommandLine(args, out, err, clock);
    return {status, out.str() + err.str()};
  }
  void ChangeApril(int day, double amount) {
    CommandBooks books(Dir(), BooksAccess::kWrite);
    LedgerState& state = books.State();
    LoadWorkingMonth(state, Dir(), 4);
    AppendEntry(state, EntryKind::PE, Entry(day, "Corner Shop", 26, amount));
    SaveMonthAndSummary(state, Dir(), "APR", "Entering P/E");
  }
  void Recover() { CommandBooks writer(Dir(), BooksAccess::kWrite); }

  TestProgram t;
};

// Books copied back from a backup stand as no change of the history left
// them: check says so (status 1), nothing cuts the history, and a repair
// records them as a change of their own.
TEST_F(Durability, ARestoreFromABackupIsAnOutsideChangeAndKeepsTheHistory) {
  ChangeApril(3, 12.5);
  const Books backup = BookBytes(Dir());
  ChangeApril(4, 2.5);
  const std::string history = History();
  PutBooks(Dir(), backup);

  const auto [status, text] = Run(Dir(), {"check"});
  EXPECT_EQ(status, 1) << text;
  EXPECT_NE(text.find("APR.TMD was changed outside the program after change 2"), std::string::npos) << text;
  EXPECT_NE(text.find("SUMMARY.TMD was changed outside the program after change 2"), std::string::npos) << text;
  EXPECT_EQ(History(), history);
  Recover();
  EXPECT_EQ(History(), history);
  EXPECT_NE(Run(Dir(), {"history"}).second.find("2  "), std::string::npos);

  EXPECT_EQ(Run(Dir(), {"check", "--repair"}).first, 0);
  EXPECT_EQ(History().substr(0, history.size()), history);
  EXPECT_EQ(ReadHistory(History()).sets.size(), 3u);
  EXPECT_EQ(Run(Dir(), {"check"}).first, 0);
  EXPECT_EQ(BookBytes(Dir()), backup);
}

// The torn remains of a change set that no record promises are cut by the
// next writer, and every reader sees them cut before that. A tail that is
// no change set's start is damage: reported, and left as it is.
TEST_F(Durability, ATornChangeSetWithNoRecordIsCutAndTheReadersAgree) {
  ChangeApril(3, 12.5);
  const Books books = BookBytes(Dir());
  const std::string whole = History();
  ChangeApril(4, 2.5);
  const std::string added = History().substr(whole.size());
  ASSERT_TRUE(added.starts_with("change 2 "));
  struct Case {
    const char* name;
    std::string tail;
    bool cut;
  };
  const Case cases[] = {
      {"half a change set", added.substr(0, added.size() / 2), true},
      {"all but its blank line", added.substr(0, added.size() - 1), true},
      {"its first bytes", "chan", true},
      {"grown with NULs", added.substr(0, 40) + std::string(300, '\0'), true},
      {"NULs alone", std::string(512, '\0'), true},
      {"a stranger's line", "hello there\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutBooks(Dir(), books);
    WriteBytes(Dir() / kHistoryFileName, whole + c.tail);
    const auto [status, text] = Run(Dir(), {"check"});
    const auto listing = Run(Dir(), {"history"});
    Recover();
    if (!c.cut) {
      EXPECT_EQ(status, 1) << text;
      EXPECT_NE(text.find("HISTORY.TXT is damaged"), std::string::npos) << text;
      EXPECT_EQ(History(), whole + c.tail);
      continue;
    }
    EXPECT_EQ(status, 0) << text;
    EXPECT_NE(text.find("HISTORY.TXT is whole; the books stand as change 1 left them."), std::string::npos) << text;
    EXPECT_EQ(History(), whole);
    EXPECT_EQ(Run(Dir(), {"check"}), (std::pair<int, std::string>{status, text}));
    EXPECT_EQ(Run(Dir(), {"history"}), listing);
  }
}

// The first change torn: no history is left, and check says nothing of
// one; a history that is only its header says nothing either.
TEST_F(Durability, AHistoryOfNoChangeSaysNothing) {
  const std::string agrees = "SUMMARY.TMD agrees with the twelve month files.\n";
  ChangeApril(3, 12.5);
  const std::string first = History();
  for (const std::string& left : {first.substr(0, first.size() / 2), std::string(kHistoryHeader), std::string()}) {
    WriteBytes(Dir() / kHistoryFileName, left);
    EXPECT_EQ(Run(Dir(), {"check"}), (std::pair<int, std::string>{0, agrees}));
    EXPECT_EQ(Run(Dir(), {"history"}).second, "No change has been recorded in HISTORY.TXT yet.\n");
  }
  Recover();
  // A save begins the history afresh over an empty file.
  ChangeApril(5, 1.5);
  EXPECT_EQ(ReadHistory(History()).sets.size(), 1u);
  EXPECT_EQ(ReadHistory(History()).fault, "");
}

// A reader meeting a killed writer's record judges the books and the
// history as the recovery will leave them: a record that never decided
// keeps the outside change check reports; a new year's decided record
// shows the new year in every reader.
TEST_F(Durability, EveryReaderTakesTheViewTheRecoveryLeaves) {
  ChangeApril(3, 12.5);
  std::string jan = ReadBytes(Dir() / "JAN.TMD");
  jan.replace(jan.rfind("\"\"\r\n"), 2, "\"x\"");  // the last day's comment, written by hand
  WriteBytes(Dir() / "JAN.TMD", jan);
  // A record whose temporary never reached the disk: nothing was decided.
  WriteBytes(Dir() / ".tallimon-commit",
             "tallimon commit 2\n.APR.TMD.1-1-0123456789abcdef.tmp APR.TMD 10 0123456789abcdef\nend\n");
  const auto before = Run(Dir(), {"check"});
  EXPECT_NE(before.second.find("JAN.TMD was changed outside the program"), std::string::npos) << before.second;
  Recover();
  EXPECT_EQ(Run(Dir(), {"check"}), before);

  // The new year, made whole in a copy, then left in Dir as a commit
  // decided but not carried out: the temporaries and the record.
  TestProgram copy;
  for (const auto& entry : std::filesystem::directory_iterator(Dir()))
    WriteBytes(copy.dir.Path() / entry.path().filename(), ReadBytes(entry.path()));
  std::vector<DiskStep> steps;
  {
    CommandBooks books(copy.dir.Path(), BooksAccess::kWrite);
    WatchDiskSteps(&steps);
    WriteNewYearFiles(FreshYear(books.State(), "Acme", "2027"), copy.dir.Path());
    WatchDiskSteps(nullptr);
  }
  // Every file the commit made (its temporaries and its record), none of
  // its renames.
  for (const DiskStep& step : steps)
    if (step.kind == DiskStep::kCreate) WriteBytes(Dir() / step.name, step.bytes);
  const std::string history = ReadBytes(copy.dir.Path() / kHistoryFileName);
  const std::vector<std::vector<std::string>> readers{{"check"}, {"history"}, {"export", "csv"}, {"undo"}};
  for (const std::vector<std::string>& reader : readers) {
    SCOPED_TRACE(reader[0]);
    EXPECT_EQ(Run(Dir(), reader), Run(copy.dir.Path(), reader));
  }
  Recover();
  EXPECT_EQ(BookBytes(Dir()), BookBytes(copy.dir.Path()));
  EXPECT_EQ(History(), history);
}

// A history made beside private books is as private: the first change's,
// and a new year's.
TEST_F(Durability, TheHistoryTakesTheBooksMode) {
  for (const auto& entry : std::filesystem::directory_iterator(Dir())) ::chmod(entry.path().c_str(), 0600);
  ChangeApril(3, 12.5);
  struct stat st {};
  ASSERT_EQ(::stat((Dir() / kHistoryFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::filesystem::remove(Dir() / kHistoryFileName);
  {
    CommandBooks books(Dir(), BooksAccess::kWrite);
    WriteNewYearFiles(FreshYear(books.State(), "Acme", "2027"), Dir());
  }
  ASSERT_EQ(::stat((Dir() / kHistoryFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace tallimon::testing
