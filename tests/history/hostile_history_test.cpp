// A history written by a stranger: change sets forged onto a real history
// with their chain and their own checks made as the program makes them,
// each refused as damage (status 1, its line named) before anything is
// read, planned or written; and undo walked back over a long history of
// the program's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "datafiles/company_files.h"
#include "history/history_fixture.h"
#include "ledgers/sort_entries.h"

namespace tallimon::testing {
namespace {

class Hostile : public History {
 public:
  // The history with one more change set, chained and checked as the
  // program would have written it. files: its file lines; by default
  // APR.TMD, unchanged.
  std::string Forged(const std::string& history, const std::vector<std::string>& lines,
                     std::vector<ChangeSet::File> files = {}, const std::string& what = "Entering P/E") {
    const LastChangeSet last = FindLastChangeSet(history);
    EXPECT_TRUE(last.found);
    const std::string apr = CheckHex(BytesCheck(ReadBytes(Dir() / "APR.TMD")));
    if (files.empty()) files.push_back({"APR.TMD", apr, apr});
    ChangeSetParts parts;
    parts.number = last.number + 1;
    parts.when = "2027-01-04 10:00:00";
    parts.who = "mallory";
    parts.what = what;
    parts.lines = lines;
    parts.files = files;
    parts.previous = last.check;
    parts.books = last.books;
    return history + ChangeSetBytes(parts);
  }
  // A history of the program's own to forge onto: an entry added to APR.
  std::string OwnHistory() {
    ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E");
    return ReadBytes(Dir() / kHistoryFileName);
  }
};

// Every line a stranger may write where the program would write a change
// of the books, refused by check, history and undo alike; an undo applied
// leaves every file as it was, writes nothing outside the folder, and no
// message is the library's own.
TEST_F(Hostile, EveryLineOutsideWhatTheBooksHoldIsDamage) {
  const std::string zero = CheckHex(0);
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<ChangeSet::File> files;
    int line = 2;  // the faulty line, counted from the forged change set's first line as 1
  };
  const std::string longLine(50000, 'x');
  const std::vector<Case> cases = {
      {"a sort beyond its run", {"APR P/E entries 1 to 2 sorted: 9 1"}, {}},
      {"a sort of other entries", {"APR P/E entries 2 to 3 sorted: 1 2"}, {}},
      {"a sort from entry 0", {"APR P/E entries 0 to 1 sorted: 1 2"}, {}},
      {"a sort that repeats an entry", {"APR P/E entries 1 to 3 sorted: 1 1 1"}, {}},
      {"a sort of too few", {"APR P/E entries 1 to 3 sorted: 2 1"}, {}},
      {"entry 0", {"APR P/E entry 0 added: 3 \"x\" \"\" \"\" 26 1"}, {}},
      {"entry 201", {"APR P/E entry 201 deleted: 3 \"x\" \"\" \"\" 26 1"}, {}},
      {"an entry number past any integer", {"APR P/E entry 18446744073709551584 added: 3 \"x\" \"\" \"\" 26 1"}, {}},
      {"day 99", {"APR P/E entry 1 deleted: 99 \"x\" \"\" \"\" 26 1"}, {}},
      {"account 99", {"APR P/E entry 1 deleted: 3 \"x\" \"\" \"\" 99 1"}, {}},
      {"S/I account 16", {"APR S/I entry 1 deleted: 3 \"x\" \"\" \"\" 16 1"}, {}},
      {"amount 1e308", {"APR P/E entry 1 deleted: 3 \"x\" \"\" \"\" 26 1e308"}, {}},
      {"a paid-to wider than its field", {"APR P/E entry 1 deleted: 3 \"" + std::string(31, 'p') + "\" \"\" \"\" 26 1"}, {}},
      {"a summary total of 1e308", {"SUMMARY line 207, APR P/E 26: 1e308 -> 0"}, {{"SUMMARY.TMD", zero, zero}}},
      {"a summary cell under the wrong name", {"SUMMARY line 207, APR S/I 3: 0 -> 1"}, {{"SUMMARY.TMD", zero, zero}}},
      {"a quick amount past day 31", {"APR quick day 32 S/I 1: 0 -> 1"}, {}},
      {"a quick amount past any integer", {"APR quick day 1 S/I 99999999999999999999: 0 -> 1"}, {}},
      {"a title line past the titles", {"ACCTNAME line 76, S/I 16: \"a\" -> \"b\""}, {{"ACCTNAME.TMD", zero, zero}}},
      {"a line outside the folder", {"../outside.txt line 1 added: PWNED"}, {}},
      {"a line of an absolute path", {"/tmp/outside.txt line 1 removed: x"}, {}},
      {"a line of the history itself", {"HISTORY.TXT line 1 added: x"}, {}},
      {"a file line naming a device", {}, {{"/proc/kmsg", "-", "0000000000000001"}}},
      {"a file line naming a secret", {}, {{"/etc/shadow", zero, zero}}},
      {"a file line outside the folder", {}, {{"../APR.TMD", zero, zero}}},
      {"a text with a line end", {"APR comment day 1: \"\" -> \"a\\x0Ab\""}, {}},
      {"a bidi mark for a byte", {"APR comment day 1: \"\" -> \"\xE2\x80\xAEgnp\""}, {}},
      {"a control byte", {"APR comment day 1: \"\" -> \"\x1B[2J\""}, {}},
      {"a line of 50,000 characters", {longLine}, {}},
      {"a comment of 50,000 characters", {"APR comment day 1: \"" + longLine + "\" -> \"\""}, {}},
      {"a told line of a file it gives no file line for", {"MAY quick day 1 S/I 1: 0 -> 1"}, {}, 4},
  };
  const std::string own = OwnHistory();
  const Books books = BookBytes();
  const std::filesystem::path outside = Dir().parent_path() / "outside.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string forged = Forged(own, c.lines, c.files);
    WriteBytes(Dir() / kHistoryFileName, forged);
    EXPECT_EQ(Run({"check"}), 1);
    const std::string line = std::to_string(std::count(own.begin(), own.end(), '\n') + c.line);
    EXPECT_NE(out.str().find("HISTORY.TXT is damaged: line " + line + ": change 2 is damaged: "), std::string::npos)
        << out.str();
    EXPECT_EQ(Run({"history"}), 1);
    EXPECT_NE(out.str().find("HISTORY.TXT is damaged: line "), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("mallory"), std::string::npos) << out.str();
    for (const bool apply : {false, true}) {
      std::vector<std::string> args{"undo"};
      if (apply) args.push_back("--apply");
      EXPECT_EQ(Run(args), 1) << out.str() << err.str();
      EXPECT_NE(err.str().find("HISTORY.TXT is damaged: line "), std::string::npos) << err.str();
      for (const char* internal : {"stoul", "stoi", "_M_range_check", "bad_alloc", "basic_string"})
        EXPECT_EQ(err.str().find(internal), std::string::npos) << err.str();
    }
    EXPECT_EQ(BookBytes(), books);
    EXPECT_EQ(ReadBytes(Dir() / kHistoryFileName), forged);
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_FALSE(std::filesystem::exists(Dir() / kCommitRecordName));
  }
}

