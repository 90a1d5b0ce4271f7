// Writing record lines: the number forms in their shortest text, and the
// lines joined and ended as every writer puts them (see record_lines.h).
#include "datafiles/record_lines.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tallimon {

namespace {

// The value's significant digits and the decimal exponent of the first
// one: the shortest digits that read back as the same value when there are
// at most precision of them (so 80.96 stays 80.96), otherwise the value
// rounded to precision digits. Trailing zeros are dropped.
template <typename T>
void Decompose(T magnitude, int precision, std::string& digits, int& exponent) {
  char buf[64];
  auto result = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
  std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  std::size_t e = text.find('e');
  const std::size_t shortest = e > 1 ? e - 1 : e;  // digits without the point
  if (static_cast<int>(shortest) > precision) {
    result = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, precision - 1);
    text = std::string_view(buf, static_cast<std::size_t>(result.ptr - buf));
    e = text.find('e');
  }
  digits.clear();
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
}

// A value that is a whole number of cents, written from that integer: the
// same text as the shortest digits give (below), at a fraction of the
// cost. It is that text when the cents read back as the very value and
// the value's spacing (one unit in its last place) is under a cent, so no
// other decimal of as few digits reads back as it: below 2^46 for a
// double, 2^17 for a float; the limits below keep well inside both, and
// inside the digits the precision allows. False for any other value.
template <typename T>
std::size_t CentsChars(T value, char* text) {
  constexpr long long kLimit = sizeof(T) == sizeof(double) ? 1000000000000000LL : 10000000LL;
  const double scaled = static_cast<double>(value) * 100.0;
  if (!(scaled > -static_cast<double>(kLimit) && scaled < static_cast<double>(kLimit))) return 0;
  // Rounded half away from zero without a call to the library: any whole
  // number of cents that reads back as the value is the one, so a
  // rounding off by one at a half only sends the value the long way.
  const long long cents = static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5));
  if (cents == 0 || static_cast<T>(cents) / static_cast<T>(100) != value) return 0;
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const unsigned long long magnitude = static_cast<unsigned long long>(cents < 0 ? -cents : cents);
  char digits[24];
  char* end = digits + sizeof digits;
  char* at = end;
  unsigned long long rest = magnitude / 100;
  const unsigned hundredths = static_cast<unsigned>(magnitude - rest * 100);
  if (hundredths != 0) {
    if (hundredths % 10 != 0) *--at = static_cast<char>('0' + hundredths % 10);
    *--at = static_cast<char>('0' + hundredths / 10);
    *--at = '.';
  }
  // Two digits at a time.
  for (; rest >= 100; rest /= 100) {
    const unsigned pair = static_cast<unsigned>(rest % 100);
    at -= 2;
    at[0] = kPairs[2 * pair];
    at[1] = kPairs[2 * pair + 1];
  }
  if (rest >= 10) {
    at -= 2;
    at[0] = kPairs[2 * rest];
    at[1] = kPairs[2 * rest + 1];
  } else if (rest != 0) {
    *--at = static_cast<char>('0' + rest);
  }
  if (cents < 0) *--at = '-';
  const std::size_t length = static_cast<std::size_t>(end - at);
  std::memcpy(text, at, length);
  return length;
}

// Plain digits when the value's leading digit lies between the hundredths
// and the precision's last integer place; otherwise the exponent form with
// the given letter.
// Appended to out, which a writer's line is built in: the common values
// (0, whole cents) never make a string of their own.
template <typename T>
void AppendNumberText(T value, int precision, char letter, std::string& out) {
  if (!std::isfinite(value) || value == 0) {
    out += '0';
    return;
  }
  char cents[24];
  if (const std::size_t length = CentsChars(value, cents); length != 0) {
    out.append(cents, length);
    return;
  }
  std::string digits;
  int exponent = 0;
  Decompose(std::fabs(value), precision, digits, exponent);
  if (value < 0) out += '-';
  const int count = static_cast<int>(digits.size());
  if (exponent >= -2 && exponent < precision) {
    if (exponent >= 0) {
      for (int i = 0; i <= exponent; ++i) out += i < count ? digits[static_cast<std::size_t>(i)] : '0';
      if (count > exponent + 1) out += "." + digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
      out += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return;
  }
  out += digits[0];
  if (count > 1) out += "." + digits.substr(1);
  out += letter;
  out += exponent < 0 ? '-' : '+';
  const std::string power = std::to_string(std::abs(exponent));
  if (power.size() < 2) out += '0';
  out += power;
}

template <typename T>
std::string NumberText(T value, int precision, char letter) {
  std::string out;
  AppendNumberText(value, precision, letter, out);
  return out;
}

// The texts of the amounts written lately, by the value's bits: a save
// writes the month and the summary whole, and nearly every amount in them
// is one the last save wrote too. A slot holds the text of the last value
// to land there.
struct AmountSlot {
  std::uint64_t bits = 0;
  std::uint8_t length = 0;  // 0: empty
  char text[23];
};

void AppendAmountText(double value, std::string& out) {
  static constexpr std::size_t kSlots = 2048;
  thread_local std::array<AmountSlot, kSlots> slots{};
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  AmountSlot& slot = slots[static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 53)];
  if (slot.length != 0 && slot.bits == bits) {
    out.append(slot.text, slot.length);
    return;
  }
  const std::size_t start = out.size();
  AppendNumberText(value, 16, 'D', out);
  const std::size_t length = out.size() - start;
  if (length < sizeof slot.text) {
    slot.bits = bits;
    slot.length = static_cast<std::uint8_t>(length);
    std::memcpy(slot.text, out.data() + start, length);
  }
}

}  // namespace

std::string QuotedText(std::string_view text) { return "\"" + std::string(text) + "\""; }
std::string SingleText(float value) { return NumberText(value, 7, 'E'); }
std::string DoubleText(double value) { return NumberText(value, 16, 'D'); }
std::string IntegerText(int value) { return std::to_string(value); }

// The writers below put their fields straight into the bytes: a month file
// is some five hundred lines, written at every save.
RecordWriter& RecordWriter::Text(std::string_view text) {
  if (lineOpen_) bytes_ += ',';
  bytes_ += '"';
  bytes_.append(text);
  bytes_ += '"';
  lineOpen_ = true;
  return *this;
}
RecordWriter& RecordWriter::PaddedText(std::string_view text, std::size_t width) {
  if (lineOpen_) bytes_ += ',';
  bytes_ += '"';
  const std::string_view kept = text.substr(0, width);
  bytes_.append(kept);
  bytes_.append(width - kept.size(), ' ');
  bytes_ += '"';
  lineOpen_ = true;
  return *this;
}
RecordWriter& RecordWriter::Single(float value) {
  if (lineOpen_) bytes_ += ',';
  AppendNumberText(value, 7, 'E', bytes_);
  lineOpen_ = true;
  return *this;
}
RecordWriter& RecordWriter::Double(double value) {
  if (lineOpen_) bytes_ += ',';
  AppendAmountText(value, bytes_);
  lineOpen_ = true;
  return *this;
}
RecordWriter& RecordWriter::Integer(int value) {
  if (lineOpen_) bytes_ += ',';
  char text[12];
  const auto done = std::to_chars(text, text + sizeof text, value);
  bytes_.append(text, static_cast<std::size_t>(done.ptr - text));
  lineOpen_ = true;
  return *this;
}
RecordWriter& RecordWriter::EndLine() {
  bytes_ += "\r\n";
  lineOpen_ = false;
  return *this;
}

}  // namespace tallimon
