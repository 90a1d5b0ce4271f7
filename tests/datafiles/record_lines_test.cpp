// The record line syntax: number forms written, fields read back, and
// damaged input refused cleanly with the file and line named.
#include "datafiles/record_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "books/errors.h"

namespace tallimon {
namespace {

using namespace std::string_literals;

// Up to seven significant digits, no zero before the point, and minus zero as 0. Past seven digits
// an exponent takes over: 9999999 stays plain, 12345678 is rounded to 1.234568E+07. Small values
// turn too: 0.01 is .01, but 0.001 is 1E-03.
TEST(RecordNumbers, SinglesAreWrittenInTheirShortestForm) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.0f, "0"},          {-0.0f, "0"},          {1.0f, "1"},          {-7.0f, "-7"},
      {0.5f, ".5"},         {0.25f, ".25"},        {1234.5f, "1234.5"},  {200.0f, "200"},
      {1234567.0f, "1234567"}, {9999999.0f, "9999999"}, {12345678.0f, "1.234568E+07"},
      {1e10f, "1E+10"},     {0.01f, ".01"},        {0.001f, "1E-03"},    {1.0f / 3, ".3333333"},
      {-0.125f, "-.125"},   {12.0f, "12"},
  };
  for (const Case& c : cases) EXPECT_EQ(SingleText(c.value), c.text) << c.value;
}

// Sixteen digits and a D exponent here: 1234567890123456 stays plain and 1e16 is 1D+16. The sum
// 0.1 + 0.2 is the double 0.30000000000000004; sixteen digits make it .3, which reads back as a
// different double.
TEST(RecordNumbers, DoublesAreWrittenInTheirShortestForm) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0"},
      {1234.5, "1234.5"},
      {0.25, ".25"},
      {-7.0, "-7"},
      {0.00001, "1D-05"},
      {0.1 + 0.2, ".3"},
      {80.96, "80.96"},
      {4419.61, "4419.61"},
      {-0.05, "-.05"},
      {999999.99, "999999.99"},
      {0.0123, ".0123"},
      {100.0, "100"},
      {1234567890123456.0, "1234567890123456"},
      {1e16, "1D+16"},
      {12345678901234567.0, "1.234567890123457D+16"},
      {1e300, "1D+300"},
      {-1.5e-300, "-1.5D-300"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleText(c.value), c.text) << c.value;
}

// Amounts carry at most two decimals: each is written as its decimal
// digits and reads back as the very same double.
TEST(RecordNumbers, TwoDecimalAmountsAreWrittenAsTheirDigitsAndReadBackExactly) {
  std::mt19937 random(7);
  std::uniform_int_distribution<long long> centsOf(-99999999, 99999999);
  std::string bytes;
  std::vector<double> amounts;
  for (int i = 0; i < 5000; ++i) {
    const long long cents = centsOf(random);
    const long long whole = std::llabs(cents) / 100;
    std::string expected = cents < 0 ? "-" : "";
    if (whole > 0) expected += std::to_string(whole);
    // Adding 100 and dropping the first digit keeps the zero of a small fraction: 5 cents give
    // "105", then "05"; 50 give "50", cut to "5"; 300 give "00", cut to nothing, so no point is
    // written.
    std::string fraction = std::to_string(100 + std::llabs(cents) % 100).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) expected += "." + fraction;
    if (cents == 0) expected = "0";
    // Both numbers are exact in a double, so the division gives the double nearest to the decimal,
    // the one a correct reading of the digits must give. That is why the comparisons need no
    // tolerance.
    amounts.push_back(static_cast<double>(cents) / 100);
    ASSERT_EQ(DoubleText(amounts.back()), expected);
    bytes += expected + "\r\n";
  }
  RecordReader in(bytes, "T");
  for (double amount : amounts) ASSERT_EQ(in.ReadDouble(), amount);
}

// The text goes out at its full 30 characters, blanks and all, and an empty one still gets its
// quotes. Commas stand between fields of one line: the 2 after the first line end has none before
// it.
TEST(RecordWriterTest, JoinsFieldsWithCommasAndEndsLinesWithCrLf) {
  RecordWriter out;
  out.Integer(3).Text("ABCD" + std::string(26, ' ')).Double(-1234.5).EndLine().Single(2).EndLine().Text("").EndLine();
  EXPECT_EQ(out.Bytes(), "3,\"ABCD                          \",-1234.5\r\n2\r\n\"\"\r\n");
}

