// The printer and the clock: devices the program talks to through seams so
// tests can stand in for them.
#pragma once

#include <string>
#include <string_view>

namespace tallimon {

class Printer {
 public:
  virtual ~Printer() = default;
  // Sends one line; the device ends it with CR LF. A page ends with a line
  // holding only the form feed "\f". Throws FileError 24, 25 or 27.
  virtual void PrintLine(std::string_view text) = 0;
  // The report is done (or abandoned): let go of the device.
  virtual void EndReport() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Today's date as mm-dd-yyyy, for report headings.
  virtual std::string DateText() = 0;
};

}  // namespace tallimon
