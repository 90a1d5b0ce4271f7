// Amounts to the cent as the reports' masks round them, and the books'
// code page 437 to UTF-8 and back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "command/books_access.h"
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

// What a command writes reaches the descriptor whole and in order: pieces
// that fit the buffer, one that overflows what is left, one larger than the
// whole buffer, and single characters.
TEST(CommandOutput, WritesEveryByteInOrder) {
  char name[] = "/tmp/tallimon-output-XXXXXX";
  const int fd = ::mkstemp(name);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    DescriptorOutput buffer(fd);
    std::ostream out(&buffer);
    for (const std::size_t size : {10, 8000, 300, 20000, 1, 8192, 5}) {
      std::string piece(size, static_cast<char>('a' + size % 26));
      piece.back() = '\n';
      WriteOutput(out, piece);
      expected += piece;
    }
    out << 'x' << 42;
    expected += "x42";
    FlushOutput(out);
  }
  ::close(fd);
  std::ifstream file(name, std::ios::binary);
  std::ostringstream read;
  read << file.rdbuf();
  std::remove(name);
  EXPECT_EQ(read.str(), expected);
}

// A full disk or a descriptor not open for writing is reported with the
// system's reason, when the buffer is written and at the flush at the end.
TEST(CommandOutput, FailureNamesTheReason) {
  struct Case {
    const char* path;
    int flags;
    std::size_t size;  // written before the flush
    const char* reason;
  };
  const Case cases[] = {
      {"/dev/full", O_WRONLY, 100, "cannot write to standard output: No space left on device"},
      {"/dev/full", O_WRONLY, 100000, "cannot write to standard output: No space left on device"},
      {"/dev/null", O_RDONLY, 100, "cannot write to standard output: Bad file descriptor"},
  };
  for (const Case& c : cases) {
    const int fd = ::open(c.path, c.flags);
    ASSERT_GE(fd, 0) << c.path;
    DescriptorOutput buffer(fd);
    std::ostream out(&buffer);
    try {
      WriteOutput(out, std::string(c.size, 'a'));
      FlushOutput(out);
      ADD_FAILURE() << c.path << " took the output";
    } catch (const CommandFailure& failure) {
      EXPECT_STREQ(failure.what(), c.reason) << c.path << " " << c.size;
    }
    ::close(fd);
  }
}

}  // namespace
}  // namespace tallimon
