// The reading shortcuts a full month relies on: plain decimals read without
// the general number path give the very double from_chars gives; a text
// read into a string that held a longer one holds the new text alone; and
// a month read after another (whose room the reader uses again) is the same
// as the month read into fresh books.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "datafiles/month_files.h"
#include "datafiles/record_lines.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::TempDir;

double FromChars(const std::string& token) {
  double value = 0;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
  EXPECT_EQ(result.ptr, token.data() + token.size()) << token;
  return value == 0 ? 0 : value;  // the reader gives -0 as 0
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(PlainDecimals, ReadAsFromCharsReadsThem) {
  // Forms at the edges of the shortcuts (15 and 16 digits, longer plain
  // ones, a point at either end, signs, zeros) and beyond them (exponents),
  // then many at random.
  std::vector<std::string> tokens = {"5.", ".5", "-.5", "-0", "-0.00", "0.1", "1713.05", "-8", "80.96",
                                     "999999999999999", "9999999999.99999", "1234567890123456", ".000000000000001",
                                     "0.30000000000000004", "-0.0000000000000000", "-.00000000000000001",
                                     "-591.3400000000001", "12345678901234567", "1E5", "1.5D+03", "+5", "00000000000000000007"};
  std::mt19937_64 random(12);
  for (int i = 0; i < 20000; ++i) {
    std::string token = random() % 3 == 0 ? "-" : "";
    const int length = 1 + static_cast<int>(random() % 16);
    const int point = static_cast<int>(random() % (length + 2));
    for (int k = 0; k < length; ++k) {
      if (k == point) token += '.';
      token += static_cast<char>('0' + random() % 10);
    }
    if (point == length) token += '.';
    tokens.push_back(token);
  }
  std::string file;
  for (const std::string& token : tokens) file += token + "\r\n";
  RecordReader in(file, "T");
  for (const std::string& token : tokens) {
    std::string forCharconv = token;
    if (forCharconv[0] == '+') forCharconv.erase(0, 1);
    for (char& c : forCharconv) {
      if (c == 'D' || c == 'E') c = 'e';
    }
    const double expected = FromChars(forCharconv);
    if (std::fabs(expected) >= kAmountBound) {
      EXPECT_THROW(in.ReadDouble(), DamagedFile) << token;
      continue;
    }
    const double read = in.ReadDouble();
    ASSERT_TRUE(SameBits(read, expected)) << token << ": " << read << " against " << expected;
  }
}

TEST(TextsReadIntoAString, HoldOnlyTheNewText) {
  RecordReader in("\"ab\",cd  ,\"\"\r\n", "T");
  std::string text = "a longer text that stood here before";
  in.ReadText(text);
  EXPECT_EQ(text, "ab");
  in.ReadText(text);
  EXPECT_EQ(text, "cd");
  in.ReadText(text);
  EXPECT_EQ(text, "");
}

// A month of the given entries a table (entry texts 30 wide, different in
// each month), quick amounts and comments.
LedgerState MonthOf(int entries, char letter) {
  LedgerState month;
  for (EntryTable* table : {&month.PEEntries, &month.DetailedSIEntries}) {
    table->Count = entries;
    for (int s = 1; s <= entries; ++s) {
      EntryRecord& e = (*table)(s);
      e.Day = static_cast<std::int16_t>(1 + s % 31);
      e.PaidTo = std::string(30, letter);
      e.Comment = std::string(29, letter) + "!";
      e.Check = std::string(6, letter);
      e.Account = static_cast<std::int16_t>(1 + s % 15);
      e.Amount = s * 1.25;
    }
  }
  for (int d = 1; d <= kDays; ++d) {
    month.QuickAmounts(d, 1 + d % 15) = d * 0.5;
    month.DailyComments(d) = std::string(1 + d % 14, letter);
  }
  return month;
}

void ExpectSameMonth(const LedgerState& read, const LedgerState& fresh) {
  for (auto kind : {EntryKind::PE, EntryKind::DetailedSI}) {
    const EntryTable& a = read.Entries(kind);
    const EntryTable& b = fresh.Entries(kind);
    ASSERT_EQ(a.Count, b.Count);
    ASSERT_EQ(a.Deleted, b.Deleted);
    for (int s = 1; s <= kEntrySlots; ++s) ASSERT_EQ(a(s), b(s)) << "slot " << s;
  }
  for (int d = 1; d <= kDays; ++d) {
    ASSERT_EQ(read.DailyComments(d), fresh.DailyComments(d)) << "day " << d;
    for (int a = 1; a <= kSIAccounts; ++a) ASSERT_EQ(read.QuickAmounts(d, a), fresh.QuickAmounts(d, a));
  }
}

TEST(MonthFileReread, AMonthReadAfterAnotherIsTheMonthAlone) {
  TempDir dir;
  WriteMonthFile(MonthOf(200, 'a'), dir.Path(), "JAN");
  WriteMonthFile(MonthOf(3, 'b'), dir.Path(), "FEB");
  WriteMonthFile(MonthOf(0, 'c'), dir.Path(), "MAR");
  // Every order of the three, each month read also into fresh books.
  const char* const orders[][3] = {{"JAN", "FEB", "MAR"}, {"MAR", "JAN", "FEB"}, {"FEB", "MAR", "JAN"},
                                   {"JAN", "MAR", "JAN"}};
  for (const auto& order : orders) {
    LedgerState books;
    for (const char* month : order) {
      books.QuickMonthTotals(2) = 7;
      books.DetailedMonthTotals(3) = 8;
      ReadMonthFileNamed(books, dir.Path(), month);
      LedgerState fresh;
      ReadMonthFileNamed(fresh, dir.Path(), month);
      SCOPED_TRACE(month);
      ExpectSameMonth(books, fresh);
      EXPECT_EQ(books.QuickMonthTotals(2), 0);
      EXPECT_EQ(books.DetailedMonthTotals(3), 0);
    }
  }
}

}  // namespace
}  // namespace tallimon
