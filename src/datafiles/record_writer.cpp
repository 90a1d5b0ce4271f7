// Writing record lines: the number forms in their shortest text, and the
// lines joined and ended as every writer puts them (see record_lines.h).
#include "datafiles/record_lines.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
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

// Plain digits when the value's leading digit lies between the hundredths
// and the precision's last integer place; otherwise the exponent form with
// the given letter.
template <typename T>
std::string NumberText(T value, int precision, char letter) {
  if (!std::isfinite(value) || value == 0) return "0";
  std::string digits;
  int exponent = 0;
  Decompose(std::fabs(value), precision, digits, exponent);
  std::string out = value < 0 ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (exponent >= -2 && exponent < precision) {
    if (exponent >= 0) {
      for (int i = 0; i <= exponent; ++i) out += i < count ? digits[static_cast<std::size_t>(i)] : '0';
      if (count > exponent + 1) out += "." + digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
      out += "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return out;
  }
  out += digits[0];
  if (count > 1) out += "." + digits.substr(1);
  out += letter;
  out += exponent < 0 ? '-' : '+';
  const std::string power = std::to_string(std::abs(exponent));
  if (power.size() < 2) out += '0';
  out += power;
  return out;
}

}  // namespace

std::string QuotedText(std::string_view text) { return "\"" + std::string(text) + "\""; }
std::string SingleText(float value) { return NumberText(value, 7, 'E'); }
std::string DoubleText(double value) { return NumberText(value, 16, 'D'); }
std::string IntegerText(int value) { return std::to_string(value); }

void RecordWriter::Field(const std::string& text) {
  if (lineOpen_) bytes_ += ',';
  bytes_ += text;
  lineOpen_ = true;
}

RecordWriter& RecordWriter::Text(std::string_view text) {
  Field(QuotedText(text));
  return *this;
}
RecordWriter& RecordWriter::Single(float value) {
  Field(SingleText(value));
  return *this;
}
RecordWriter& RecordWriter::Double(double value) {
  Field(DoubleText(value));
  return *this;
}
RecordWriter& RecordWriter::Integer(int value) {
  Field(IntegerText(value));
  return *this;
}
RecordWriter& RecordWriter::EndLine() {
  bytes_ += "\r\n";
  lineOpen_ = false;
  return *this;
}

}  // namespace tallimon

