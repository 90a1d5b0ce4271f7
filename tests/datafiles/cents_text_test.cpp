// Amounts that are whole cents are written from their integer; the text
// must be the very text the shortest round-trip digits give, for singles
// and doubles alike, so the files stay byte for byte as they were.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "datafiles/record_lines.h"

namespace tallimon {
namespace {

// The shortest digits that read back as the value (at most precision of
// them), placed as the record writer places them.
template <typename T>
std::string Shortest(T value, int precision, char letter) {
  if (value == 0) return "0";
  char buf[64];
  auto end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific).ptr;
  std::string text(buf, end);
  std::size_t e = text.find('e');
  if (static_cast<int>(e > 1 ? e - 1 : e) > precision) {
    end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, precision - 1).ptr;
    text.assign(buf, end);
    e = text.find('e');
  }
  std::string digits;
  for (std::size_t i = 0; i < e; ++i)
    if (text[i] != '.') digits += text[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exponent = std::stoi(text.substr(e + 1));
  std::string out = value < 0 ? "-" : "";
  const int count = static_cast<int>(digits.size());
  if (exponent >= -2 && exponent < precision) {
    if (exponent < 0) return out + "." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    for (int i = 0; i <= exponent; ++i) out += i < count ? digits[static_cast<std::size_t>(i)] : '0';
    if (count > exponent + 1) out += "." + digits.substr(static_cast<std::size_t>(exponent + 1));
    return out;
  }
  out += digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + letter + (exponent < 0 ? '-' : '+');
  const std::string power = std::to_string(std::abs(exponent));
  return out + (power.size() < 2 ? "0" : "") + power;
}

TEST(CentsText, WholeCentsAreWrittenAsTheShortestDigitsWouldWriteThem) {
  std::mt19937_64 random(7);
  auto check = [](double d) {
    ASSERT_EQ(DoubleText(d), Shortest(d, 16, 'D')) << d;
    const float f = static_cast<float>(d);
    ASSERT_EQ(SingleText(f), Shortest(f, 7, 'E')) << f;
  };
  // Every cent up to a thousand, both signs, then cents of every size up
  // to the limits and past them, and values between cents.
  for (long long c = -100000; c <= 100000; ++c) check(static_cast<double>(c) / 100);
  for (int i = 0; i < 200000; ++i) {
    const int digits = static_cast<int>(random() % 18) + 1;
    const long long c = static_cast<long long>(random() % static_cast<unsigned long long>(std::pow(10.0, digits)));
    check((random() & 1 ? -1.0 : 1.0) * static_cast<double>(c) / 100);
    check(static_cast<double>(c) / 1000);
    check(static_cast<double>(c) / 100 + 1e-9);
  }
  for (const double d : {0.1 + 0.2, 80.96, 1e-3, 1e20, 1234567.891, 0.005, 99999.99, 100000.01, 131071.99, 1e13 - 0.01})
    check(d);
}

// The writer keeps the texts of amounts it wrote lately: an amount written
// again, or one whose slot another took meanwhile, is written as ever.
TEST(CentsText, AnAmountWrittenAgainIsWrittenTheSame) {
  std::mt19937_64 random(11);
  std::vector<double> amounts;
  for (int i = 0; i < 20000; ++i) {
    const long long c = static_cast<long long>(random() % 100000000) - 50000000;
    amounts.push_back(i % 3 == 0 ? static_cast<double>(c) / 100 + 0.1 + 0.2 : static_cast<double>(c) / 100);
  }
  std::string expected;
  for (const double d : amounts) expected += Shortest(d, 16, 'D') + "\r\n";
  for (int round = 0; round < 2; ++round) {
    RecordWriter out;
    for (const double d : amounts) out.Double(d).EndLine();
    ASSERT_EQ(out.TakeBytes(), expected) << "round " << round;
  }
}

}  // namespace
}  // namespace tallimon
