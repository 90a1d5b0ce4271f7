// The date of --date and the checked output of the commands.
#include "command/command_text.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "command/books_access.h"

namespace tallimon {

namespace {

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string CheckedDate(const std::string& text) {
  const bool shaped = text.size() == 10 && text[2] == '-' && text[5] == '-' && IsDigits(text.substr(0, 2)) &&
                      IsDigits(text.substr(3, 2)) && IsDigits(text.substr(6, 4));
  if (!shaped || text.compare(0, 2, "01") < 0 || text.compare(0, 2, "12") > 0 || text.compare(3, 2, "01") < 0 ||
      text.compare(3, 2, "31") > 0)
    throw UsageError("--date takes a date as MM-DD-YYYY, not '" + text + "'");
  return text;
}

namespace {

// errno is the reason only if it was cleared just before the failed step.
[[noreturn]] void OutputFailed(int e) {
  const std::string why = e != 0 ? std::string(": ") + std::strerror(e) : "";
  throw CommandFailure("cannot write to standard output" + why);
}

}  // namespace

void WriteOutput(std::ostream& out, std::string_view text) {
  if (!out) OutputFailed(0);
  errno = 0;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) OutputFailed(errno);
}

bool DescriptorOutput::WriteAll(const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool DescriptorOutput::Drain() {
  const bool written = WriteAll(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(buffer_, buffer_ + sizeof buffer_);
  return written;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorOutput::xsputn(const char* text, std::streamsize size) {
  const auto length = static_cast<std::size_t>(size);
  if (length > static_cast<std::size_t>(epptr() - pptr())) {
    // Too long for the room left: what is held goes first, then a text
    // that would fill the buffer anyway goes in one call of its own.
    if (!Drain()) return 0;
    if (length >= sizeof buffer_) return WriteAll(text, length) ? size : 0;
  }
  std::memcpy(pptr(), text, length);
  pbump(static_cast<int>(length));
  return size;
}

int DescriptorOutput::sync() { return Drain() ? 0 : -1; }

void FlushOutput(std::ostream& out) {
  if (!out) OutputFailed(0);
  errno = 0;
  out.flush();
  if (!out) OutputFailed(errno);
}

}  // namespace tallimon
