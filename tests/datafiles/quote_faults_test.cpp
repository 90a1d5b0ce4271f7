// A text that lost one of its quotes is reported as that, on its own line,
// and not as whatever the fields read out of step after it happen to hold
// (before, a lost quote in an entry's comment was "an entry for account
// 1850").
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "datafiles/record_lines.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TestProgram;
using testing::WriteBytes;

TEST(LostQuotes, EachQuoteOfALineLostIsNamedWithTheLine) {
  struct Case {
    const char* file;
    int line;  // in the demo books, a line of texts
  };
  const Case cases[] = {
      {"JAN.TMD", 2},    // 1,"Maple Street Properties ...","Shop rent ...","1041  ",27,1850
      {"JAN.TMD", 503},  // the first daily comment: "Closed NYD"
      {"SUMMARY.TMD", 1},
      {"ACCTNAME.TMD", 5},
  };
  for (const Case& c : cases) {
    TestProgram demo;
    demo.CopyDemoBooks();
    const std::vector<std::string> lines = SplitCrLf(ReadBytes(demo.dir.Path() / c.file));
    const std::string& line = lines[static_cast<std::size_t>(c.line - 1)];
    int quote = 0;
    for (std::size_t at = line.find('"'); at != std::string::npos; at = line.find('"', at + 1), ++quote) {
      const bool opening = quote % 2 == 0;
      SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line) + (opening ? " opening" : " closing") +
                   " quote " + std::to_string(quote / 2 + 1));
      TestProgram t;
      t.CopyDemoBooks();
      std::string bytes;
      for (std::size_t i = 0; i < lines.size(); ++i)
        bytes += (i == static_cast<std::size_t>(c.line - 1) ? std::string(line).erase(at, 1) : lines[i]) + "\r\n";
      WriteBytes(t.dir.Path() / c.file, bytes);

      LedgerState& state = t.state;
      state.WorkingMonth = "JAN";
      try {
        const std::string file = c.file;
        if (file == "JAN.TMD") ReadMonthFile(state, t.dir.Path());
        if (file == "SUMMARY.TMD") ReadSummaryFile(state, t.dir.Path());
        if (file == "ACCTNAME.TMD") ReadTitlesFile(state, t.dir.Path());
        ADD_FAILURE() << "read cleanly";
      } catch (const DamagedFile& damaged) {
        EXPECT_EQ(damaged.File(), c.file);
        EXPECT_EQ(damaged.Line(), c.line);
        const std::string expected = opening ? "a text with no opening quote" : "a text with no closing quote";
        EXPECT_NE(std::string(damaged.what()).find(expected), std::string::npos) << damaged.what();
        // The same bytes read in memory (as an undo reads the files it
        // would write) are refused in the same words, file and line.
        const auto aside = std::make_unique<LedgerState>();
        try {
          const std::string file = c.file;
          if (file == "JAN.TMD") ReadMonthFromBytes(*aside, bytes, "JAN");
          if (file == "SUMMARY.TMD") ReadSummaryFromBytes(*aside, bytes);
          if (file == "ACCTNAME.TMD") ReadTitlesFromBytes(*aside, bytes);
          ADD_FAILURE() << "read cleanly in memory";
        } catch (const DamagedFile& inMemory) {
          EXPECT_STREQ(inMemory.what(), damaged.what());
          EXPECT_EQ(inMemory.File(), damaged.File());
          EXPECT_EQ(inMemory.Line(), damaged.Line());
        }
      }
    }
    EXPECT_GE(quote, 2) << c.file << " line " << c.line << " holds no quoted text";
  }
}

// A quote inside a text (which the forms never let in) still reads as the
// record syntax says: the text ends at it, the rest of the field is
// skipped, and the fields after it stay in step.
TEST(LostQuotes, AQuoteInsideATextIsNoLostQuote) {
  RecordReader in("28,\"Phone \"Direct\"         \",\"weekend market\",\"cash  \",8,101.58\r\n", "JAN.TMD");
  EXPECT_EQ(in.ReadInteger(), 28);
  EXPECT_EQ(in.ReadText(), "Phone ");
  EXPECT_EQ(in.ReadText(), "weekend market");
  EXPECT_EQ(in.ReadText(), "cash  ");
  EXPECT_EQ(in.ReadInteger(), 8);
  EXPECT_EQ(in.ReadDouble(), 101.58);
}

}  // namespace
}  // namespace tallimon
