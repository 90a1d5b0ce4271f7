// The books' history: each kind of change recorded in words and taken
// back to the same bytes, undo refused when the entries changed since,
// check telling a change made outside the program, and a damaged history
// that stops nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "datafiles/new_year.h"
#include "history/history_fixture.h"
#include "history/told_lines.h"
#include "ledgers/sort_entries.h"

namespace tallimon::testing {
namespace {

// A history of the program's own under another header, the change sets
// stripped chooses (by number) without their kind, each chained and
// checked again as a program of that form would have written it.
std::string Rewritten(const std::string& history, const std::string& header,
                      const std::function<bool(int)>& stripped = [](int) { return true; }) {
  std::string out = header;
  std::size_t at = history.find('\n') + 1;
  std::uint64_t previous = 0;
  for (int number = 1; at < history.size(); ++number) {
    const std::size_t end = history.find("\n\n", at) + 2;
    std::string set = history.substr(at, end - at);
    at = end;
    if (stripped(number)) {
      const std::size_t colon = set.find(": ");
      const std::size_t space = set.rfind(' ', colon);
      set.erase(space, colon - space);
    }
    const std::size_t check = set.rfind("  check ");
    std::string text = set.substr(0, check) + "  check " + CheckHex(previous) + " " + set.substr(check + 8 + 17, 16);
    text += " " + CheckHex(BytesCheck(text)) + "\n\n";
    previous = BytesCheck(text);
    out += text;
  }
  return out;
}

// Each writer's kind of change: the words it is told in, and an undo that
// leaves every book file as it was before.
TEST_F(History, EachKindOfChangeIsToldAndTakenBackToTheSameBytes) {
  struct Case {
    const char* name;
    std::function<void(History&)> change;
    std::string told;  // a line the change set must hold
  };
  const std::vector<Case> cases = {
      {"entered", [](History& h) { h.ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E"); },
       "P/E entry 30 added: 3 \"Corner Shop\" \"\" \"\" 26 12.5"},
      {"edited", [](History& h) {
         h.ChangeApril([](LedgerState& s) {
           EntryRecord e = s.PEEntries(2);
           e.Amount = e.Amount + 10;
           e.PaidTo = PadTo("Caf\x82 Ren\x82", 30);  // code page 437: é
           ReplaceEntry(s, EntryKind::PE, 2, e);
         }, "Editing P/E");
       },
       "APR P/E entry 2 now: "},
      {"deleted", [](History& h) {
         h.ChangeApril([](LedgerState& s) { MarkEntryDeleted(s, EntryKind::DetailedSI, 3, s.DetailedSIEntries(3).Account, s.DetailedSIEntries(3).Amount); }, "Deleting S/I");
       },
       "APR S/I entry 3 deleted: "},
      {"sorted", [](History& h) { h.ChangeApril([](LedgerState& s) { SortEntries(6, s.PEEntries.Count, s.PEEntries); }, "Sort entries"); },
       "sorted:"},
      {"quick amount", [](History& h) {
         h.ChangeApril([](LedgerState& s) {
           s.QuickAmounts(5, 2) = s.QuickAmounts(5, 2) + 40.25;
           s.SITotals(2, s.MonthColumn) = s.SITotals(2, s.MonthColumn) + 40.25;
         }, "Quick S/I amounts");
       },
       "APR quick day 5 S/I 2: "},
      {"comment", [](History& h) { h.ChangeApril([](LedgerState& s) { s.DailyComments(9) = PadTo("rain -> slow day", 30); }, "Daily comments"); },
       "APR comment day 9: \"\" -> \"rain -> slow day              \""},
      {"title", [](History& h) {
         CommandBooks books(h.Dir(), BooksAccess::kWrite);
         books.State().PETitles(7) = PadTo("Bank Fees", 14);
         WriteTitlesFile(books.State(), h.Dir(), "Account titles editor");
       },
       "ACCTNAME line 7, P/E 7: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Books before = BookBytes();
    const std::size_t sets = std::filesystem::exists(Dir() / kHistoryFileName) ? Read().sets.size() : 0;
    c.change(*this);
    const tallimon::History history = Read();
    ASSERT_EQ(history.fault, "");
    ASSERT_EQ(history.sets.size(), sets + 1);
    const ChangeSet& set = history.sets.back();
    bool found = false;
    for (const std::string& line : set.lines) found = found || line.find(c.told) != std::string::npos;
    EXPECT_TRUE(found) << "no line holds " << c.told << "\n" << ReadBytes(Dir() / kHistoryFileName);
    EXPECT_EQ(Run({"check"}), 0) << out.str();
    EXPECT_NE(out.str().find("the books stand as change " + std::to_string(set.number) + " left them"), std::string::npos);
    EXPECT_EQ(Run({"undo"}), 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("A preview"), std::string::npos);
    EXPECT_EQ(Run({"undo", "--apply"}), 0) << out.str() << err.str();
    EXPECT_EQ(BookBytes(), before);
    EXPECT_EQ(Read().sets.back().Undoes(), set.number);
    EXPECT_EQ(Run({"check"}), 0) << out.str();
  }
  // An undo is itself a change: taking it back puts the title back.
  const int last = Read().sets.back().number;
  EXPECT_EQ(Run({"undo", std::to_string(last), "--apply"}), 0) << out.str() << err.str();
  EXPECT_EQ(ReadBytes(Dir() / kTitlesFileName).substr(6 * 18, 16), "\"Bank Fees     \"");
}

// An import's entries in several months, taken back: the books as they
// were, byte for byte.
TEST_F(History, AnImportTakenBackLeavesTheBooksAsTheyWere) {
  WriteBytes(Dir() / "may.csv",
             "Date,Description,Amount\n05/02/2026,CITY POWER & LIGHT,-212.18\n05/03/2026,HILLTOP CAFE ORDER,1240.00\n"
             "06/04/2026,CITY POWER & LIGHT,-199.00\n");
  WriteBytes(Dir() / "import.rules", "dates MDY\npayee city power => P/E 35\npayee hilltop => S/I 4\n");
  const Books before = BookBytes();
  ASSERT_EQ(Run({"import", (Dir() / "may.csv").string(), "--apply"}), 0) << out.str() << err.str();
  ASSERT_NE(BookBytes(), before);
  EXPECT_EQ(Read().sets.back().what, "import may.csv");
  EXPECT_EQ(Run({"history"}), 0);
  EXPECT_NE(out.str().find("import may.csv"), std::string::npos) << out.str();
  EXPECT_EQ(Run({"undo", "--apply"}), 0) << out.str() << err.str();
  EXPECT_EQ(BookBytes(), before);
}

// A deletion taken back after later entries came and went before it: the
// entry comes back in its place. An edit of an entry changed since is
// refused, naming it.
TEST_F(History, ADeletedEntryComesBackInItsPlaceAndAChangedOneIsRefused) {
  const Books first = BookBytes();
  ChangeApril([](LedgerState& s) { MarkEntryDeleted(s, EntryKind::PE, 5, s.PEEntries(5).Account, s.PEEntries(5).Amount); }, "Deleting P/E");
  ChangeApril([](LedgerState& s) { MarkEntryDeleted(s, EntryKind::PE, 1, s.PEEntries(1).Account, s.PEEntries(1).Amount); }, "Deleting P/E");
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(20, "Late", 26, 1)); }, "Entering P/E");
  const Books three = BookBytes();
  // The first deletion taken back out of turn: entry 5 comes back between
  // entries 4 and 6, though entry 1 has gone since and one came after.
  EXPECT_EQ(Run({"undo", "1", "--apply"}), 0) << out.str() << err.str();
  EXPECT_NE(out.str().find("P/E entry put back: 4 APR, Dairy Fresh Co"), std::string::npos) << out.str();
  {
    CommandBooks books(Dir(), BooksAccess::kRead);
    LedgerState state = books.State();
    LoadWorkingMonth(state, Dir(), 4);
    LedgerState before = books.State();
    WriteBytes(Dir() / "OLD.TMD", first.at("APR.TMD"));
    ReadMonthFileNamed(before, Dir(), "OLD");
    for (int slot = 4; slot <= 6; ++slot)
      EXPECT_EQ(state.PEEntries(slot - 1).PaidTo, before.PEEntries(slot).PaidTo) << slot;
    std::filesystem::remove(Dir() / "OLD.TMD");
  }
  // The other two taken back as well: the books from before all three.
  EXPECT_EQ(Run({"undo", "--apply"}), 0) << out.str() << err.str();
  EXPECT_EQ(Run({"undo", "--apply"}), 0) << out.str() << err.str();
  EXPECT_EQ(BookBytes(), first);
  EXPECT_NE(BookBytes(), three);
  EXPECT_EQ(Run({"undo"}), 1);  // nothing left to take back
  EXPECT_NE(err.str().find("no change to take back"), std::string::npos) << err.str();