// Lines of the history's own form whose undo would leave a file the books
// then call damaged: the undo is refused and nothing is written.
TEST_F(Hostile, AnUndoThatWouldLeaveAFileTheBooksCannotReadIsRefused) {
  const std::string own = OwnHistory();
  const Books books = BookBytes();
  const std::vector<std::string> apr = *BookLines(ReadBytes(Dir() / "APR.TMD"));
  const std::string dayOne = HistoryText(apr[apr.size() - 31]);  // the comment of day 1 as it stands
  const std::vector<std::vector<std::string>> cases = {
      {"APR P/E entry 1 deleted: raw 1,2,3"},
      {"APR comment day 1: \"" + std::string(300, 'c') + "\" -> " + dayOne},
  };
  for (const std::vector<std::string>& lines : cases) {
    SCOPED_TRACE(lines[0].substr(0, 40));
    WriteBytes(Dir() / kHistoryFileName, Forged(own, lines));
    EXPECT_EQ(Run({"undo", "--apply"}), 1) << out.str() << err.str();
    EXPECT_NE(err.str().find("in no form the program reads; nothing was written"), std::string::npos) << err.str();
    EXPECT_EQ(BookBytes(), books);
    EXPECT_FALSE(std::filesystem::exists(Dir() / kCommitRecordName));
  }
}

