// Texts the commands write and read: the date of --date, a clock that
// gives it, and the checked writing of a command's output.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <streambuf>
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
// A command's standard output: the bytes held in a buffer of its own and
// written to the descriptor with write(2), which leaves errno as the
// failure's reason. Put under std::cout for the run of a command, it stands
// for the library's own buffers, which std::ios::sync_with_stdio(false)
// would allocate (eight of them, 96 KB) at every start.
class DescriptorOutput : public std::streambuf {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) { setp(buffer_, buffer_ + sizeof buffer_); }
  DescriptorOutput(const DescriptorOutput&) = delete;
  DescriptorOutput& operator=(const DescriptorOutput&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  // The bytes written whole, or false with errno the reason.
  bool WriteAll(const char* bytes, std::size_t size);
  // What the buffer holds written, and the buffer empty again.
  bool Drain();

  int fd_;
  char buffer_[8192];
};

// Flushes a command's output at its end: what is still buffered has been
// written only once this returns. Throws as WriteOutput does.
void FlushOutput(std::ostream& out);

}  // namespace tallimon
