// Names made visible: control characters of every kind written out, every
// other character left as it is, and the result the same when made visible
// again.
#include "text/visible_name.h"

#include <gtest/gtest.h>

#include <string>

namespace tallimon {
namespace {

TEST(VisibleName, ControlCharactersAreWrittenOutAndTheRestStands) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"2025", "2025"},
      {"Bäckerei – Büro/JAN.TMD", "Bäckerei – Büro/JAN.TMD"},
      {"a\\b", "a\\b"},
      {"\x1b]0;OWNED\x07\x1b[2J", "\\x1B]0;OWNED\\x07\\x1B[2J"},
      {"line\nbreak\rtab\t", "line\\x0Abreak\\x0Dtab\\x09"},
      {std::string("nul\0", 4), "nul\\x00"},
      {"del\x7f", "del\\x7F"},
      {"c1 \xc2\x9b" "2J", "c1 \\u009B2J"},                   // CSI as a UTF-8 character
      {"raw \x9b" "2J", "raw \\x9B2J"},                       // CSI as a byte of its own
      {"rtl \xe2\x80\xae" "gpj.exe", "rtl \\u202Egpj.exe"},  // right-to-left override
      {"\xe2\x80\xa8", "\\u2028"},
      {"cut \xc3", "cut \\xC3"},
      {"overlong \xc0\xaf", "overlong \\xC0\\xAF"},
      {"surrogate \xed\xa0\x80", "surrogate \\xED\\xA0\\x80"},
      {"emoji \xf0\x9f\x93\x92", "emoji \xf0\x9f\x93\x92"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisibleName(c.name), c.shown) << c.name;
    EXPECT_EQ(VisibleName(VisibleName(c.name)), c.shown) << c.name;
  }
}

TEST(VisibleName, AMessageKeepsItsLineEndsAndNothingElse) {
  EXPECT_EQ(VisibleLines("File is missing.\nJAN.TMD was not found in /b/\x1b[2J."),
            "File is missing.\nJAN.TMD was not found in /b/\\x1B[2J.");
  EXPECT_EQ(VisibleLines("one\n\ntwo\r\n"), "one\n\ntwo\\x0D\n");
  EXPECT_EQ(VisibleLines(""), "");
}

}  // namespace
}  // namespace tallimon
