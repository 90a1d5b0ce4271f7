// What tallimon print lets out of the books' texts: UTF-8 by default, the
// printer file's code-page-437 bytes with --cp437, and in neither a
// control byte from a text (an escape sequence in a payee would be a
// command to the terminal, to lp or to the printer).
#include <gtest/gtest.h>

#include <sstream>

#include "cli/command_line.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

// A title bar, the screen cleared, an OSC 52 clipboard write, a bell, and
// a code-page-437 letter (0x82 is é), as a books file made elsewhere can
// hold them in JAN's first payee and comment.
const std::string kHostilePayee = "Caf\x82 \x1b]0;owned\x07";
const std::string kHostileComment = "\x1b[2J\x1b]52;c;ZWNobyBoaQ==\x07";

class PrintBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    t.CopyDemoBooks();
    const auto jan = t.dir.Path() / "JAN.TMD";
    std::string bytes = ReadBytes(jan);
    const std::string payee = "Maple Street Properties       ";
    const std::string comment = "Shop rent                     ";
    bytes.replace(bytes.find(payee), payee.size(), PadTo(kHostilePayee, kPaidToWidth));
    bytes.replace(bytes.find(comment), comment.size(), PadTo(kHostileComment, kCommentWidth));
    WriteBytes(jan, bytes);
  }
  std::string Print(std::vector<std::string> more) {
    std::vector<std::string> args = {"-C", t.dir.Path().string(), "print", "pe-entries", "--month", "JAN"};
    args.insert(args.end(), more.begin(), more.end());
    FixedClock clock;
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(args, out, err, clock), 0) << err.str();
    return out.str();
  }
  // Every byte below 32 or 127 that is not a line end or the page's form
  // feed line.
  static std::string StrayControls(const std::string& text) {
    std::string stray;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const unsigned char b = static_cast<unsigned char>(text[i]);
      const bool lineEnd = text.compare(i, 2, "\r\n") == 0 || (b == '\n' && i > 0 && text[i - 1] == '\r');
      const bool formFeed = b == '\f' && (i == 0 || text[i - 1] == '\n') && text.compare(i + 1, 2, "\r\n") == 0;
      if ((b < 32 || b == 127) && !lineEnd && !formFeed) stray += std::to_string(b) + " ";
    }
    return stray;
  }

  TestProgram t;
};

TEST_F(PrintBytes, Utf8ShowsEachControlByteAsItsGlyph) {
  const std::string out = Print({});
  EXPECT_EQ(StrayControls(out), "");
  // ESC is the arrow ←, BEL the bullet •, as the screens show them.
  EXPECT_NE(out.find("Caf\xc3\xa9 \xe2\x86\x90]0;owned\xe2\x80\xa2"), std::string::npos) << out.substr(0, 600);
  EXPECT_NE(out.find("\xe2\x86\x90[2J\xe2\x86\x90]52;c;ZWNobyBoaQ==\xe2\x80\xa2"), std::string::npos);
  EXPECT_NE(out.find("\f\r\n"), std::string::npos) << "the page ends in a form feed";
}

TEST_F(PrintBytes, Cp437KeepsTheLettersAndWritesLookAlikesForControls) {
  const std::string out = Print({"--cp437"});
  EXPECT_EQ(StrayControls(out), "");
  EXPECT_NE(out.find("Caf\x82 <]0;owned."), std::string::npos) << out.substr(0, 600);
  EXPECT_NE(out.find("<[2J<]52;c;ZWNobyBoaQ==."), std::string::npos);
  EXPECT_NE(out.find("\f\r\n"), std::string::npos);
}

TEST(PrintOption, Cp437BelongsToPrint) {
  FixedClock clock;
  std::ostringstream out, err;
  EXPECT_EQ(RunCommandLine({"check", "--cp437"}, out, err, clock), 2);
  EXPECT_EQ(err.str(), "tallimon: check takes no --cp437\nTry 'tallimon check --help' for more information.\n");
}

}  // namespace
}  // namespace tallimon::testing
