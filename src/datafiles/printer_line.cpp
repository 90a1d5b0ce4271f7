// The printer's line: control bytes of texts made harmless.
#include "datafiles/printer_line.h"

#include "text/cp437.h"

namespace tallimon {

std::string PrinterLineBytes(std::string_view text) {
  std::string line(text);
  if (line == "\f") return line;
  for (char& c : line) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 32 || b == 127) c = Cp437Lookalike(b);
  }
  return line;
}

}  // namespace tallimon
