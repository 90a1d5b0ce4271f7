// The month reader reads a line in the writer's own form in one pass and
// any other field by field. Lines at the edges of that form, and past
// them, must read exactly as the field-by-field reading reads them: the
// same values to the bit, or the same refusal on the same line.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "datafiles/month_files.h"
#include "datafiles/month_reference.h"
#include "books/errors.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::TempDir;

const std::string kPaid = "\"Wholesale account             \"";
const std::string kComment = "\"refund                        \"";
const std::string kCheck = "\"111   \"";

std::string Entry(const std::string& day, const std::string& paid, const std::string& account,
                  const std::string& amount) {
  return day + "," + paid + "," + kComment + "," + kCheck + "," + account + "," + amount;
}

// A month of two P/E entries and one S/I entry; `lines` replaces the line
// of that index (0-based: 1 is the first entry, 5 the first quick amount,
// 470 the first comment), its line end included.
std::string MonthWith(std::size_t index, const std::string& replacement) {
  std::vector<std::string> lines = {"2",
                                    Entry("13", kPaid, "8", "755.84"),
                                    Entry("5", kPaid, "60", "-863.91"),
                                    "1",
                                    Entry("31", kPaid, "15", ".5")};
  for (int i = 0; i < 465; ++i) lines.push_back(i % 7 == 0 ? "1713.05" : "0");
  for (int d = 0; d < 31; ++d) lines.push_back(d % 2 == 0 ? "\"\"" : "\"a comment\"");
  std::string bytes;
  for (std::size_t i = 0; i < lines.size(); ++i) bytes += i == index ? replacement : lines[i] + "\r\n";
  return bytes;
}

void ExpectReadAsFieldByField(const std::string& bytes, const std::string& label) {
  SCOPED_TRACE(label);
  TempDir dir;
  {
    std::ofstream out(dir.Path() / "MAR.TMD", std::ios::binary);
    out << bytes;
  }
  const reference::MonthOutcome expected = reference::ReadMonthFieldByField(bytes, "MAR.TMD");
  // Read into books that held another month, as a program reading month
  // after month does.
  LedgerState books;
  books.PEEntries.Count = 3;
  books.PEEntries(3).PaidTo = "a text from the month before";
  books.DailyComments(2) = "a longer comment from the month before";
  // The totals alone are read the same way, into room that held a longer
  // file before.
  std::string room(bytes.size() + 100, 'z');
  std::optional<MonthFileSums> sums;
  try {
    sums = ReadMonthFileSums(dir.Path(), "MAR", room);
    EXPECT_EQ(room, bytes);
  } catch (const DamagedFile& damage) {
    EXPECT_TRUE(expected.damaged) << "refused for its totals: " << damage.what();
    EXPECT_EQ(std::string(damage.what()), expected.message);
  }
  try {
    ReadMonthFileNamed(books, dir.Path(), "MAR");
  } catch (const DamagedFile& damage) {
    EXPECT_TRUE(expected.damaged) << "refused: " << damage.what();
    EXPECT_EQ(std::string(damage.what()), expected.message);
    return;
  }
  ASSERT_FALSE(expected.damaged) << "read, but the field-by-field reading refuses: " << expected.message;
  EXPECT_TRUE(reference::SameMonth(books, expected.month));
  ASSERT_TRUE(sums.has_value());
  MonthFileSums want;
  const LedgerState& m = expected.month;
  for (int s = 1; s <= m.PEEntries.Count; ++s) want.AddPE(m.PEEntries(s).Account, m.PEEntries(s).Amount);
  for (int s = 1; s <= m.DetailedSIEntries.Count; ++s)
    want.AddDetailedSI(m.DetailedSIEntries(s).Account, m.DetailedSIEntries(s).Amount);
  for (int a = 1; a <= kSIAccounts; ++a) want.AddQuick(a, [&](int d) { return m.QuickAmounts(d, a); });
  for (int a = 0; a <= kPEAccounts; ++a)
    EXPECT_TRUE(reference::SameBits(sums->pe[static_cast<std::size_t>(a)], want.pe[static_cast<std::size_t>(a)]))
        << "P/E " << a;
  for (int a = 0; a <= kSIAccounts; ++a)
    EXPECT_TRUE(reference::SameBits(sums->si[static_cast<std::size_t>(a)], want.si[static_cast<std::size_t>(a)]))
        << "S/I " << a;
}

