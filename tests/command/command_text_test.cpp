// Amounts to the cent as the reports' masks round them, and the books'
// code page 437 to UTF-8 and back.
#include <gtest/gtest.h>

#include "command/command_text.h"

namespace tallimon {
namespace {

TEST(CliText, CentsRoundHalfAwayFromZeroFromTheShortestDigits) {
  struct Case {
    double amount;
    long long cents;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "0.00"},           {1234567.885, 123456789, "1234567.89"},  // 1234567.88499... in binary
      {-18.5, -1850, "-18.50"}, {0.1 + 0.2, 30, "0.30"},
      {-0.004, 0, "0.00"},  // no "-0.00"
      {-0.005, -1, "-0.01"},    {0.05, 5, "0.05"},
      {1e-5, 0, "0.00"},        {99999999.999, 10000000000, "100000000.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cents(c.amount), c.cents) << c.amount;
    EXPECT_EQ(CentsText(Cents(c.amount)), c.text) << c.amount;
  }
}

TEST(CliText, CodePage437AndUtf8) {
  EXPECT_EQ(Utf8FromCp437("Caf\x82 \xB1"), "Caf\xC3\xA9 \xE2\x96\x92");
  EXPECT_EQ(Utf8FromCp437(std::string("a\0b", 3)), "a b");
  EXPECT_EQ(Cp437FromUtf8("Caf\xC3\xA9"), "Caf\x82");
  EXPECT_EQ(Cp437FromUtf8("plain, text"), "plain, text");
  EXPECT_FALSE(Cp437FromUtf8("\xE2\x82\xAC").has_value());  // the euro sign has no byte
  EXPECT_FALSE(Cp437FromUtf8("\xC3").has_value());          // cut short
  EXPECT_FALSE(Cp437FromUtf8("a\tb").has_value());          // a control character
}

}  // namespace
}  // namespace tallimon
