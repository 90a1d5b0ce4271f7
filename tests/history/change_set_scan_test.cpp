// The quick way through a history against the full reader: the checks
// formed side by side are BytesCheck's and FileShare's values, and a change
// set the quick way takes is one the full reader takes, read the same,
// whatever byte of it is changed.
#include "history/change_set_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "history/history_file.h"

namespace tallimon {
namespace {

TEST(SideBySideChecks, AreEachTextsBytesCheck) {
  std::mt19937_64 random(7);
  std::string bytes(4000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  // Runs of texts of every length up to past a few words, in counts below,
  // at and above the lanes, so that lanes end at every point of the others.
  for (std::size_t count = 0; count <= 13; ++count) {
    for (int round = 0; round < 40; ++round) {
      std::vector<std::string_view> texts;
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = random() % (round < 20 ? 40 : 400);
        texts.push_back(std::string_view(bytes).substr(random() % (bytes.size() - size), size));
      }
      std::vector<std::uint64_t> checks(count + 1, 12345);
      BytesChecks(texts.data(), count, checks.data());
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(checks[i], BytesCheck(texts[i])) << count << " " << i;
      EXPECT_EQ(checks[count], 12345u) << "written past the last";
    }
  }
}

TEST(SideBySideChecks, BookShareIsEachNamesFileShare) {
  std::mt19937_64 random(3);
  for (int round = 0; round < 20; ++round) {
    const std::uint64_t check = round == 0 ? 0 : random();
    for (std::size_t i = 0; i < kHistoryBookNames.size(); ++i)
      EXPECT_EQ(BookShare(static_cast<int>(i), check), FileShare(kHistoryBookNames[i], check)) << i;
  }
}

void ExpectSame(const ChangeSetView& a, const ChangeSetView& b) {
  EXPECT_EQ(a.number, b.number);
  EXPECT_EQ(a.when, b.when);
  EXPECT_EQ(a.who, b.who);
  EXPECT_EQ(a.what, b.what);
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.kindGiven, b.kindGiven);
  EXPECT_EQ(a.told.data(), b.told.data());
  EXPECT_EQ(a.told.size(), b.told.size());
  EXPECT_EQ(a.books, b.books);
  EXPECT_EQ(a.files, b.files);
  EXPECT_EQ(a.previous, b.previous);
  EXPECT_EQ(a.booksCheck, b.booksCheck);
  EXPECT_EQ(a.hasSelf, b.hasSelf);
  EXPECT_EQ(a.previousCheck, b.previousCheck);
  EXPECT_EQ(a.booksValue, b.booksValue);
  if (a.hasSelf) {
    EXPECT_EQ(a.selfCheck, b.selfCheck);
  }
  ASSERT_EQ(a.bookCount, b.bookCount);
  for (int i = 0; i < a.bookCount; ++i) {
    EXPECT_EQ(a.bookChecks[i].file, b.bookChecks[i].file);
    EXPECT_EQ(a.bookChecks[i].check, b.bookChecks[i].check);
  }
  ASSERT_EQ(a.fileCount, b.fileCount);
  for (int i = 0; i < a.fileCount; ++i) {
    EXPECT_EQ(a.fileChecks[i].file, b.fileChecks[i].file);
    EXPECT_EQ(a.fileChecks[i].had, b.fileChecks[i].had);
    EXPECT_EQ(a.fileChecks[i].before, b.fileChecks[i].before);
    EXPECT_EQ(a.fileChecks[i].after, b.fileChecks[i].after);
  }
  EXPECT_EQ(a.lineCount, b.lineCount);
  EXPECT_EQ(a.bytes.data(), b.bytes.data());
  EXPECT_EQ(a.bytes.size(), b.bytes.size());
}

// Change sets of every kind of line the writer puts, as the writer puts
// them (with and without a kind and a check of their own, as older
// histories have them).
std::vector<std::string> WritersChangeSets() {
  const std::string a = "0123456789abcdef", b = "fedcba9876543210";
  ChangeSetParts entry;
  entry.number = 17;
  entry.when = "2027-03-02 14:05:11";
  entry.who = "alice";
  entry.what = "Entering P/E";
  entry.lines = {"MAR P/E entry 12 added: 7 \"Office Supply Co\" \"paper\" \"1203\" 44 45",
                 "MAR S/I entry 200 deleted: 31 \"\" \"\" \"\" 15 -0.5",
                 "MAR P/E entry 3 was: 1 \"" + std::string(30, 'p') + "\" \"c\" \"123456\" 60 +12.",
                 "MAR P/E entry 3 now: 1 \"x\" \"c\" \"1\" 1 .25",
                 "SUMMARY line 45, MAR P/E 44: 120.5 -> 165.5",
                 "SUMMARY line 901, DEC S/I 15: 22751.73 -> -591.3400000000001",
                 "MAR quick day 8 S/I 15: 0 -> 1310.43"};
  entry.files = {{"MAR.TMD", a, b}, {"SUMMARY.TMD", b, a}};
  entry.previous = a;
  entry.books = b;
  ChangeSetParts other = entry;
  other.kind = ChangeKind::kUndo;
  other.what = "undo of change 3";
  other.lines = {"MAR P/E entries 1 to 3 sorted: 3 1 2", "MAR comment day 4: \"a\" -> \"b\"",
                 "ACCTNAME line 3, P/E 3: \"Rent\" -> \"Lease\"", "SUMMARY first line: \"A\",1 -> \"B\",1",
                 "MAR P/E entry 1 added: raw 1,\"x\"", "MAR P/E entry 2 added: 3 \"caf\xC3\xA9\" \"\\x01\" \"\" 2 1e3",
                 "JAN.TMD line 3 added: \\x7F", "ACCTNAME.TMD replaced"};
  other.files = {{"MAR.TMD", a, b}, {"ACCTNAME.TMD", "-", a}, {"SUMMARY.TMD", b, a}, {"JAN.TMD", a, a}};
  ChangeSetParts year = entry;
  year.kind = ChangeKind::kNewYear;
  year.lines = {};
  year.book = {{"APR.TMD", a}, {"ACCTNAME.TMD", b}};
  year.files = {{"JAN.TMD", "-", a}};
  std::vector<std::string> sets = {ChangeSetBytes(entry), ChangeSetBytes(other), ChangeSetBytes(year)};
  // As a version 1 history wrote one: no kind, no check of its own.
  std::string old = ChangeSetBytes(entry);
  old.replace(old.find(" screen:"), 7, "");
  old.resize(old.size() - 19);
  old += "\n\n";
  sets.push_back(old);
  return sets;
}

TEST(QuickWay, TakesTheWritersChangeSetsAsTheFullReaderDoes) {
  for (const std::string& text : WritersChangeSets()) {
    for (const bool runsOn : {false, true}) {
      const std::string bytes = runsOn ? text + "change 18 and on" : text;
      ChangeSetView quick, full;
      std::size_t faultLine = 0;
      bool incomplete = false;
      ASSERT_TRUE(ScanChangeSet(bytes, quick, runsOn, true)) << text;
      ASSERT_EQ(ParseChangeSetLines(bytes, full, faultLine, true, runsOn ? &incomplete : nullptr), "") << text;
      ExpectSame(quick, full);
    }
  }
}

// A first line's time, every part at and past its bounds: taken by the
// quick way exactly when the full reader takes it.
TEST(QuickWay, TakesEveryTimeTheFullReaderTakesAndNoOther) {
  const std::string set = WritersChangeSets()[0];
  const std::size_t at = set.find("2027-03-02 14:05:11");
  for (const char* when : {"2027-03-02 14:05:11", "0000-01-01 00:00:00", "9999-12-31 23:59:60", "2027-00-02 14:05:11",
                           "2027-13-02 14:05:11", "2027-03-00 14:05:11", "2027-03-32 14:05:11", "2027-03-02 24:05:11",
                           "2027-03-02 14:60:11", "2027-03-02 14:05:61", "2027-03-02 14:05:1x", "2027/03-02 14:05:11",
                           "2027-03-02 14-05:11", "2027-03-02 14:05-11", "2027-3-02 14:05:119", "+027-03-02 14:05:11",
                           "2027-03-02 14:05:/1", "2027-03-02 14:0::11"}) {
    std::string text = set;
    text.replace(at, 19, when);
    ChangeSetView quick, full;
    std::size_t faultLine = 0;
    const bool taken = ParseChangeSetLines(text, full, faultLine, false, nullptr).empty();
    EXPECT_EQ(ScanChangeSet(text, quick, false, false), taken) << when;
  }
}

// Every byte changed, dropped or doubled: what the quick way takes, the
// full reader takes, read the same; what the full reader refuses, the
// quick way leaves to it.
TEST(QuickWay, TakesNoChangeSetTheFullReaderRefuses) {
  const std::string replacements = std::string(" \n\"\\x09-:.A+,>/") + '\0' + "\x7F\x80\xC3";
  std::size_t taken = 0, tried = 0;
  for (const std::string& text : WritersChangeSets()) {
    std::vector<std::string> variants;
    for (std::size_t at = 0; at < text.size(); ++at) {
      for (const char c : replacements) {
        if (text[at] == c) continue;
        std::string changed = text;
        changed[at] = c;
        variants.push_back(changed);
      }
      variants.push_back(text.substr(0, at) + text.substr(at + 1));
      variants.push_back(text.substr(0, at) + text[at] + text.substr(at));
      variants.push_back(text.substr(0, at));
    }
    for (const std::string& variant : variants) {
      bool any = false;
      for (const bool checkSelf : {false, true}) {
        for (const bool runsOn : {false, true}) {
          ChangeSetView quick, full;
          if (!ScanChangeSet(variant, quick, runsOn, checkSelf)) continue;
          any = true;
          std::size_t faultLine = 0;
          bool incomplete = false;
          ASSERT_EQ(ParseChangeSetLines(variant, full, faultLine, checkSelf, runsOn ? &incomplete : nullptr), "")
              << variant;
          ExpectSame(quick, full);
        }
      }
      ++tried;
      taken += any;
    }
  }
  // Changes within a text or a number keep many a change set whole.
  EXPECT_GT(taken, tried / 20);
}

}  // namespace
}  // namespace tallimon

