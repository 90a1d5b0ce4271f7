// Amount texts and the character-set conversions of the commands.
#include "command/command_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "command/books_access.h"
#include "text/cp437.h"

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

std::string_view TrimTrailing(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view TrimBlanks(std::string_view text) {
  text = TrimTrailing(text);
  const std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string Utf8FromCp437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b >= 32 && b < 127) {
      out += static_cast<char>(b);
      continue;
    }
    out += Utf8Bytes(Cp437ToUnicode(b));
  }
  return out;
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

std::optional<std::string> Cp437FromUtf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    unsigned code = 0;
    std::size_t length = 1;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07;
      length = 4;
    } else {
      return std::nullopt;
    }
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    const int byte = UnicodeToCp437(code);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
    i += length;
  }
  return out;
}

}  // namespace tallimon
