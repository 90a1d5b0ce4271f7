// Making a statement's cells plain: amounts in cents, dates in the order
// the statement writes them, and the guesses of the decimal mark and the
// order from the cells themselves.
#include "import/import_plain.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "books/calendar.h"
#include "command/command_text.h"
#include "import/import_text.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

bool AllDigits(std::string_view s) { return !s.empty() && AllAsciiDigits(s); }

// A month written as a name or its abbreviation, in English, German,
// French, Spanish, Italian or Dutch ("Mai", "févr.", "März", "okt"): its
// number, 0 when it is none. The longest abbreviation the name starts
// with wins ("juil" July before "jui").
int MonthOfName(std::string_view token) {
  std::string name;
  for (char32_t c : CodePoints(token)) {
    if (c == 0xE4 || c == 0xC4) c = 'a';  // März
    if (c == 0xE9 || c == 0xC9 || c == 0xE8) c = 'e';  // févr, déc
    if (c == 0xFB || c == 0xDB) c = 'u';  // août
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (c < 'a' || c > 'z') break;
    name += static_cast<char>(c);
  }
  static const std::pair<const char*, int> kNames[] = {
      {"jan", 1},  {"ene", 1},  {"gen", 1},  {"feb", 2},  {"fev", 2},  {"mar", 3},  {"mrz", 3},  {"mrt", 3},
      {"apr", 4},  {"avr", 4},  {"abr", 4},  {"may", 5},  {"mai", 5},  {"mag", 5},  {"mei", 5},  {"jun", 6},
      {"juin", 6}, {"giu", 6},  {"jul", 7},  {"juil", 7}, {"lug", 7},  {"aug", 8},  {"aou", 8},  {"ago", 8},
      {"sep", 9},  {"set", 9},  {"oct", 10}, {"okt", 10}, {"ott", 10}, {"nov", 11}, {"dec", 12}, {"dez", 12},
      {"dic", 12}};
  int month = 0;
  std::size_t longest = 0;
  for (const auto& [abbreviation, number] : kNames) {
    const std::string_view a(abbreviation);
    if (name.starts_with(a) && a.size() > longest) month = number, longest = a.size();
  }
  return month;
}

// The three parts of a date cell ("05.01.2025" -> 05, 01, 2025), its time
// left out; a month written as a name becomes its number.
bool DateParts(std::string_view cell, std::array<std::string, 3>& parts) {
  cell = TrimBlanks(cell);
  const std::size_t t = cell.find('T');
  if (t != std::string_view::npos && t >= 8) cell = cell.substr(0, t);
  std::vector<std::string> tokens;
  std::string current;
  for (char c : cell) {
    if (c == '-' || c == '/' || c == '.' || c == ' ' || c == ',') {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
      if (tokens.size() == 3) break;  // a time follows
    } else {
      current += c;
    }
  }
  if (!current.empty() && tokens.size() < 3) tokens.push_back(current);
  if (tokens.size() == 1 && tokens[0].size() == 8 && AllDigits(tokens[0]))
    tokens = {tokens[0].substr(0, 4), tokens[0].substr(4, 2), tokens[0].substr(6, 2)};
  if (tokens.size() != 3) return false;
  // A month written as a name ("05-Jan-2025", "Jan 5, 2025", "03. Mai
  // 2026") fixes the order: the parts become year, month, day.
  for (std::size_t k = 0; k < 2; ++k) {
    if (tokens[k].size() < 3 || !std::isalpha(static_cast<unsigned char>(tokens[k][0]))) continue;
    const int month = MonthOfName(tokens[k]);
    const std::string day = tokens[k == 0 ? 1 : 0];
    std::string year = tokens[2];
    if (month == 0 || !AllDigits(day) || !AllDigits(year) || (year.size() != 2 && year.size() != 4)) return false;
    if (year.size() == 2) year = "20" + year;
    tokens = {year, std::to_string(month), day};
    break;
  }
  for (const std::string& token : tokens)
    if (!AllDigits(token) || token.size() > 4) return false;
  parts = {tokens[0], tokens[1], tokens[2]};
  return true;
}

}  // namespace

// The decimal mark the amount cells use: a mark followed by one or two
// digits at a cell's end is the decimal mark; one followed by three is a
// thousands separator only when it occurs twice or the other mark follows.
char GuessDecimal(const std::vector<std::string>& cells) {
  int points = 0, commas = 0;
  for (const std::string& cell : cells) {
    const std::size_t last = cell.find_last_of(".,");
    if (last == std::string::npos) continue;
    std::size_t digits = 0;
    for (std::size_t i = last + 1; i < cell.size() && std::isdigit(static_cast<unsigned char>(cell[i])); ++i) ++digits;
    const char mark = cell[last];
    const char other = mark == '.' ? ',' : '.';
    if (cell.find(other) != std::string::npos || (digits >= 1 && digits <= 2)) {
      (mark == '.' ? points : commas) += 1;
    } else if (std::count(cell.begin(), cell.end(), mark) > 1) {
      (mark == '.' ? commas : points) += 1;
    }
  }
  return commas > points ? ',' : '.';
}