  ChangeApril([](LedgerState& s) {
    EntryRecord e = s.PEEntries(4);
    e.Amount = e.Amount + 1;
    ReplaceEntry(s, EntryKind::PE, 4, e);
  }, "Editing P/E");
  const int edit = Read().sets.back().number;
  ChangeApril([](LedgerState& s) {
    EntryRecord e = s.PEEntries(4);
    e.Day = 28;
    ReplaceEntry(s, EntryKind::PE, 4, e);
  }, "Editing P/E");
  const Books now = BookBytes();
  EXPECT_EQ(Run({"undo", std::to_string(edit), "--apply"}), 1);
  EXPECT_NE(out.str().find("APR P/E entry 4 changed by change " + std::to_string(edit + 1)), std::string::npos)
      << out.str();
  EXPECT_EQ(BookBytes(), now);
}

// A change made with an editor: check names the file (status 1), a repair
// records it as a change of its own, and an undo across it is refused.
TEST_F(History, AChangeMadeOutsideIsReportedAndRecordedByARepair) {
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E");
  std::string summary = ReadBytes(Dir() / "SUMMARY.TMD");
  summary.replace(summary.find(",1,"), 3, ",7,");
  WriteBytes(Dir() / "SUMMARY.TMD", summary);
  EXPECT_EQ(Run({"check"}), 1);
  EXPECT_NE(out.str().find("SUMMARY.TMD was changed outside the program after change 1"), std::string::npos)
      << out.str();
  EXPECT_EQ(Run({"check", "--repair"}), 0) << out.str() << err.str();
  const tallimon::History history = Read();
  ASSERT_EQ(history.sets.size(), 3u);  // the outside change, then the totals the move needs
  EXPECT_EQ(history.sets[1].lines, std::vector<std::string>{"SUMMARY.TMD changed outside the program"});
  EXPECT_EQ(Run({"check"}), 0) << out.str();
  EXPECT_EQ(Run({"undo", "2"}), 1);
  EXPECT_NE(out.str().find("cannot be taken back"), std::string::npos) << out.str();
}

// A save gives each file the check of the bytes it found, also when the
// same run saved that file before and someone changed it in between.
TEST_F(History, ASaveAfterAnOutsideChangeGivesTheCheckOfWhatItFound) {
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E");
  std::string summary = ReadBytes(Dir() / "SUMMARY.TMD");
  const std::size_t second = summary.find("\r\n") + 2;
  summary.replace(second, summary.find("\r\n", second) - second, "12.5");
  WriteBytes(Dir() / "SUMMARY.TMD", summary);
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(4, "Corner Shop", 26, 7.25)); }, "Entering P/E");
  const tallimon::History history = Read();
  ASSERT_EQ(history.sets.size(), 2u) << history.fault;
  bool told = false;
  for (const ChangeSet::File& file : history.sets[1].files) {
    if (file.name != "SUMMARY.TMD") continue;
    told = true;
    EXPECT_EQ(file.oldCheck, CheckHex(BytesCheck(summary)));
  }
  EXPECT_TRUE(told);
}

