// The year of the summary file: one rule for every reader. Four digits
// from 0001 to 9998, or no year at all (blanks) read; any other text is
// damage, named by the file and its first line.
#include <gtest/gtest.h>

#include <string>

#include "datafiles/company_files.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TEST(SummaryYear, FourDigitsOrBlanksReadAndNothingElse) {
  struct Case {
    const char* year;
    int number;  // 0: no year, -1: damage
  };
  const Case cases[] = {
      {"2026", 2026}, {"0001", 1},  {"9998", 9998}, {" 2026 ", 2026}, {"    ", 0},    {"", 0},
      {"../.", -1},   {"20X6", -1}, {"0000", -1},   {"9999", -1},     {"26", -1},   {"26  ", -1},
      {"+202", -1},   {"-202", -1}, {"20 26", -1},  {"20266", -1},    {"2026\t", -1},
  };
  TempDir dir;
  LedgerState books;
  books.CurrentYear = "2026";
  WriteSummaryFile(books, dir.Path());
  const std::string good = ReadBytes(dir.Path() / "SUMMARY.TMD");
  const std::string rest = good.substr(good.find(",\"2026\"") + 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(SummaryYear(c.year), c.number);
    WriteBytes(dir.Path() / "SUMMARY.TMD", good.substr(0, good.find(",\"2026\"")) + ",\"" + c.year + "\"" + rest);
    LedgerState read;
    if (c.number >= 0) {
      ASSERT_NO_THROW(ReadSummaryFile(read, dir.Path()));
      EXPECT_EQ(read.CurrentYear, c.year);
    } else {
      try {
        ReadSummaryFile(read, dir.Path());
        ADD_FAILURE() << "read cleanly";
      } catch (const DamagedFile& damaged) {
        EXPECT_EQ(damaged.File(), "SUMMARY.TMD");
        EXPECT_EQ(damaged.Line(), 1);
        EXPECT_NE(std::string(damaged.what()).find("a year that is no calendar year"), std::string::npos)
            << damaged.what();
      }
    }
  }
}

}  // namespace
}  // namespace tallimon
