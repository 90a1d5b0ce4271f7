// The date of --date and the checked output of the commands.
#include "command/command_text.h"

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

void FlushOutput(std::ostream& out) {
  if (!out) OutputFailed(0);
  errno = 0;
  out.flush();
  if (!out) OutputFailed(errno);
}

}  // namespace tallimon