// A damaged history is reported and left as it is; the books open and
// save as ever. A hand edit of a change set is found by its own check, the
// newest one's too, and a listing goes down to the damage.
TEST_F(History, ADamagedHistoryIsReportedAndStopsNothing) {
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E");
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(4, "Corner Shop", 26, 2.5)); }, "Entering P/E");
  const std::string whole = ReadBytes(Dir() / kHistoryFileName);
  std::string history = whole;
  history[history.find("Corner Shop")] = 'c';
  WriteBytes(Dir() / kHistoryFileName, history);
  EXPECT_EQ(Run({"check"}), 1);
  EXPECT_NE(out.str().find("HISTORY.TXT is damaged: line 21: change 2 does not follow from the one before it (change 1 "
                           "was changed since)"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(Run({"history"}), 1);
  EXPECT_TRUE(out.str().starts_with("2  ")) << out.str();
  EXPECT_EQ(out.str().find("\n1  "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("HISTORY.TXT is damaged: line 21"), std::string::npos) << out.str();
  // The newest change set, which no later one checks.
  history = whole;
  history[history.rfind("Corner Shop")] = 'c';
  WriteBytes(Dir() / kHistoryFileName, history);
  EXPECT_EQ(Run({"check"}), 1);
  EXPECT_NE(out.str().find("change 2 is damaged: it was changed since it was written"), std::string::npos) << out.str();
  const std::string apr = ReadBytes(Dir() / "APR.TMD");
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(5, "Corner Shop", 26, 3.5)); }, "Entering P/E");
  EXPECT_NE(ReadBytes(Dir() / "APR.TMD"), apr);
  EXPECT_EQ(Run({"undo", "--apply"}), 1);
  EXPECT_NE(err.str().find("HISTORY.TXT is damaged: line "), std::string::npos) << err.str();
  // Cut short at its end, the history still reads as far as it is whole.
  WriteBytes(Dir() / kHistoryFileName, whole.substr(0, whole.size() - 20));
  EXPECT_EQ(ReadHistory(ReadBytes(Dir() / kHistoryFileName)).sets.size(), 1u);
}

