// The listing of "tallimon history" over long and odd histories: which
// change sets an undo took back, and a listing written out in parts as it
// is made, byte for byte the text made whole (a damaged end included).
#include <gtest/gtest.h>

#include <streambuf>

#include "history/history_fixture.h"
#include "history_commands/history_command.h"

namespace tallimon::testing {
namespace {

// An output that keeps what it is given and the largest part given at once.
class PartsKept : public std::streambuf {
 public:
  std::string text;
  std::size_t largest = 0, parts = 0;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    text.append(s, static_cast<std::size_t>(n));
    largest = std::max(largest, static_cast<std::size_t>(n));
    ++parts;
    return n;
  }
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) xsputn(reinterpret_cast<const char*>(&c), 1);
    return c;
  }
};

class Listing : public History {
 public:
  struct Set {
    std::string what;
    ChangeKind kind = ChangeKind::kScreen;
    std::vector<std::string> lines;
  };
  // The history of one entry saved as a screen saves it, then the sets
  // given, each chained to the one before as the program chains them.
  std::string Grown(const std::vector<Set>& sets) {
    ChangeApril([](LedgerState& s) { AppendEntry(s, EntryKind::PE, Entry(3, "Corner Shop", 26, 12.5)); }, "Entering P/E");
    std::string history = ReadBytes(Dir() / kHistoryFileName);
    const std::string apr = CheckHex(BytesCheck(ReadBytes(Dir() / "APR.TMD")));
    for (const Set& set : sets) {
      const LastChangeSet last = FindLastChangeSet(history);
      ChangeSetParts parts;
      parts.number = last.number + 1;
      parts.when = "2027-01-04 10:00:00";
      parts.who = "someone";
      parts.what = set.what;
      parts.kind = set.kind;
      parts.lines = set.lines;
      parts.files = {{"APR.TMD", apr, apr}};
      parts.previous = last.check;
      parts.books = last.books;
      history += ChangeSetBytes(parts);
    }
    WriteBytes(Dir() / kHistoryFileName, history);
    return history;
  }
};

const std::vector<std::string> kComment = {"APR comment day 9: \"\" -> \"rain\""};

// Newest first, an undo takes its change back unless it was taken back
// itself; of two undos of one change the older is named.
TEST_F(Listing, EachChangeTakenBackNamesTheUndoThatStands) {
  Grown({{"Daily comments", ChangeKind::kScreen, kComment},
         {"undo of change 2", ChangeKind::kUndo, kComment},
         {"undo of change 3", ChangeKind::kUndo, kComment},
         {"undo of change 1", ChangeKind::kUndo, kComment},
         {"undo of change 1", ChangeKind::kUndo, kComment},
         // Words alone make no undo.
         {"undo of change 6", ChangeKind::kScreen, kComment}});
  ASSERT_EQ(Run({"history"}), 0) << out.str() << err.str();
  std::vector<std::string> headings;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);)
    if (!line.starts_with(" ")) headings.push_back(line.substr(0, line.find("  ")) + line.substr(line.rfind("  ")));
  const std::vector<std::string> expected = {
      "7  undo of change 6", "6  undo of change 1",        "5  undo of change 1", "4  undo of change 3",
      "3  (taken back by change 4)", "2  Daily comments", "1  (taken back by change 5)"};
  EXPECT_EQ(headings, expected) << out.str();
}

// A listing many times longer than a part goes out in parts, and they make
// the same text as the listing made whole, a damage found at the end too.
TEST_F(Listing, ALongListingGoesOutInPartsAsTheWholeText) {
  std::vector<Set> sets;
  for (int i = 0; i < 3000; ++i) {
    sets.push_back({"Daily comments", ChangeKind::kScreen, {}});
    for (int line = 0; line < 1 + i % 5; ++line)
      sets.back().lines.push_back("APR comment day " + std::to_string(1 + line) + ": \"\" -> \"note " + std::to_string(i) + "\"");
  }
  const std::string history = Grown(sets);
  std::string damaged = history;
  damaged[damaged.find("note 1500\"")] = 'N';
  for (const std::string& bytes : {history, damaged}) {
    WriteBytes(Dir() / kHistoryFileName, bytes);
    std::string whole;
    const int status = ListHistory(Dir(), {}, whole);
    PartsKept parts;
    std::ostream stream(&parts);
    EXPECT_EQ(ShowHistory(Dir(), {}, stream), status);
    EXPECT_EQ(parts.text, whole);
    EXPECT_GT(whole.size(), 200000u);
    EXPECT_LT(parts.largest, whole.size() / 2) << "written only once it was whole";
    EXPECT_EQ(status, bytes == damaged ? 1 : 0);
    EXPECT_EQ(whole.find("HISTORY.TXT is damaged: line ") != std::string::npos, bytes == damaged) << whole.substr(whole.size() - 200);
  }
}

}  // namespace
}  // namespace tallimon::testing
