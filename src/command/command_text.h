// Texts the commands write and read: the date of --date, a clock that
// gives it, and the checked writing of a command's output.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "books/devices.h"
#include "books/money.h"
#include "text/cp437.h"
#include "text/plain_text.h"

namespace tallimon {

// Trimming and the code page both ways are the text room's
// (text/plain_text.h, text/cp437.h), included here for the commands.

// A date as the report headings print it, mm-dd-yyyy (the --date option of
// print and export html); throws UsageError for any other text.
std::string CheckedDate(const std::string& text);

// A clock that gives one date, the one --date names, to every heading.
class GivenDate : public Clock {
 public:
  explicit GivenDate(std::string date) : date_(std::move(date)) {}
  std::string DateText() override { return date_; }

 private:
  std::string date_;
};

// Writes the text to a command's output, or throws CommandFailure
// ("cannot write to standard output: " and the reason). A full disk or a
// closed output shows when the stream's buffer is written, so the reason
// is taken right there.
void WriteOutput(std::ostream& out, std::string_view text);
// Flushes a command's output at its end: what is still buffered has been
// written only once this returns. Throws as WriteOutput does.
void FlushOutput(std::ostream& out);

}  // namespace tallimon