// The order the date cells are written in: ISO when they start with the
// year; else a first part above 12 tells DMY and a second above 12 MDY;
// with neither, dots mean DMY and slashes follow the decimal mark.
DateOrder GuessDates(const std::vector<std::string>& cells, char decimal, bool& guessed, bool& mixed) {
  bool dmy = false, mdy = false, dots = false, nonIso = false;
  guessed = false;
  mixed = false;
  for (const std::string& cell : cells) {
    std::array<std::string, 3> p;
    if (!DateParts(cell, p) || p[0].size() == 4) continue;
    nonIso = true;
    if (cell.find('.') != std::string::npos) dots = true;
    if (std::stoi(p[0]) > 12) dmy = true;
    if (std::stoi(p[1]) > 12) mdy = true;
  }
  if (!nonIso) return DateOrder::YMD;
  if (dmy && mdy) mixed = true;
  if (dmy) return DateOrder::DMY;
  if (mdy) return DateOrder::MDY;
  guessed = true;
  return dots || decimal == ',' ? DateOrder::DMY : DateOrder::MDY;
}

const char* OrderText(DateOrder order) {
  switch (order) {
    case DateOrder::DMY: return "DD.MM.YYYY or DD/MM/YYYY (day first)";
    case DateOrder::MDY: return "MM/DD/YYYY (month first)";
    default: return "YYYY-MM-DD";
  }
}

bool ParseAmountCell(std::string_view cell, char decimal, long long& cents) {
  std::string_view s = TrimBlanks(cell);
  if (s.empty()) return false;
  // Each way of writing a sign counts once: brackets, a minus, CR or DR.
  // Two of them ("(-45.00)", "-45.00 DR") leave the sign to a guess, so
  // the cell is no amount.
  int signs = 0;
  bool negative = false;
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
    negative = true;
    ++signs;
    s = TrimBlanks(s.substr(1, s.size() - 2));
  }
  // Letters at either end: a currency code (three letters), or CR / DR for
  // money in / out. Any other letters ("S", "H", "Dr.") are no part of an
  // amount this reader knows.
  auto word = [&](bool atEnd) {
    std::size_t n = 0;
    while (n < s.size() && std::isalpha(static_cast<unsigned char>(atEnd ? s[s.size() - 1 - n] : s[n]))) ++n;
    std::string w(atEnd ? s.substr(s.size() - n) : s.substr(0, n));
    for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n != 0 && n != 3 && w != "DR" && w != "CR") return false;
    if (w == "DR" || w == "CR") ++signs;
    if (w == "DR") negative = !negative;
    s = TrimBlanks(atEnd ? s.substr(0, s.size() - n) : s.substr(n));
    return true;
  };
  if (!word(false) || !word(true)) return false;
  const char thousands = decimal == ',' ? '.' : ',';
  std::string digits;
  int decimals = -1;  // digits after the mark; -1 before it
  int group = -1;     // digits since the last thousands separator; -1 before one
  bool sign = false, seenDigit = false;
  // A thousands separator stands before three digits (two in Indian
  // grouping, between others): "12,5" with a decimal point is no amount.
  const auto groupEnds = [&](bool last) { return group < 0 || group == 3 || (!last && group == 2); };
  const std::vector<char32_t> points = CodePoints(s);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const char32_t c = points[k];
    if (c >= '0' && c <= '9') {
      if (decimals >= 2) return false;  // an entry holds cents
      if (decimals >= 0) ++decimals;
      else if (group >= 0) ++group;
      digits += static_cast<char>(c);
      seenDigit = true;
    } else if (c == static_cast<unsigned char>(decimal)) {
      if (decimals >= 0 || !groupEnds(true)) return false;
      decimals = 0;
    } else if (c == static_cast<unsigned char>(thousands) || c == ' ' || c == '\'' || c == 0xA0 || c == 0x202F) {
      if (!seenDigit || decimals >= 0 || !groupEnds(false)) return false;
      group = 0;
    } else if (c == '-' || c == '+' || c == 0x2212) {
      // Before the figure or after it ("12,34-"), once.
      if (sign || (seenDigit && k + 1 != points.size())) return false;
      sign = true;
      if (c != '+') {
        negative = !negative;
        ++signs;
      }
    } else if (c == '$' || c == 0x20AC || c == 0xA3 || c == 0xA5) {
      if (seenDigit) return false;
    } else {
      return false;
    }
  }
  if (!seenDigit || digits.size() > 13 || signs > 1 || (decimals < 0 && !groupEnds(true))) return false;
  while (decimals < 2) {
    digits += '0';
    decimals = decimals < 0 ? 1 : decimals + 1;
  }
  cents = std::stoll(digits);
  if (negative) cents = -cents;
  return true;
}

bool LooksLikeDate(std::string_view cell) {
  std::array<std::string, 3> p;
  return DateParts(cell, p);
}

bool ParseDateCell(std::string_view cell, DateOrder order, StatementDate& date) {
  std::array<std::string, 3> p;
  if (!DateParts(cell, p)) return false;
  int y = 0, m = 0, d = 0;
  if (p[0].size() == 4) {
    y = std::stoi(p[0]), m = std::stoi(p[1]), d = std::stoi(p[2]);
  } else if (p[2].size() == 4 || p[2].size() == 2) {
    y = std::stoi(p[2]);
    if (p[2].size() == 2) y += 2000;
    if (order == DateOrder::MDY)
      m = std::stoi(p[0]), d = std::stoi(p[1]);
    else
      d = std::stoi(p[0]), m = std::stoi(p[1]);
  } else {
    return false;
  }
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return false;
  date = {y, m, d};
  return true;
}

}  // namespace tallimon
