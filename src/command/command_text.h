// Texts the commands write and read: amounts to the cent, the books'
// code-page-437 bytes as UTF-8 and back, blank-padded fields trimmed, and
// the date of --date.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "books/devices.h"
#include "books/money.h"

namespace tallimon {

// The text without its trailing blanks (the books pad their texts).
std::string_view TrimTrailing(std::string_view text);
// The text without blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// The books' bytes (code page 437, as the screen shows them) as UTF-8.
std::string Utf8FromCp437(std::string_view bytes);
// Typed UTF-8 as the books' bytes; nothing when a character has no place
// in code page 437 or the UTF-8 is not valid.
std::optional<std::string> Cp437FromUtf8(std::string_view text);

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