// The new-year set-up begins a new history, and is not taken back: last
// year stands in its kept copy, with the history it had.
TEST_F(History, TheNewYearBeginsAHistoryOfItsOwn) {
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E");
  const std::string lastYear = ReadBytes(Dir() / kHistoryFileName);
  {
    CommandBooks books(Dir(), BooksAccess::kWrite);
    const std::string kept = KeepYearBooks(Dir(), books.State().CurrentYear);
    EXPECT_EQ(ReadBytes(Dir() / kept / kHistoryFileName), lastYear);
    WriteNewYearFiles(FreshYear(books.State(), "Acme", "2027"), Dir());
  }
  const tallimon::History history = Read();
  ASSERT_EQ(history.sets.size(), 1u);
  EXPECT_EQ(history.sets[0].what, "Create Monthly Files for a New Year");
  EXPECT_EQ(history.sets[0].kind, ChangeKind::kNewYear);
  EXPECT_EQ(Run({"check"}), 0) << out.str();
  EXPECT_EQ(Run({"undo"}), 1);
  EXPECT_NE(err.str().find("began this year's books"), std::string::npos) << out.str() << err.str();
  // As a history of the second form wrote it, with no kind: a new year by
  // its words and its files begun afresh, as ever.
  WriteBytes(Dir() / kHistoryFileName, Rewritten(ReadBytes(Dir() / kHistoryFileName), "tallimon history 2\n"));
  EXPECT_EQ(Run({"check"}), 0) << out.str();
  EXPECT_EQ(Run({"undo"}), 1);
  EXPECT_NE(err.str().find("began this year's books"), std::string::npos) << out.str() << err.str();
}