// A book file damaged as it stands is told as that file's damage, as every
// command tells it (status 2), not blamed on the history.
TEST_F(Hostile, AnUndoOverAFileDamagedAsItStandsNamesThatFile) {
  OwnHistory();
  std::string apr = ReadBytes(Dir() / "APR.TMD");
  const std::size_t line2 = apr.find("\r\n") + 2;
  apr[apr.find(',', line2)] = ';';
  WriteBytes(Dir() / "APR.TMD", apr);
  const Books books = BookBytes();
  for (const bool apply : {false, true}) {
    std::vector<std::string> args = {"undo"};
    if (apply) args.push_back("--apply");
    EXPECT_EQ(Run(args), 2) << out.str() << err.str();
    EXPECT_NE(err.str().find("APR.TMD is damaged (line 2"), std::string::npos) << err.str();
    EXPECT_EQ(err.str().find("HISTORY.TXT"), std::string::npos) << err.str();
  }
  EXPECT_EQ(BookBytes(), books);
  EXPECT_FALSE(std::filesystem::exists(Dir() / kCommitRecordName));
}

// A name from outside kept in the history as it was given (a statement's
// name in what an import was called) reaches no terminal as a command.
TEST_F(Hostile, WhatTheHistoryHoldsIsShownAsNamesAreShown) {
  const std::string name = "esc\x1B[2J\x1B]0;PWN\x07\xE2\x80\xAEgnp.csv";
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); },
              "import " + name);
  ASSERT_EQ(Run({"history"}), 0) << out.str();
  ASSERT_NE(out.str().find("gnp.csv"), std::string::npos) << out.str();
  ASSERT_EQ(Run({"undo"}), 0) << out.str() << err.str();
  ASSERT_NE(out.str().find("gnp.csv"), std::string::npos) << out.str();
  for (const std::string& said : {out.str(), err.str()}) {
    EXPECT_EQ(said.find('\x1B'), std::string::npos) << said;
    EXPECT_EQ(said.find('\x07'), std::string::npos) << said;
    EXPECT_EQ(said.find("\xE2\x80\xAE"), std::string::npos) << said;
  }
  // A day that is no day is no --since.
  EXPECT_EQ(Run({"history", "--since", "9999-99-99"}), 2);
  EXPECT_EQ(Run({"history", "--since", "2027-02-29"}), 2);
  EXPECT_EQ(Run({"history", "--since", "2028-02-29"}), 0);
}

// A history begun by the program before change sets carried their own
// checks still reads whole; a change set added to it carries one, and
// after it none may go without.
TEST_F(Hostile, AHistoryOfTheFirstFormStillReads) {
  const std::string own = OwnHistory();
  // The same change set as the first form wrote it.
  std::string old = "tallimon history 1\n" + own.substr(own.find('\n') + 1);
  const std::size_t check = old.rfind("  check ");
  old.erase(check + 8 + 33, 17);
  WriteBytes(Dir() / kHistoryFileName, old);
  EXPECT_EQ(Run({"check"}), 0) << out.str();
  EXPECT_EQ(Run({"history"}), 0) << out.str();
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(4, "Corner Shop", 26, 2.5)); }, "Entering P/E");
  EXPECT_EQ(Run({"check"}), 0) << out.str();
  ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(5, "Corner Shop", 26, 3.5)); }, "Entering P/E");
  const std::string grown = ReadBytes(Dir() / kHistoryFileName);
  EXPECT_TRUE(grown.starts_with(old));
  // The newest change set stripped of its own check, after one that had
  // its own.
  std::string stripped = grown;
  stripped.erase(stripped.size() - 2 - 17, 17);
  WriteBytes(Dir() / kHistoryFileName, stripped);
  EXPECT_EQ(Run({"check"}), 1) << out.str();
  EXPECT_NE(out.str().find("change 3 has no check of its own text"), std::string::npos) << out.str();
  EXPECT_EQ(Run({"undo", "--apply"}), 1);
}