TEST(RecordReaderTest, ReadsTextsAsTheFileHoldsThem) {
  struct Case {
    const char* bytes;
    std::vector<std::string> texts;
  };
  // Quoted texts keep their blanks, bare ones lose them at both ends, and what follows a closing
  // quote up to the comma is dropped. A comma opens another field even when the line ends at once,
  // so the fifth case holds three empty texts. CR alone and LF alone each end a field.
  const std::vector<Case> cases = {
      {"\"a, b\"\r\n", {"a, b"}},
      {"\"  lead\"\r\n\"trail  \"\r\n", {"  lead", "trail  "}},
      {"   plain text   ,next\r\n", {"plain text", "next"}},
      {"\"quoted\"junk after,next", {"quoted", "next"}},
      {",\r\n\"\"\r\n", {"", "", ""}},
      {"\"" "                              " "\"\r\n", {std::string(30, ' ')}},
      {"one\rtwo\nthree\r\n", {"one", "two", "three"}},
  };
  for (const Case& c : cases) {
    RecordReader in(c.bytes, "T");
    for (const std::string& text : c.texts) EXPECT_EQ(in.ReadText(), text) << c.bytes;
  }
}

TEST(RecordReaderTest, ReadsPlainAndExponentNumbers) {
  struct Case {
    const char* bytes;
    double value;
  };
  // An empty field before a comma is 0. A value too small for a double also reads as 0, while one
  // too large is damage (1E+999 in the damage cases below).
  const Case cases[] = {
      {"1234.5", 1234.5}, {".5", 0.5},          {"-7", -7},          {"+3", 3},         {"5.", 5},
      {"1.234568E+07", 12345680}, {"1D-05", 0.00001}, {"1d-05", 0.00001}, {"2e2", 200}, {",", 0},
      {"   12   ,", 12}, {"-.05\r\n", -0.05},  {"1E-999", 0},       {"0000000000000000000000000000000007", 7},
  };
  for (const Case& c : cases) {
    RecordReader in(c.bytes, "T");
    EXPECT_EQ(in.ReadDouble(), c.value) << c.bytes;
  }
}

TEST(RecordReaderTest, FieldsReadTheSameOnOneLineOrMany) {
  const std::string oneLine = "3,\"ab,c\",-2.5,\"x\",1D-05\r\n";
  const std::string manyLines = "3\r\n\"ab,c\"\r\n-2.5\r\n\"x\"\r\n1D-05\r\n";
  for (const std::string& bytes : {oneLine, manyLines}) {
    RecordReader in(bytes, "T");
    EXPECT_EQ(in.ReadInteger(), 3);
    EXPECT_EQ(in.ReadText(), "ab,c");
    EXPECT_EQ(in.ReadDouble(), -2.5);
    EXPECT_EQ(in.ReadText(), "x");
    EXPECT_EQ(in.ReadDouble(), 0.00001);
  }
}

// Files as other editors leave them: each holds the same fields as the file
// the program writes ("JOE",1,"2026" / 12.5 / 7), and no others.
TEST(RecordReaderTest, HandEditedFilesReadInStep) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The mark is skipped ahead of the first quote, CR CR LF is one line end, and blank lines, even
  // with spaces in them, are passed over before a text or a number.
  const std::vector<Case> cases = {
      {"as written", "\"JOE\",1,\"2026\"\r\n12.5\r\n7\r\n"},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF\"JOE\",1,\"2026\"\r\n12.5\r\n7\r\n"},
      {"CR CR LF line ends", "\"JOE\",1,\"2026\"\r\r\n12.5\r\r\n7\r\r\n"},
      {"blank lines", "\r\n\"JOE\",1,\"2026\"\r\n\r\n   \r\n12.5\n\n7\r\n"},
  };
  for (const Case& c : cases) {
    RecordReader in(c.bytes, "SUMMARY.TMD");
    EXPECT_EQ(in.ReadText(), "JOE") << c.name;
    EXPECT_EQ(in.ReadWholeSingle(), 1) << c.name;
    EXPECT_EQ(in.ReadText(), "2026") << c.name;
    EXPECT_EQ(in.ReadDouble(), 12.5) << c.name;
    EXPECT_EQ(in.ReadDouble(), 7) << c.name;
    EXPECT_THROW(in.ReadDouble(), DamagedFile) << c.name;
  }
}

TEST(RecordReaderTest, LongRunsOfBlanksAreSkippedCleanly) {
  // Blanks before a field do not count toward its length, though a text of 100000 letters is
  // refused as too long.
  RecordReader in(std::string(100000, ' ') + "42\r\n", "T");
  EXPECT_EQ(in.ReadDouble(), 42);
}

