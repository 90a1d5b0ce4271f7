// The sixteen-digit checks of a change set's file and check lines: the
// form the writer puts read in place, and every other form given the
// same answer it always had.
#include <gtest/gtest.h>

#include <string>

#include "history/history_reader.h"

namespace tallimon {
namespace {

// Runs tables of well-formed and faulty text through ParseCheck and ParseChangeSetText and
// compares the value or the fault words that come back. The first test calls ParseCheck alone; the
// second has Why build a whole change set around one file line and one check line, then reads the
// fields of the filled view; the last varies only the date and time of the first line. An empty
// fault means the text was read.
TEST(CheckDigits, OnlySixteenLowerCaseHexDigitsAreACheck) {
  struct Case {
    std::string text;
    bool taken;
    std::uint64_t value;
  };
  // The refused first characters stand right beside the accepted ranges: '/' and ':' around '0' to
  // '9', '`' and 'g' around 'a' to 'f'. \xE6 is 'f' with its top bit set, so a test that dropped
  // that bit would take it. The last row gives its length, 16, since a plain literal would end at
  // the zero byte.
  const Case cases[] = {
      {"0123456789abcdef", true, 0x0123456789abcdefULL},
      {"fedcba9876543210", true, 0xfedcba9876543210ULL},
      {"ffffffffffffffff", true, ~0ULL},
      {"0000000000000000", true, 0},
      {"0123456789ABCDEF", false, 0},
      {"0123456789abcde", false, 0},
      {"0123456789abcdef0", false, 0},
      {"0123456789abcde ", false, 0},
      {"/123456789abcdef", false, 0},
      {":123456789abcdef", false, 0},
      {"`123456789abcdef", false, 0},
      {"g123456789abcdef", false, 0},
      {"0123456789abcde\xE6", false, 0},
      {std::string("01234567\0" "9abcdef", 16), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 42 is the value of no row taken, so it shows that a refused text leaves value as it was.
    std::uint64_t value = 42;
    EXPECT_EQ(ParseCheck(c.text, value), c.taken);
    EXPECT_EQ(value, c.taken ? c.value : 42);
  }
}

std::string Why(const std::string& fileLine, const std::string& checkLine, ChangeSetView& set) {
  // Static, so a set that points into the text can still be read after Why returns; the next call
  // overwrites it, so read each set before then.
  static std::string text;
  text = "change 1 2027-01-04 10:00:00 ann: Entering P/E\n  file " + fileLine + "\n  check " + checkLine +
         "\n\n";
  std::size_t faultLine = 0;
  return ParseChangeSetText(text, set, faultLine, false, nullptr);
}

TEST(CheckDigits, FileAndCheckLinesOfEveryFormAreReadAsBefore) {
  const std::string a = "0123456789abcdef", b = "fedcba9876543210", c = "00000000000000ff";
  const std::string check = a + " " + b;
  struct Case {
    std::string file, check, why;
  };
  const Case cases[] = {
      {a + " " + b, check, ""},
      {"- " + b, check + " " + c, ""},
      {a + "  " + b, check, "a file line is not whole"},
      // One blank after the last word has always been let pass.
      {a + " " + b + " ", check, ""},
      {a + " " + b + " x", check, "a file line is not whole"},
      {a + " " + b.substr(1) + "X", check, "a file line is not whole"},
      {"-- " + b, check, "a file line is not whole"},
      {"- " + b + "0", check, "a file line is not whole"},
      {a + " " + b, a + "  " + b, "its check line is not whole"},
      {a + " " + b, check + " ", ""},
      {a + " " + b, check + " " + c + " ", ""},
      {a + " " + b, check + " " + c.substr(1) + "G", "its check line is not whole"},
      {a + " " + b, a + " " + b.substr(1), "its check line is not whole"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file + " / " + k.check);
    ChangeSetView set;
    EXPECT_EQ(Why("APR.TMD " + k.file, k.check, set), k.why);
    if (!k.why.empty()) continue;
    // ASSERT, not EXPECT: with no file read, fileChecks[0] below would have nothing to show.
    ASSERT_EQ(set.fileCount, 1);
    EXPECT_EQ(set.fileChecks[0].file, HistoryBookIndex("APR.TMD"));
    // A "-" in place of the first check means no earlier bytes: had is false and before is 0.
    EXPECT_EQ(set.fileChecks[0].had, k.file[0] != '-');
    EXPECT_EQ(set.fileChecks[0].before, k.file[0] != '-' ? 0x0123456789abcdefULL : 0);
    EXPECT_EQ(set.fileChecks[0].after, 0xfedcba9876543210ULL);
    EXPECT_EQ(set.previous, a);
    EXPECT_EQ(set.booksCheck, b);
    EXPECT_EQ(set.previousCheck, 0x0123456789abcdefULL);
    EXPECT_EQ(set.booksValue, 0xfedcba9876543210ULL);
    // The third check is optional. Two checks and a blank take 33 characters, and one more blank
    // with sixteen digits makes 50; a lone trailing blank gives 34, so hasSelf stays false.
    EXPECT_EQ(set.hasSelf, k.check.size() >= check.size() + 17);
    if (set.hasSelf) {
      EXPECT_EQ(set.selfCheck, 0xffULL);
    }
  }
  // A name fault is still named, in place of the digits' fault too.
  for (const std::string& rest : {a + " " + b, "- " + b, std::string("x")}) {
    ChangeSetView set;
    EXPECT_EQ(Why("MAI.TMD " + rest, check, set), "a file line: it names a file that is not one of the books'");
  }
}

}  // namespace
}  // namespace tallimon

namespace tallimon {
namespace {

// The first line's date and time, each part in its range.
TEST(CheckDigits, AChangeSetsDateAndTimeAreInTheirRanges) {
  // Everything after the time is well formed, so a fault can come only from the date and time.
  const std::string tail = " ann: Entering P/E\n  file APR.TMD - fedcba9876543210\n  check 0123456789abcdef "
                           "fedcba9876543210\n\n";
  const char* fault = "its first line gives no date and time";
  // Second 60 is taken and 61 refused. "1:00:00 " is padded to the usual length, so it must fail
  // on its form and not on its size.
  const std::pair<const char*, const char*> cases[] = {
      {"2027-01-04 10:00:00", ""},         {"0000-12-31 23:59:60", ""},       {"2027-13-04 10:00:00", fault},
      {"2027-00-04 10:00:00", fault},      {"2027-01-32 10:00:00", fault},    {"2027-01-00 10:00:00", fault},
      {"2027-01-04 24:00:00", fault},      {"2027-01-04 10:60:00", fault},    {"2027-01-04 10:00:61", fault},
      {"2027--1-04 10:00:00", fault},      {"2027-01-04 -1:00:00", fault},    {"2O27-01-04 10:00:00", fault},
      {"2027/01/04 10:00:00", fault},      {"2027-01-04 10.00.00", fault},    {"2027-01-04 1:00:00 ", fault},
  };
  for (const auto& [when, why] : cases) {
    SCOPED_TRACE(when);
    ChangeSetView set;
    std::size_t faultLine = 0;
    const std::string text = std::string("change 1 ") + when + tail;
    EXPECT_EQ(ParseChangeSetText(text, set, faultLine, false, nullptr), why);
  }
}

}  // namespace
}  // namespace tallimon
