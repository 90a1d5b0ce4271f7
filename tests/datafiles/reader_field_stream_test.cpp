// The files read as one stream of fields, where a comma and a line end both
// end a field: a record split over lines, or a whole file on one line (as
// other tools and hand edits leave them), reads as the program's own layout
// does; but data after the last field the file's counts call for is damage,
// named by the file and the line it stands on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "books/errors.h"
#include "books/ledger_state.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TempDir;
using testing::WriteBytes;

// The edge totals stand among zeros. The cases below splice the written bytes by exact text, so
// they depend on this name with its closing blanks, month 7, the year, and the first totals
// staying 0.
LedgerState Company() {
  LedgerState state;
  state.CompanyName = "ACME TRADING        ";
  state.StartMonth = 7;
  state.CurrentYear = "2026";
  state.PETotals(3, 4) = 1713.05;
  state.PETotals(60, 24) = -8.5;
  state.SITotals(15, 2) = 42;
  return state;
}

// The texts carry what a careless split would spoil: a comma inside a payee, empty texts, and
// closing blanks in a comment. Day 31's comment is the last field of the month file, so the damage
// cases can append right after it.
LedgerState Month() {
  LedgerState state;
  state.PEEntries.Count = 2;
  state.PEEntries(1) = {3, "Shop rent, June", "", "1041", 27, 980.5};
  state.PEEntries(2) = {9, "Paper", "A4", "1042", 12, 14.25};
  state.DetailedSIEntries.Count = 1;
  state.DetailedSIEntries(1) = {5, "Cash sale", "", "", 2, 120};
  state.QuickAmounts(4, 1) = 33.3;
  state.DailyComments(31) = "Last day  ";
  return state;
}

// The bytes with every line end a comma but the last: one line.
std::string OneLine(const std::string& bytes) {
  std::vector<std::string> lines = SplitCrLf(bytes);
  std::string joined;
  // The comma goes before each line but the first, so none is left at the end, where it would open
  // one more empty field.
  for (std::size_t i = 0; i < lines.size(); ++i) joined += (i == 0 ? "" : ",") + lines[i];
  return joined + "\r\n";
}

// Every comma outside a text a line end.
std::string FieldALine(const std::string& bytes) {
  std::string out;
  bool quoted = false;
  for (char c : bytes) {
    // The quote flips the state before the comma is looked at, so 3,"Shop rent, June",27 becomes
    // three lines and the payee keeps its comma.
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted)
      out += "\r\n";
    else
      out += c;
  }
  return out;
}

// Changes the first match alone. When the text is missing the expectation fails and replace, given
// npos, throws std::out_of_range, so no case goes on with unchanged bytes.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

void ExpectSameCompany(const LedgerState& read, const LedgerState& written, const std::string& name) {
  EXPECT_EQ(read.CompanyName, written.CompanyName) << name;
  EXPECT_EQ(read.StartMonth, written.StartMonth) << name;
  EXPECT_EQ(read.CurrentYear, written.CurrentYear) << name;
  // Totals are compared in the even columns 2 to 24, where Company puts its amounts; one put in an
  // odd column would go unnoticed. A failed ASSERT leaves this helper, not the test that called
  // it.
  for (int m = 2; m <= 24; m += 2) {
    for (int a = 1; a <= kPEAccounts; ++a) ASSERT_EQ(read.PETotals(a, m), written.PETotals(a, m)) << name;
    for (int a = 1; a <= kSIAccounts; ++a) ASSERT_EQ(read.SITotals(a, m), written.SITotals(a, m)) << name;
  }
}

