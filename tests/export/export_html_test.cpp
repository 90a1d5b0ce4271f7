// The year page's texts: amounts as the printed reports round and group
// them, and the books' code-page-437 bytes as escaped UTF-8.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tallimon::testing