// What made a change is the value its change set records, and undo acts
// on it, not on the words; a history written before change sets gave it
// reads as ever, each change of the kind its words tell; once one gives
// it, every later one must, and a history of the third form promises it
// in every one.
TEST_F(History, WhatMadeAChangeIsAValueItsChangeSetRecords) {
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); },
              "Create Monthly Files, as a stranger's rules might word an entry");
  ASSERT_EQ(Run({"undo", "--apply"}), 0) << out.str() << err.str();
  const std::string own = ReadBytes(Dir() / kHistoryFileName);
  EXPECT_TRUE(own.starts_with(kHistoryHeader));
  EXPECT_NE(own.find(" screen: Create Monthly Files, as"), std::string::npos) << own;
  EXPECT_NE(own.find(" undo: undo of change 1\n"), std::string::npos) << own;
  const tallimon::History history = Read();
  ASSERT_EQ(history.sets.size(), 2u);
  EXPECT_EQ(history.sets[0].kind, ChangeKind::kScreen);
  EXPECT_EQ(history.sets[1].kind, ChangeKind::kUndo);
  EXPECT_EQ(history.sets[1].Undoes(), 1);

  const std::string second = Rewritten(own, "tallimon history 2\n");
  WriteBytes(Dir() / kHistoryFileName, second);
  EXPECT_EQ(Run({"check"}), 0) << out.str();
  EXPECT_EQ(Read().sets[1].kind, ChangeKind::kUndo);
  ASSERT_EQ(Run({"history"}), 0);
  EXPECT_NE(out.str().find("(taken back by change 2)"), std::string::npos) << out.str();
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(4, "Corner Shop", 26, 2.5)); }, "Entering P/E");
  const std::string grown = ReadBytes(Dir() / kHistoryFileName);
  EXPECT_TRUE(grown.starts_with(second));
  EXPECT_EQ(Read().sets[2].kind, ChangeKind::kScreen);
  EXPECT_EQ(Run({"check"}), 0) << out.str();
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(5, "Corner Shop", 26, 3.5)); }, "Entering P/E");
  // The newest stripped of its kind (and checked again), after one that
  // gave its own.
  WriteBytes(Dir() / kHistoryFileName,
             Rewritten(ReadBytes(Dir() / kHistoryFileName), "tallimon history 2\n", [](int n) { return n == 4; }));
  EXPECT_EQ(Run({"check"}), 1) << out.str();
  EXPECT_NE(out.str().find("change 4 does not say what kind of change it is"), std::string::npos) << out.str();

  WriteBytes(Dir() / kHistoryFileName, Rewritten(own, "tallimon history 3\n"));
  EXPECT_EQ(Run({"check"}), 1) << out.str();
  EXPECT_NE(out.str().find("change 1 does not say what kind of change it is"), std::string::npos) << out.str();
  std::string unknown = own;
  unknown.replace(unknown.find(" screen: "), 8, " magic:");
  WriteBytes(Dir() / kHistoryFileName, unknown);
  EXPECT_EQ(Run({"check"}), 1) << out.str();
  EXPECT_NE(out.str().find("a kind of change the program does not write"), std::string::npos) << out.str();
  // A new year is one whatever its words.
  {
    CommandBooks books(Dir(), BooksAccess::kWrite);
    WriteNewYearFiles(FreshYear(books.State(), "Acme", "2027"), Dir(), "Begun afresh");
  }
  EXPECT_EQ(Run({"undo"}), 1);
  EXPECT_NE(err.str().find("began this year's books"), std::string::npos) << out.str() << err.str();
}

// The listing: newest first, one month, one day on, one change whole.
TEST_F(History, TheListingChoosesByMonthDayAndNumber) {
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E");
  {
    CommandBooks books(Dir(), BooksAccess::kWrite);
    LoadWorkingMonth(books.State(), Dir(), 2);
    AppendEntry(books.State(), EntryKind::PE, Entry(3, "February Shop", 26, 1));
    SaveMonthAndSummary(books.State(), Dir(), "FEB", "Entering P/E");
  }
  ASSERT_EQ(Run({"history"}), 0);
  EXPECT_LT(out.str().find("2  "), out.str().find("1  "));
  ASSERT_EQ(Run({"history", "--month", "feb"}), 0);
  EXPECT_EQ(out.str().find("Corner Shop"), std::string::npos);
  EXPECT_NE(out.str().find("February Shop"), std::string::npos);
  ASSERT_EQ(Run({"history", "--since", "2999-01-01"}), 0);
  EXPECT_EQ(out.str(), "");
  ASSERT_EQ(Run({"history", "1"}), 0);
  EXPECT_NE(out.str().find("file APR.TMD"), std::string::npos) << out.str();
  EXPECT_EQ(Run({"history", "9"}), 2);
  EXPECT_EQ(Run({"history", "--month", "13"}), 2);
  EXPECT_EQ(Run({"undo", "--month", "APR"}), 2);
}