// A month damaged by hand and then written over (as the new year's set-up
// writes every month) is told as replaced: the history holds no line its
// own reader refuses.
TEST_F(Hostile, TheWriterTellsOnlyLinesItsReaderTakes) {
  const std::string apr = ReadBytes(Dir() / "APR.TMD");
  const std::size_t second = apr.find("\r\n") + 2;  // the first entry's line
  std::string damaged = apr;
  damaged.replace(second, apr.find(',', second) - second, "45");
  std::string edited = apr;
  edited.replace(second, apr.find(',', second) - second, "4");
  EXPECT_EQ(DescribeFileChange({"APR.TMD", damaged, apr}), std::vector<std::string>{"APR.TMD replaced"});
  const std::vector<std::string> told = DescribeFileChange({"APR.TMD", edited, apr});
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(told[0].starts_with("APR P/E entry 1 was: 4 ")) << told[0];
}

// Forty changes of every kind through the program's own saves, then taken
// back one undo at a time down to none: the books at each step byte for
// byte as the change before left them.
TEST_F(Hostile, UndoWalksBackFortyChangesToTheFirst) {
  std::vector<Books> stages{BookBytes()};
  const int months[4] = {4, 6, 4, 2};
  std::size_t sets = 0;
  for (int i = 0; i < 44; ++i) {
    const int month = months[i % 4];
    switch (i % 8) {
      case 0:
      case 5:
        ChangeMonth(month, [i](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(1 + i % 28, "Shop " + std::to_string(i), 26, 1.5 + i)); }, "Entering P/E");
        break;
      case 1:
        ChangeMonth(month, [](LedgerState& s) { SortEntries(1, s.PEEntries.Count, s.PEEntries); }, "Sort entries");
        break;
      case 2:
        ChangeMonth(month, [i](LedgerState& s) {
          s.QuickAmounts(1 + i % 28, 1 + i % 15) = s.QuickAmounts(1 + i % 28, 1 + i % 15) + 10;
          s.SITotals(1 + i % 15, s.MonthColumn) = s.SITotals(1 + i % 15, s.MonthColumn) + 10;
        }, "Quick S/I amounts");
        break;
      case 3:
        ChangeMonth(month, [i](LedgerState& s) { s.DailyComments(1 + i % 28) = PadTo("note " + std::to_string(i), 10); }, "Daily comments");
        break;
      case 4:
        ChangeMonth(month, [](LedgerState& s) {
          if (s.PEEntries.Count >= 2) MarkEntryDeleted(s, EntryKind::PE, 2, s.PEEntries(2).Account, s.PEEntries(2).Amount);
        }, "Deleting P/E");
        break;
      case 6:
        ChangeMonth(month, [](LedgerState& s) {
          EntryRecord e = s.PEEntries(1);
          e.Amount = e.Amount + 3;
          ReplaceEntry(s, EntryKind::PE, 1, e);
        }, "Editing P/E");
        break;
      case 7: {
        CommandBooks books(Dir(), BooksAccess::kWrite);
        books.State().PETitles(1 + i % 40) = PadTo("Title " + std::to_string(i), 14);
        WriteTitlesFile(books.State(), Dir(), "Account titles editor");
        break;
      }
    }
    // A sort of entries already in order changes nothing and is no change.
    if (Read().sets.size() == sets) continue;
    ++sets;
    stages.push_back(BookBytes());
  }
  ASSERT_GE(sets, 38u);
  for (std::size_t step = sets; step > 0; --step) {
    SCOPED_TRACE("undo of change " + std::to_string(step));
    ASSERT_EQ(Run({"undo", "--apply"}), 0) << out.str() << err.str();
    ASSERT_EQ(BookBytes(), stages[step - 1]);
    ASSERT_EQ(Run({"check"}), 0) << out.str();
  }
  EXPECT_EQ(Run({"undo"}), 1);
  EXPECT_NE(err.str().find("no change to take back"), std::string::npos) << err.str();
  // An undo of an undone change sees it taken back; taking back the last
  // undo makes the first change again.
  const std::string n = std::to_string(sets);
  EXPECT_EQ(Run({"undo", n}), 1);
  EXPECT_NE(err.str().find("change " + n + " was taken back by change " + std::to_string(sets + 1)), std::string::npos)
      << err.str();
  EXPECT_EQ(Run({"undo", std::to_string(2 * sets), "--apply"}), 0) << out.str() << err.str();
  EXPECT_EQ(BookBytes(), stages[1]);
}

}  // namespace
}  // namespace tallimon::testing
