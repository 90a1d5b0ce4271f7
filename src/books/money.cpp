// Money arithmetic shared by the screens, the files and the commands.
#include "books/money.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tallimon {

// A NaN fails the >= test and so becomes 0 too; an infinity passes through unchanged.
double SnapToZero(double x) {
  static constexpr double kThreshold = static_cast<double>(0.0001f);
  return std::fabs(x) >= kThreshold ? x : 0.0;
}

long long Cents(double amount) {
  // to_chars would write letters for these, which the loops below would take for digits.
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
  // A missing place counts as 0: 18.5 gives 18, then 185, then 1850.
  for (std::size_t i = 0; i < 2; ++i) cents = cents * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  // The third decimal of the text alone decides: 2.675 gives 267, then 268, although the double
  // itself lies just under 2.675.
  if (fraction.size() > 2 && fraction[2] >= '5') ++cents;
  return amount < 0 ? -cents : cents;
}

std::string CentsText(long long cents) {
  const long long magnitude = std::llabs(cents);
  // The sign is written apart because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
  std::string text = cents < 0 ? "-" : "";
  text += std::to_string(magnitude / 100);
  text += '.';
  text += static_cast<char>('0' + magnitude % 100 / 10);
  text += static_cast<char>('0' + magnitude % 10);
  return text;
}

void AppendGroupedCentsText(std::string& out, long long cents) {
  // Negating as unsigned also works for the lowest long long, whose magnitude no long long can
  // hold.
  const unsigned long long magnitude =
      cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  // Made from the end: two places, the point, the whole in threes.
  char text[40];
  char* at = text + sizeof text;
  *--at = static_cast<char>('0' + magnitude % 10);
  *--at = static_cast<char>('0' + magnitude % 100 / 10);
  *--at = '.';
  unsigned long long whole = magnitude / 100;
  // The first turn runs even for a whole of 0, so 5 gives "0.05".
  for (int digits = 0; digits == 0 || whole != 0; ++digits, whole /= 10) {
    // A comma is set only when a further digit follows: 123456 gives "1,234.56", 12345 gives
    // "123.45".
    if (digits != 0 && digits % 3 == 0) *--at = ',';
    *--at = static_cast<char>('0' + whole % 10);
  }
  if (cents < 0) *--at = '-';
  out.append(at, static_cast<std::size_t>(text + sizeof text - at));
}

std::string GroupedCentsText(long long cents) {
  std::string text;
  AppendGroupedCentsText(text, cents);
  return text;
}

}  // namespace tallimon