// What a bad file does: which read fails, and the line it names.
TEST(RecordReaderTest, DamagedInputNamesTheFileAndLine) {
  enum Kind { kText, kDouble, kInteger, kWhole };
  struct Case {
    std::string bytes;
    int readsBefore;  // fields read cleanly first, with the same kind
    Kind kind;
    int line;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"", 0, kDouble, 1, "ends early"},
      {"1\r\n2\r\n", 2, kDouble, 3, "ends early"},
      {"\"ok\"\r\n\"no closing quote\r\n\"x\"\r\n", 1, kText, 2, "closing quote"},
      {"\"unclosed at the end", 0, kText, 1, "closing quote"},
      {"\"a\"\r\n\"b\0c\"\r\n"s, 1, kText, 2, "NUL"},
      {"1\r\n2\0\r\n"s, 1, kDouble, 2, "NUL"},
      {"1\r\r\n2\r\r\nx\r\r\n", 2, kDouble, 3, "not a number"},
      {"1\r\n\r\n2\r\n  \r\nx\r\n", 2, kDouble, 5, "not a number"},
      {std::string(400, '9') + "\r\n", 0, kDouble, 1, "too long"},
      {"\"" + std::string(100000, 'x') + "\"\r\n", 0, kText, 1, "too long"},
      {std::string(100000, 'x') + "\r\n", 0, kText, 1, "too long"},
      {"12abc\r\n", 0, kDouble, 1, "not a number"},
      {"1E\r\n", 0, kDouble, 1, "not a number"},
      {"\"text\"\r\n", 0, kDouble, 1, "not a number"},
      {"-\r\n", 0, kDouble, 1, "not a number"},
      {"1E+999\r\n", 0, kDouble, 1, "out of range"},
      {"40000\r\n", 0, kInteger, 1, "out of range"},
      {"2.5\r\n", 0, kWhole, 1, "whole"},
      {"1E+30\r\n", 0, kWhole, 1, "out of range"},
  };
  for (const Case& c : cases) {
    RecordReader in(c.bytes, "JAN.TMD");
    auto read = [&] {
      switch (c.kind) {
        case kText: in.ReadText(); break;
        case kDouble: in.ReadDouble(); break;
        case kInteger: in.ReadInteger(); break;
        case kWhole: in.ReadWholeSingle(); break;
      }
    };
    for (int i = 0; i < c.readsBefore; ++i) ASSERT_NO_THROW(read()) << c.bytes.substr(0, 40);
    try {
      read();
      ADD_FAILURE() << "no failure for " << c.bytes.substr(0, 40);
    } catch (const DamagedFile& damaged) {
      EXPECT_EQ(damaged.File(), "JAN.TMD");
      EXPECT_EQ(damaged.Line(), c.line) << c.bytes.substr(0, 40);
      EXPECT_NE(std::string(damaged.what()).find(c.what), std::string::npos) << damaged.what();
      EXPECT_NE(std::string(damaged.what()).find("JAN.TMD"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace tallimon

namespace tallimon {
namespace {

// The eight-at-a-time scan gives what the byte-by-byte one gives, for runs
// of digits of every length on either side of the point, whatever follows
// them, and wherever the file ends.
TEST(RecordNumbers, TheWideScanOfANumberMatchesTheNarrowOne) {
  std::mt19937_64 random(11);
  // Ends that could mislead a scan of several bytes at once: '/' and ':' stand just beside '0' and
  // '9' in ASCII, \x80 has its top bit set, and "..5" brings a second point.
  const std::string tails[] = {"", "\r\n", ",", ".", "..5", "x", "-", "/", ":", " ", "e5", "\x80"};
  std::vector<std::string> numbers;
  for (int whole = 0; whole <= 10; ++whole)
    for (int fraction = -1; fraction <= 10; ++fraction)
      for (const std::string& tail : tails) {
        std::string text;
        for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + random() % 10);
        // A fraction of -1 means no point at all; 0 means a point with no digit after it.
        if (fraction >= 0) text += '.';
        for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + random() % 10);
        numbers.push_back(text + tail);
        numbers.push_back("-" + text + tail);
      }
  // Eight digits put the point in the ninth byte, just past a first group of eight; seven put it
  // in the eighth, the last of that group.
  numbers.push_back("99999999.9999999\r\n");
  numbers.push_back("9999999.9999999\r\n");
  for (const std::string& number : numbers)
    for (std::size_t after : {0, 1, 7, 8, 16}) {
      // The number at the end of the bytes, or some way before it.
      const std::string bytes = number + std::string(after, '7');
      const record_detail::PlainNumber narrow = record_detail::ScanPlainNumber(bytes.c_str(), 0);
      const record_detail::PlainNumber wide = record_detail::ScanPlainNumber(bytes.c_str(), 0, bytes.size());
      SCOPED_TRACE(bytes);
      EXPECT_EQ(wide.end, narrow.end);
      EXPECT_EQ(wide.count, narrow.count);
      EXPECT_EQ(wide.decimals, narrow.decimals);
      EXPECT_EQ(wide.negative, narrow.negative);
      // With an empty tail the added sevens lengthen the number itself, up to 36 digits. Any 19
      // digits fit in 64 unsigned bits and 20 may not, so beyond that the digits are not compared,
      // though end, count, decimals and sign still are.
      if (narrow.count <= 19) {
        EXPECT_EQ(wide.digits, narrow.digits);
      }
    }
}

}  // namespace
}  // namespace tallimon
