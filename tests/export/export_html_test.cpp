// The year page's texts: amounts as the printed reports round and group
// them, and the books' code-page-437 bytes as escaped UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "export/export_html.h"

namespace tallimon::testing {
namespace {

TEST(YearPageText, AmountsToTheCentWithGrouping) {
  struct Case {
    double value;
    const char* grouped;
  };
  const Case cases[] = {
      {0, "0.00"},
      {-0.004, "0.00"},
      {999.995, "1,000.00"},
      {-1234567.885, "-1,234,567.89"},
      {100015.06, "100,015.06"},
      {-0.5, "-0.50"},
  };
  for (const Case& c : cases) EXPECT_EQ(html::Amount(c.value), c.grouped) << c.value;
}

TEST(YearPageText, BooksBytesBecomeEscapedUtf8) {
  struct Case {
    std::string bytes;
    const char* html;
  };
  const Case cases[] = {
      {"  Tom & Jerry's <Deli>  ", "Tom &amp; Jerry&#39;s &lt;Deli&gt;"},
      {"Caf\x82 \"x\"", "Caf\xC3\xA9 &quot;x&quot;"},
      // Control bytes are glyphs on the screen, so they are on the page too;
      // byte 0 is a blank.
      {std::string("a\x01" "b\x7f" "c\0d", 7), "a\xE2\x98\xBA" "b\xE2\x8C\x82" "c d"},
      {"\xE1\xFE", "\xC3\x9F\xE2\x96\xA0"},
      {"              ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(html::BooksText(c.bytes), c.html) << c.bytes;
}

TEST(YearPageText, SharesToOnePlaceAndTinyOnesSaidSo) {
  struct Case {
    double part, whole;
    const char* share;
  };
  const Case cases[] = {
      {50, 200, "25.0%"},    {1, 3, "33.3%"},        {0.5, 100000000, "<0.1%"}, {-0.5, 100000000, ">-0.1%"},
      {0, 100, "0.0%"},      {-30, 100, "-30.0%"},   {100, 0, ""},              {100, -5, ""},
      {0.049, 100, "<0.1%"}, {0.05, 100, "0.1%"},    {-0.00001, 100, "0.0%"},
  };
  for (const Case& c : cases) EXPECT_EQ(html::Share(c.part, c.whole), c.share) << c.part << " of " << c.whole;
}

TEST(YearPageText, PageDateInIsoForm) {
  EXPECT_EQ(html::IsoDate("01-02-2027"), "2027-01-02");
  EXPECT_EQ(html::IsoDate("12-31-1999"), "1999-12-31");
  EXPECT_EQ(html::IsoDate("1-2-2027"), "1-2-2027");
  EXPECT_EQ(html::IsoDate("ab-cd-efgh"), "ab-cd-efgh");
}

// The folder of last year's books, as the new-year set-up names its copies.
TEST(YearPageLastYear, TheNewestKeptCopyOfTheYearBefore) {
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "tallimon-kept-year";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto keep = [&](const std::string& name, bool summary = true) {
    std::filesystem::create_directories(dir / name);
    if (summary) std::ofstream(dir / name / "SUMMARY.TMD") << "x";
  };
  EXPECT_EQ(html::KeptYearFolder(dir, "2026"), "");
  keep("2024");
  EXPECT_EQ(html::KeptYearFolder(dir, "2026"), "");
  keep("2025");
  EXPECT_EQ(html::KeptYearFolder(dir, "2026"), "2025");
  keep("2025-2");
  keep("2025-4");  // not in the row: "2025-3" is missing
  EXPECT_EQ(html::KeptYearFolder(dir, "2026"), "2025-2");
  keep("2025-3", false);  // no books in it
  EXPECT_EQ(html::KeptYearFolder(dir, "2026"), "2025-4");
  // A link in the folder's place is not the set-up's copy.
  std::filesystem::create_directory_symlink(dir / "2025", dir / "2026");
  EXPECT_EQ(html::KeptYearFolder(dir, "2027"), "");
  // A year that is no calendar year has no year before it.
  for (const char* year : {"", "FY26", "2026 ", "-1", "1", "99999"}) EXPECT_EQ(html::KeptYearFolder(dir, year), "") << year;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tallimon::testing