TEST(FieldStream, ASummaryReadsTheSameHoweverItsLinesBreak) {
  TempDir dir;
  const LedgerState written = Company();
  WriteSummaryFile(written, dir.Path());
  const std::string good = ReadBytes(dir.Path() / "SUMMARY.TMD");
  struct Case {
    const char* name;
    std::string bytes;
  };
  // A single replacement is enough for the LF case, since OneLine leaves one CR LF. In the last
  // case the first change joins two zero totals into "0,0" and the second joins the next two; the
  // lines after them stay as written.
  const std::vector<Case> cases = {
      {"the first record split over two lines",
       Replaced(good, "\"ACME TRADING        \",7,\"2026\"\r\n", "\"ACME TRADING        \",7\r\n\"2026\"\r\n")},
      {"a field a line", FieldALine(good)},
      {"the whole file on one line", OneLine(good)},
      {"one line, LF ends", Replaced(OneLine(good), "\r\n", "\n")},
      {"two records a line", Replaced(Replaced(good, "\"2026\"\r\n0\r\n", "\"2026\"\r\n0,"), "\r\n0\r\n", "\r\n0,")},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.Path() / "SUMMARY.TMD", c.bytes);
    LedgerState read;
    ASSERT_NO_THROW(ReadSummaryFile(read, dir.Path())) << c.name;
    ExpectSameCompany(read, written, c.name);
  }
}

TEST(FieldStream, AMonthReadsTheSameHoweverItsLinesBreak) {
  TempDir dir;
  WriteMonthFile(Month(), dir.Path(), "MAR");
  const std::string good = ReadBytes(dir.Path() / "MAR.TMD");
  // No field is compared by hand: equal bytes after writing back cover everything the writer puts
  // out, counts, texts and amounts alike.
  for (const std::string& bytes : {FieldALine(good), OneLine(good)}) {
    WriteBytes(dir.Path() / "MAR.TMD", bytes);
    LedgerState read;
    ASSERT_NO_THROW(ReadMonthFileNamed(read, dir.Path(), "MAR"));
    // Written back, the month is the program's own layout again.
    WriteMonthFile(read, dir.Path(), "MAR");
    EXPECT_EQ(ReadBytes(dir.Path() / "MAR.TMD"), good);
  }
}

TEST(FieldStream, DataAfterTheLastFieldIsDamageNamedByItsLine) {
  TempDir dir;
  WriteSummaryFile(Company(), dir.Path());
  const std::string summary = ReadBytes(dir.Path() / "SUMMARY.TMD");
  WriteMonthFile(Month(), dir.Path(), "MAR");
  const std::string month = ReadBytes(dir.Path() / "MAR.TMD");
  const std::size_t monthLines = SplitCrLf(month).size();
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    int line;
    const char* what;
  };
  const std::vector<Case> cases = {
      {"a field more on the summary's last line", "SUMMARY.TMD", summary.substr(0, summary.size() - 2) + ",5\r\n", 901,
       "more fields"},
      {"a line more after the summary", "SUMMARY.TMD", summary + "0\r\n", 902, "more lines"},
      {"a blank line after the summary", "SUMMARY.TMD", summary + "\r\n", 902, "more lines"},
      {"the summary twice", "SUMMARY.TMD", summary + summary, 902, "more lines"},
      {"the summary on one line with a field more", "SUMMARY.TMD",
       OneLine(summary).substr(0, OneLine(summary).size() - 2) + ",5\r\n", 1, "more fields"},
      {"a text more after the month's last comment", "MAR.TMD", month.substr(0, month.size() - 2) + ",\"x\"\r\n",
       static_cast<int>(monthLines), "more fields"},
      {"a line more after the month", "MAR.TMD", month + "\"x\"\r\n", static_cast<int>(monthLines) + 1, "more lines"},
  };
  for (const Case& c : cases) {
    WriteBytes(dir.Path() / c.file, c.bytes);
    LedgerState state;
    try {
      if (std::string(c.file) == "SUMMARY.TMD")
        ReadSummaryFile(state, dir.Path());
      else
        ReadMonthFileNamed(state, dir.Path(), "MAR");
      ADD_FAILURE() << c.name << ": read cleanly";
    } catch (const DamagedFile& damaged) {
      EXPECT_EQ(damaged.File(), c.file) << c.name;
      EXPECT_EQ(damaged.Line(), c.line) << c.name << ": " << damaged.what();
      EXPECT_NE(std::string(damaged.what()).find(c.what), std::string::npos) << c.name << ": " << damaged.what();
    }
    WriteBytes(dir.Path() / c.file, std::string(c.file) == "SUMMARY.TMD" ? summary : month);
  }
}

}  // namespace
}  // namespace tallimon
