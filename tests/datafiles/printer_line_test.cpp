// The printer file gets no control byte from a text: a payee holding an
// escape sequence would otherwise be a command to the printer.
#include <gtest/gtest.h>

#include <string>

#include "datafiles/file_printer.h"
#include "datafiles/printer_line.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

TEST(PrinterLine, ControlBytesOfTextsBecomeLookAlikes) {
  struct Case {
    std::string line;
    std::string printed;
  };
  const Case cases[] = {
      {"Caf\x82 \xb3 100.00", "Caf\x82 \xb3 100.00"},  // code-page-437 letters and lines stay
      {"\x1b]0;title\x07", "<]0;title."},              // a title bar and a bell
      {"\x1b[2J\x1b]52;c;eA==\x07", "<[2J<]52;c;eA==."},  // screen cleared, clipboard written
      // NUL shows blank, as on the screen; CR, LF and a form feed inside
      // a text are no line ends.
      {std::string("a\0b\rc\nd\fe\x7f", 10), "a bdc#dfe^"},
      {"\f", "\f"},  // the page's end is the printer's own
      {"\f\f", "ff"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrinterLineBytes(c.line), c.printed) << c.line;
}

TEST(PrinterLine, ThePrinterFileGetsTheCleanedLine) {
  testing::TempDir dir;
  const auto file = dir.Path() / "PRINTER.TXT";
  FilePrinter printer(file);
  printer.PrintLine("Paid to \x1b[2JCaf\x82");
  printer.PrintLine("\f");
  printer.EndReport();
  EXPECT_EQ(testing::ReadBytes(file), "Paid to <[2JCaf\x82\r\n\f\r\n");
}

}  // namespace
}  // namespace tallimon