TEST(PlainLane, EntryLinesReadAsFieldByField) {
  const std::string longText = "\"" + std::string(255, 'x') + "\"";
  const std::string tooLong = "\"" + std::string(256, 'x') + "\"";
  const std::vector<std::string> cases = {
      // The writer's own form and its neighbours.
      Entry("13", kPaid, "8", "755.84") + "\r\n", Entry("07", kPaid, "8", "755.84") + "\r\n",
      Entry("00013", kPaid, "8", "1") + "\r\n", Entry("000013", kPaid, "8", "1") + "\r\n",
      " " + Entry("13", kPaid, "8", "1") + "\r\n", "\r\n" + Entry("13", kPaid, "8", "1") + "\r\n",
      Entry("13 ", kPaid, "8", "1") + "\r\n", Entry("+13", kPaid, "8", "1") + "\r\n",
      Entry("13.4", kPaid, "8", "1") + "\r\n", Entry("12.5", kPaid, "8", "1") + "\r\n",
      Entry("-1", kPaid, "8", "1") + "\r\n", Entry("1E1", kPaid, "8", "1") + "\r\n",
      // Days and accounts out of range.
      Entry("0", kPaid, "8", "1") + "\r\n", Entry("32", kPaid, "8", "1") + "\r\n",
      Entry("99", kPaid, "8", "1") + "\r\n", Entry("13", kPaid, "0", "1") + "\r\n",
      Entry("13", kPaid, "61", "1") + "\r\n", Entry("13", kPaid, "60", "1") + "\r\n",
      Entry("", kPaid, "8", "1") + "\r\n", Entry("13", kPaid, "", "1") + "\r\n",
      // Texts: short, cut, empty, unquoted, at and past the longest field,
      // lost quotes, junk after the quote, bytes no text holds.
      Entry("13", "\"ab\"", "8", "1") + "\r\n", Entry("13", "\"" + std::string(40, 'y') + "\"", "8", "1") + "\r\n",
      Entry("13", "\"\"", "8", "1") + "\r\n", Entry("13", "plain  ", "8", "1") + "\r\n",
      Entry("13", longText, "8", "1") + "\r\n", Entry("13", tooLong, "8", "1") + "\r\n",
      Entry("13", "\"ab", "8", "1") + "\r\n", Entry("13", "ab\"", "8", "1") + "\r\n",
      Entry("13", "\"ab\" x", "8", "1") + "\r\n", Entry("13", "\"ab\"  ", "8", "1") + "\r\n",
      Entry("13", "\"ab,\" x", "8", "1") + "\r\n", Entry("13", std::string("\"a\0b\"", 5), "8", "1") + "\r\n",
      Entry("13", "\"a\rb\"", "8", "1") + "\r\n", Entry("13", "\"a\tb\"", "8", "1") + "\r\n",
      // Amounts: the plain forms at the edges, signs, exponents, the bound.
      Entry("13", kPaid, "8", "-0") + "\r\n", Entry("13", kPaid, "8", "-0.00") + "\r\n",
      Entry("13", kPaid, "8", "5.") + "\r\n", Entry("13", kPaid, "8", ".") + "\r\n",
      Entry("13", kPaid, "8", "-") + "\r\n", Entry("13", kPaid, "8", "") + "\r\n",
      Entry("13", kPaid, "8", "+5") + "\r\n", Entry("13", kPaid, "8", "1D-05") + "\r\n",
      Entry("13", kPaid, "8", "1.5E+03") + "\r\n", Entry("13", kPaid, "8", "999999999.999999") + "\r\n",
      Entry("13", kPaid, "8", "9999999999.99999") + "\r\n",
      Entry("13", kPaid, "8", "10000000000") + "\r\n", Entry("13", kPaid, "8", "-10000000000.5") + "\r\n", Entry("13", kPaid, "8", "1234567890123456") + "\r\n",
      Entry("13", kPaid, "8", "0.30000000000000004") + "\r\n", Entry("13", kPaid, "8", "12x") + "\r\n",
      // Line ends and fields lost or added.
      Entry("13", kPaid, "8", "1") + "\n", Entry("13", kPaid, "8", "1") + "\r\r\n",
      Entry("13", kPaid, "8", "1") + "\r", Entry("13", kPaid, "8", "1") + " \r\n",
      Entry("13", kPaid, "8", "1") + ",\r\n", Entry("13", kPaid, "8", "1") + ",2\r\n",
      Entry("13", kPaid, "8", "1") + "\r\n\r\n", "13," + kPaid + "," + kComment + ",8,1\r\n",
      "13," + kPaid + "," + kComment + "," + kCheck + ",8\r\n1\r\n"};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (std::size_t line : {1, 2, 4}) ExpectReadAsFieldByField(MonthWith(line, cases[i]), cases[i]);
  }
}

// The three texts of an entry at the writer's widths are looked at in one
// go: any byte of them that ends a text, or may not stand in one, in any
// place, must still be found.
TEST(PlainLane, EveryByteOfTheWrittenTextsIsLookedAt) {
  const std::string line = Entry("13", kPaid, "8", "755.84");
  const std::size_t first = line.find('"');
  const std::size_t last = line.rfind('"') + 1;  // the comma after the check
  for (std::size_t at = first; at <= last; ++at)
    for (const char c : {'"', '\r', '\n', '\0', ',', 'x'}) {
      std::string changed = line;
      changed[at] = c;
      const std::string label = "byte " + std::to_string(at - first) + " as " + std::to_string(c);
      // In either table.
      for (std::size_t index : {1, 4}) ExpectReadAsFieldByField(MonthWith(index, changed + "\r\n"), label);
    }
}

TEST(PlainLane, QuickAmountsAndCommentsReadAsFieldByField) {
  const std::vector<std::string> amounts = {"0\r\n",    "-0\r\n",   "1713.05\r\n", ".5\r\n",  "5.\r\n",
                                            " 5\r\n",   "5 \r\n",   "5\n",         "5\r\r\n", "+5\r\n",
                                            "1E5\r\n",  "\r\n",     "5,\r\n",      "5,6\r\n", "1e10\r\n", "10000000000\r\n",
                                            "9999999999.9\r\n", "99999999999999999\r\n", "\"5\"\r\n"};
  for (const std::string& amount : amounts) {
    for (std::size_t line : {5, 200, 469}) ExpectReadAsFieldByField(MonthWith(line, amount), amount);
  }
  const std::vector<std::string> comments = {"\"\"\r\n", "\"x\"\r\n",  "x\r\n",   "\"x\" \r\n", "\"x\" y\r\n",
                                             "\"x\r\n",  "x\"\r\n",   "\"x\"\n", "\"x\",\r\n", "\"x\",\"y\"\r\n",
                                             "\"x\"",    "\"x\"\r\n\r\n", "  \"x\"\r\n"};
  for (const std::string& comment : comments) {
    for (std::size_t line : {470, 500}) ExpectReadAsFieldByField(MonthWith(line, comment), comment);
  }
}

}  // namespace
}  // namespace tallimon
