// Money arithmetic and output masks. Numbers are rounded from their
// shortest decimal form, so a figure such as 1234567.885 rounds the way it
// reads (to ...7.89) rather than the way its binary neighbour falls.
#include "console/amounts.h"

#include <charconv>
#include <cmath>

#include "console/field_editors.h"

namespace tallimon {
namespace {

// One field of a mask: how many characters it spans in the mask (which is
// also the width it writes), and for a numeric field its shape.
struct MaskField {
  bool numeric = false;
  std::size_t length = 0;
  int decimals = 0;
  bool point = false;
  bool grouping = false;
};

// The field that starts at mask[at], if one does.
bool FieldAt(std::string_view mask, std::size_t at, MaskField& field) {
  const char c = mask[at];
  if (c == '\\') {
    // Only blanks may stand between the two backslashes of a text field.
    const auto close = mask.find_first_not_of(' ', at + 1);
    if (close == std::string_view::npos || mask[close] != '\\') return false;
    field = MaskField{};
    field.length = close - at + 1;
    return true;
  }
  const bool startsWithPoint = c == '.' && at + 1 < mask.size() && mask[at + 1] == '#';
  if (c != '#' && !startsWithPoint) return false;
  field = MaskField{};
  field.numeric = true;
  std::size_t i = at;
  while (i < mask.size() && !field.point) {
    if (mask[i] == '#') {
      ++i;
    } else if (mask[i] == ',') {
      field.grouping = true;
      ++i;
    } else if (mask[i] == '.') {
      field.point = true;
      ++i;
    } else {
      break;
    }
  }
  if (field.point) {
    while (i < mask.size() && mask[i] == '#') {
      ++field.decimals;
      ++i;
    }
  }
  field.length = i - at;
  return true;
}

// The magnitude's shortest fixed-point form that reads back as the same
// double.
std::string ShortestDigits(double value) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed).ptr;
  return std::string(buffer, end);
}

// The number as the field writes it, before alignment.
std::string NumberText(double value, const MaskField& field) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  const std::string shortest = ShortestDigits(value);
  const auto dot = shortest.find('.');
  std::string whole = shortest.substr(0, dot);
  std::string fraction = dot == std::string::npos ? std::string() : shortest.substr(dot + 1);

  // Round half away from zero on the magnitude's digits.
  const auto decimals = static_cast<std::size_t>(field.decimals);
  const bool roundUp = fraction.size() > decimals && fraction[decimals] >= '5';
  fraction.resize(decimals, '0');
  if (roundUp) {
    std::string digits = whole + fraction;
    int i = static_cast<int>(digits.size()) - 1;
    while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9') digits[static_cast<std::size_t>(i--)] = '0';
    if (i < 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[static_cast<std::size_t>(i)];
    }
    whole = digits.substr(0, digits.size() - decimals);
    fraction = digits.substr(digits.size() - decimals);
  }
  whole.erase(0, whole.find_first_not_of('0'));
  // A value that rounds to nothing carries no sign.
  const bool negative = value < 0 && (!whole.empty() || fraction.find_first_not_of('0') != std::string::npos);

  if (field.grouping) {
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) {
      whole.insert(static_cast<std::size_t>(at), 1, ',');
    }
  }
  std::string tail = field.point ? "." + fraction : std::string();
  std::string text = (negative ? "-" : "") + whole + tail;
  // A single 0 before the point when the integer part is 0 and there is
  // room; without a point the 0 is the whole figure.
  if (whole.empty() && (!field.point || text.size() < field.length)) {
    text = (negative ? "-0" : "0") + tail;
  }
  return text;
}

std::string NumericField(const MaskValue& value, const MaskField& field) {
  const double number =
      std::holds_alternative<double>(value) ? std::get<double>(value) : NumericValue(std::get<std::string>(value));
  const std::string text = NumberText(number, field);
  if (text.size() > field.length) return "%" + text;
  return std::string(field.length - text.size(), ' ') + text;
}

std::string TextField(const MaskValue& value, const MaskField& field) {
  std::string text =
      std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : PlainNumber(std::get<double>(value));
  text.resize(field.length, ' ');
  return text;
}

bool HasField(std::string_view mask) {
  MaskField field;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (FieldAt(mask, i, field)) return true;
  }
  return false;
}

}  // namespace

std::string FormatWithMask(std::string_view mask, const std::vector<MaskValue>& values) {
  // A mask without fields takes no values: it is written once.
  if (!HasField(mask)) return std::string(mask);
  std::string out;
  std::size_t next = 0;
  for (;;) {
    for (std::size_t i = 0; i < mask.size();) {
      MaskField field;
      if (!FieldAt(mask, i, field)) {
        out.push_back(mask[i++]);
        continue;
      }
      if (next == values.size()) return out;
      const MaskValue& value = values[next++];
      out += field.numeric ? NumericField(value, field) : TextField(value, field);
      i += field.length;
    }
    if (next == values.size()) return out;
  }
}

std::string PlainNumber(double value) {
  return std::string(value < 0 ? "-" : " ") + ShortestDigits(value) + " ";
}

}  // namespace tallimon