// The texts of a book file as the history writes them, and back.
// The words for a month file whose lines are not a month's: the run of lines that changed,
// found the same wherever the change falls, and "replaced" for bytes that
// are not lines ending in CR LF, wherever the fault lies (in what both
// share, or only in one).
TEST(FileChangeWords, TheLinesThatChangedOrReplaced) {
  std::string many, manyChanged;
  for (int i = 1; i <= 100; ++i) {
    many += "line " + std::to_string(i) + "\r\n";
    manyChanged += (i == 50 ? "line fifty" : "line " + std::to_string(i)) + "\r\n";
  }
  std::string strayFarIn = many;
  strayFarIn.insert(300, "\r");
  std::string strayFarInChanged = strayFarIn;
  strayFarInChanged.replace(strayFarInChanged.size() - 5, 3, "CEN");
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string after;
    std::vector<std::string> words;
  };
  const std::vector<std::string> replaced{"JAN.TMD replaced"};
  const Case cases[] = {
      {"a line edited", "a\r\nb\r\nc\r\n", "a\r\nB\r\nc\r\n", {"JAN.TMD line 2 removed: b", "JAN.TMD line 2 added: B"}},
      {"a line edited at its end", "abc\r\nxyz\r\n", "abd\r\nxyz\r\n",
       {"JAN.TMD line 1 removed: abc", "JAN.TMD line 1 added: abd"}},
      {"a line like the last added", "a\r\na\r\n", "a\r\na\r\na\r\n", {"JAN.TMD line 3 added: a"}},
      {"the first line gone", "a\r\nb\r\n", "b\r\n", {"JAN.TMD line 1 removed: a"}},
      {"one line of many", many, manyChanged, {"JAN.TMD line 50 removed: line 50", "JAN.TMD line 50 added: line fifty"}},
      {"a file made", std::nullopt, "a\r\n", {"JAN.TMD line 1 added: a"}},
      {"a lone CR far into what both share", strayFarIn, strayFarInChanged, replaced},
      {"an LF with no CR in what both share", "a\r\nb\nc\r\n", "A\r\nb\nc\r\n", replaced},
      {"no line end after the last line, in both", "a\r\nb", "A\r\nb", replaced},
      {"a lone CR in the new line only", "a\r\nb\r\n", "a\r\nb\rx\r\n", replaced},
      {"the last line end cut", "a\r\nb\r\n", "a\r\nb", replaced},
      {"the old bytes not lines", "a\nb\r\n", "a\r\nb\r\n", replaced},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DescribeFileChange(FileChange{"JAN.TMD", c.before, c.after}), c.words) << c.name;
}

TEST(HistoryText, EveryByteComesBack) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string text = HistoryText(all);
  EXPECT_EQ(BookText(text), all);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(HistoryText("Caf\x82"), "Caf\xC3\xA9");
  EXPECT_EQ(BookText("bad \\x4"), std::nullopt);
  // What stands for a byte is read the same by the reader's check and by
  // the undo that writes it back: one glyph of the code page in its
  // shortest UTF-8, an escape, or printable ASCII; a line end only escaped,
  // and then never in a line of the books.
  struct Form {
    std::string text;
    bool byte;
  };
  const Form forms[] = {
      {"\xC3\xA9", true},          {"\xE2\x96\x91", true},      {"\\x7F", true},  {"\\x0D", false},
      {"\xE0\x83\xA9", false},     {"\xF0\x9F\x98\x80", false}, {"\xC3", false},   {"\xE2\x80\x8F", false},
      {"\xC2\x85", false},         {"\x7F", false},             {"\t", false},
  };
  for (const Form& f : forms) {
    EXPECT_EQ(IsBookTextForm(f.text), f.byte) << f.text;
    if (f.text != "\\x0D") {
      EXPECT_EQ(BookText(f.text).has_value(), f.byte) << f.text;
    }
  }
  // An entry line of the program's own form is told without its padding;
  // any other line is kept whole.
  const std::string line = "7,\"Caf\x82" + std::string(26, ' ') + "\",\"" + std::string(30, ' ') + "\",\"12    \",44,-1976.19";
  EXPECT_EQ(EntryForm(line), "7 \"Caf\xC3\xA9\" \"\" \"12\" 44 -1976.19");
  EXPECT_EQ(EntryLine(EntryForm(line)), line);
  EXPECT_EQ(EntryForm("7,\"short\",\"x\",\"y\",1,2"), "raw 7,\"short\",\"x\",\"y\",1,2");
  EXPECT_EQ(EntryLine(EntryForm("7,\"short\",\"x\",\"y\",1,2")), "7,\"short\",\"x\",\"y\",1,2");
}

}  // namespace
}  // namespace tallimon::testing
