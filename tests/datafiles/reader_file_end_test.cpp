// The reader's scanning stops at the end of the file by the NUL a string
// holds after its last byte: a field that runs to the very end reads as
// one ended by a line end, while a NUL byte inside the file is still
// damage, wherever it stands in a number or after one. And integer fields,
// read without rounding when they are whole, still round the others half
// away from zero and refuse what lies outside 16 bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/record_lines.h"
#include "books/errors.h"

namespace tallimon {
namespace {

using namespace std::string_literals;

TEST(ReaderAtTheFileEnd, FieldsRunningToTheLastByteRead) {
  struct Case {
    std::string bytes;
    double value;
  };
  const std::vector<Case> cases = {
      {"12", 12}, {"-7.25", -7.25}, {".5", 0.5}, {"5   ", 5}, {"3,", 3}, {"1D+02", 100},
  };
  for (const Case& c : cases) {
    RecordReader in(c.bytes, "JAN.TMD");
    EXPECT_EQ(in.ReadDouble(), c.value) << c.bytes;
    EXPECT_THROW(in.ReadDouble(), DamagedFile) << c.bytes;  // and nothing after it
  }
  RecordReader text("\"a\",b  ", "JAN.TMD");
  EXPECT_EQ(text.ReadText(), "a");
  EXPECT_EQ(text.ReadText(), "b");
  EXPECT_THROW(text.ReadText(), DamagedFile);
}

TEST(ReaderAtTheFileEnd, ANulByteInsideTheFileIsDamage) {
  for (const std::string& bytes : {"12\0,3\r\n"s, "12\0"s, "\0"s, "-\0"s, "1.\0"s, "4 \0"s}) {
    RecordReader in(bytes, "JAN.TMD");
    try {
      in.ReadDouble();
      in.ReadDouble();
      ADD_FAILURE() << "no failure for a NUL at " << bytes.find('\0');
    } catch (const DamagedFile& damaged) {
      EXPECT_EQ(damaged.Line(), 1);
    }
  }
}

TEST(ReaderIntegers, WholeOnesAsTheyStandOthersRoundedOrRefused) {
  struct Case {
    const char* bytes;
    int value;  // 99999: refused
  };
  const std::vector<Case> cases = {
      {"7", 7},         {"-0", 0},          {"2.5", 3},        {"-2.5", -3},     {"2.4999", 2},
      {"32767", 32767}, {"32767.4", 32767}, {"-32768", -32768}, {"32768", 99999}, {"-32768.5", 99999},
      {"1E+04", 10000}, {"1D+30", 99999},
  };
  for (const Case& c : cases) {
    RecordReader in(c.bytes, "JAN.TMD");
    if (c.value == 99999) {
      EXPECT_THROW(in.ReadInteger(), DamagedFile) << c.bytes;
    } else {
      EXPECT_EQ(in.ReadInteger(), c.value) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace tallimon
