// SnapToZero, the output masks and plain numbers.
#include "console/amounts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tallimon {
namespace {

// Follows a figure from calculation to printed text. SnapToZero clears tiny residues,
// FormatWithMask fits numbers and texts into the columns of a mask, and PlainNumber writes a
// number without one. The functions are called directly with literal values, and the expected
// strings include their blanks, because column positions are part of the result.
TEST(SnapToZeroTest, ResiduesBecomeExactlyZero) {
  // The limit is the single-precision 0.0001 widened to double, slightly below the double 0.0001.
  // Replacing it with a double literal would change which values are cleared.
  const double threshold = static_cast<double>(0.0001f);
  EXPECT_EQ(threshold, 9.999999747378752E-05);
  const double residue = SnapToZero(0.1 + 0.2 - 0.3);
  EXPECT_EQ(residue, 0.0);
  // -0.0 compares equal to 0.0, so the sign bit is tested separately; a negative zero would slip
  // through EXPECT_EQ.
  EXPECT_FALSE(std::signbit(residue));
  EXPECT_FALSE(std::signbit(SnapToZero(-0.00009)));
  EXPECT_EQ(SnapToZero(-0.00009), 0.0);
  // The comparison is strict: a value exactly at the threshold survives, and the next double below
  // it becomes zero.
  EXPECT_EQ(SnapToZero(threshold), threshold);
  EXPECT_EQ(SnapToZero(-threshold), -threshold);
  EXPECT_EQ(SnapToZero(std::nextafter(threshold, 0.0)), 0.0);
  // 0.0001 as a double lies just above the single-precision threshold.
  EXPECT_EQ(SnapToZero(0.0001), 0.0001);
  EXPECT_EQ(SnapToZero(-1234.56), -1234.56);
  EXPECT_EQ(FormatWithMask("########.##", {SnapToZero(0.1 + 0.2 - 0.3)}), "       0.00");
}

struct MaskCase {
  // Each # is one column, and a comma before the point groups thousands and adds a column of its
  // own. A pair of backslashes with only blanks between them is a text field whose width includes
  // both backslashes.
  std::string mask;
  // Consumed from left to right by the mask's fields; numbers and strings must come in the order
  // the fields expect.
  std::vector<MaskValue> values;
  std::string expected;
};

TEST(FormatWithMaskTest, Fields) {
  // A figure wider than its field is printed whole behind a %: 99.995 rounds to 100.00, six
  // characters in the five columns of ##.##. Rounding works on the decimal digits, so 2.675 gives
  // 2.68 although its nearest double lies below it. A zero before the point is dropped when the
  // minus needs its column, as in "-.50", and a value that rounds to zero loses its minus.
  const std::vector<MaskCase> cases = {
      // Width, grouping and overflow.
      {"########,.##", {1234567.89}, "1,234,567.89"},
      {"########,.##", {12345678.9}, "%12,345,678.90"},
      {"########,.##", {-1234567.0}, "%-1,234,567.00"},
      {"########,.##", {-123456.0}, " -123,456.00"},
      {"######,.##", {1000.0}, "  1,000.00"},
      {"######,.##", {999.0}, "    999.00"},
      {"######,.##", {-999.5}, "   -999.50"},
      {"########.##", {1234567.89}, " 1234567.89"},
      {"######.##", {-5.0}, "    -5.00"},
      // Rounding half away from zero, from the figure as written.
      {"########,.##", {1234567.885}, "1,234,567.89"},
      {"##.##", {2.675}, " 2.68"},
      {"##.##", {-2.675}, "-2.68"},
      {"##.##", {1.005}, " 1.01"},
      {"##.##", {1.004999}, " 1.00"},
      {"##.##", {9.995}, "10.00"},
      {"##.##", {99.995}, "%100.00"},
      {"###", {12.5}, " 13"},
      {"###", {-12.5}, "-13"},
      {"###", {12.49}, " 12"},
      // Zero and values that round to it.
      {"########.##", {0.0}, "       0.00"},
      {"########.##", {-0.0}, "       0.00"},
      {"###.##", {-0.004}, "  0.00"},
      {"###.##", {-0.005}, " -0.01"},
      {"###", {0.0}, "  0"},
      {"###", {-0.4}, "  0"},
      {"##.##", {0.5}, " 0.50"},
      {"#.##", {0.5}, "0.50"},
      {"##.##", {-0.5}, "-0.50"},
      {"#.##", {-0.5}, "-.50"},
      {".##", {0.25}, ".25"},
      // A field ending in a point.
      {"##.", {5.0}, " 5."},
      {"##.", {7.5}, " 8."},
      {"##.", {0.0}, " 0."},
      {"##.", {123.0}, "%123."},
      {"####. ", {17.0}, "  17. "},
      // Text fields.
      {"\\ \\", {std::string("Ver")}, "Ver"},
      {"\\ \\", {std::string("Purchases")}, "Pur"},
      {"\\ \\", {std::string("ab")}, "ab "},
      {"\\            \\", {std::string("Advertising")}, "Advertising   "},
      {"\\  \\", {std::string("")}, "    "},
      // Literals, including "$" and a lone point.
      {"$######.##", {12.5}, "$    12.50"},
      {"No. of Items  ###", {4.0}, "No. of Items    4"},
      {"QUICK S/I Acct ## on day ## has only $######.##", {3.0, 15.0, 12.5},
       "QUICK S/I Acct  3 on day 15 has only $    12.50"},
      // The mask stops when the values run out and repeats while they remain.
      {"Total ##  Count ##", {5.0}, "Total  5  Count "},
      {"Total ##", {}, "Total "},
      {"## ", {1.0, 2.0, 3.0}, " 1  2  3 "},
      {"\\ \\:##  ", {std::string("JAN"), 1.0, std::string("FEB"), 2.0, std::string("MAR")}, "JAN: 1  FEB: 2  MAR:"},
      {"RECORD DELETED", {1.0}, "RECORD DELETED"},
      {"a\\b", {1.0}, "a\\b"},
      {"\\x\\ ##", {7.0}, "\\x\\  7"},
      {"\\\\", {std::string("Wide")}, "Wi"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatWithMask(c.mask, c.values), c.expected) << "mask \"" << c.mask << '"';
  }
}

TEST(FormatWithMaskTest, ReportLines) {
  // Number columns are 12 wide and the name column is 14, so "Miscellaneous Expense" is cut to
  // "Miscellaneous ". 123456789.0 takes 15 characters with its %, which moves the columns after it
  // three places right.
  const std::string accountLine = "###.      \\            \\  ########,.##  ########,.##  ########,.##";
  EXPECT_EQ(FormatWithMask(accountLine, {12.0, std::string("Advertising"), 1234.5, -20.0, 0.0}),
            std::string(" 12.") + "      " + "Advertising   " + "  " + "    1,234.50" + "  " + "      -20.00" + "  " +
                "        0.00");
  // Totals too wide for their column push the rest of the line right.
  EXPECT_EQ(FormatWithMask(accountLine, {60.0, std::string("Miscellaneous Expense"), 123456789.0, 0.004, -0.004}),
            std::string(" 60.") + "      " + "Miscellaneous " + "  " + "%123,456,789.00" + "  " + "        0.00" + "  " +
                "        0.00");

  // Seven fields with seven values; the text fields are 3, 30 and 6 columns wide, so "Office
  // Depot" is followed by 18 blanks of padding before the literal gap.
  const std::string entryLine = "####. \\ \\ ##  \\                            \\  \\    \\     ##   ######,.##";
  EXPECT_EQ(FormatWithMask(entryLine, {17.0, std::string("JAN"), 5.0, std::string("Office Depot"), std::string("1234"),
                                       12.0, 99.5}),
            std::string("  17.") + " " + "JAN" + " " + " 5" + "  " + "Office Depot" + std::string(18, ' ') + "  " +
                "1234  " + "     " + "12" + "   " + "     99.50");
}

TEST(PlainNumberTest, SignOrBlankDigitsBlank) {
  // The first position holds a minus or a blank and one blank follows the digits, so numbers
  // written in a row stay apart. There is no grouping: 2026 stays " 2026 ".
  EXPECT_EQ(PlainNumber(5), " 5 ");
  EXPECT_EQ(PlainNumber(-3), "-3 ");
  EXPECT_EQ(PlainNumber(0), " 0 ");
  EXPECT_EQ(PlainNumber(-0.0), " 0 ");
  EXPECT_EQ(PlainNumber(2026), " 2026 ");
  EXPECT_EQ(PlainNumber(120), " 120 ");
}

}  // namespace
}  // namespace tallimon