namespace tallimon {
namespace {

// A history of count change sets chained as the writer chains them, each
// of five lines (its first, an entry, a file line, its check, the blank).
std::string ChainedHistory(int count, int changed = 0) {
  std::string history = kHistoryHeader;
  std::uint64_t previous = 0;
  for (int n = 1; n <= count; ++n) {
    ChangeSetParts parts;
    parts.number = n;
    parts.when = "2027-01-04 10:00:00";
    parts.who = "alice";
    parts.what = "Entering P/E";
    parts.lines = {"MAR P/E entry " + std::to_string(n % 200 + 1) + " added: 7 \"Office Supply Co\" \"paper\" \"" +
                   std::to_string(n) + "\" 44 45.5"};
    parts.files = {{"MAR.TMD", CheckHex(n), CheckHex(n + 1)}};
    parts.previous = CheckHex(previous);
    parts.books = CheckHex(0);
    std::string set = ChangeSetBytes(parts);
    previous = BytesCheck(set);
    // A change made after the set was written, its checks left as they were.
    if (n == changed) set.replace(set.find("45.5"), 4, "46.5");
    history += set;
  }
  return history;
}

std::uint64_t LineOf(int number) { return 2 + 5 * static_cast<std::uint64_t>(number - 1); }

struct Read {
  int sets = 0;
  std::string fault;
};
Read ReadForward(const std::string& history) {
  const HistorySource source(history);
  HistoryForward reader(source);
  ChangeSetView set;
  Read read;
  while (reader.Next(set)) {
    EXPECT_EQ(set.number, read.sets + 1);
    EXPECT_EQ(set.firstLine, LineOf(set.number));
    ++read.sets;
  }
  read.fault = reader.Fault();
  return read;
}

// Change sets read ahead are still held to the chain one by one: the first
// fault in the file is the one named, at its own line, wherever it falls
// among the sets read ahead and the buffer's ends.
TEST(ReadingAhead, NamesTheFirstFaultWhereItStands) {
  for (const int count : {3, 100, 2500}) {
    SCOPED_TRACE(count);
    const Read whole = ReadForward(ChainedHistory(count));
    EXPECT_EQ(whole.sets, count);
    EXPECT_EQ(whole.fault, "");
    for (const int changed : {1, 2, count / 2, count - 2}) {
      if (changed < 1 || changed + 1 >= count) continue;
      std::string history = ChainedHistory(count, changed);
      // A damaged line further on is not reached.
      const std::size_t later = history.find("change " + std::to_string(count) + " ");
      history.replace(history.find("  MAR", later), 2, " ");
      const Read read = ReadForward(history);
      EXPECT_EQ(read.sets, changed);
      EXPECT_EQ(read.fault, "line " + std::to_string(LineOf(changed + 1)) + ": change " + std::to_string(changed + 1) +
                                " does not follow from the one before it (change " + std::to_string(changed) +
                                " was changed since)");
    }
    const Read last = ReadForward(ChainedHistory(count, count));
    EXPECT_EQ(last.sets, count - 1);
    EXPECT_EQ(last.fault, "line " + std::to_string(LineOf(count)) + ": change " + std::to_string(count) +
                              " is damaged: it was changed since it was written");
    std::string damaged = ChainedHistory(count);
    damaged.replace(damaged.find("  MAR", damaged.find("change " + std::to_string(count) + " ")), 2, " ");
    const Read early = ReadForward(damaged);
    EXPECT_EQ(early.sets, count - 1);
    EXPECT_EQ(early.fault, "line " + std::to_string(LineOf(count) + 1) + ": change " + std::to_string(count) +
                               " is damaged: a line of it is not indented");
  }
}

}  // namespace
}  // namespace tallimon
