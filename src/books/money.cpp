// Money arithmetic shared by the screens, the files and the commands.
#include "books/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tallimon {

double SnapToZero(double x) {
  static constexpr double kThreshold = static_cast<double>(0.0001f);
  return std::fabs(x) >= kThreshold ? x : 0.0;
}

long long Cents(double amount) {
  if (!std::isfinite(amount)) return 0;
  // The shortest digits that read back as the amount, in plain notation.
  char buf[400];
  const auto result = std::to_chars(buf, buf + sizeof buf, std::fabs(amount), std::chars_format::fixed);
  const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  long long cents = 0;
  for (char c : whole) cents = cents * 10 + (c - '0');
  for (std::size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  if (fraction.size() > 2 && fraction[2] >= '5') ++cents;
  return amount < 0 ? -cents : cents;
}

std::string CentsText(long long cents) {
  const long long magnitude = std::llabs(cents);
  std::string text = cents < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

std::string GroupedCentsText(long long cents) {
  std::string plain = CentsText(cents);
  const bool negative = plain[0] == '-';
  if (negative) plain.erase(0, 1);
  std::string whole = plain.substr(0, plain.size() - 3);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
  return (negative ? "-" : "") + whole + plain.substr(plain.size() - 3);
}

}  // namespace tallimon
