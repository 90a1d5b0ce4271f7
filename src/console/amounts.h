// Money arithmetic and the output masks every screen and report uses.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "books/money.h"

namespace tallimon {

using MaskValue = std::variant<double, std::string>;

// Applies a mask ("#" digits, "," grouping, "." point, "\...\" text fields,
// everything else literal) to the values, repeating the mask while values
// remain and stopping at the first field without a value. A number too wide
// for its field is written as "%" and the full figure.
std::string FormatWithMask(std::string_view mask, const std::vector<MaskValue>& values);

// A plain number without a mask: a blank (or "-"), the digits, a blank.
std::string PlainNumber(double value);

}  // namespace tallimon
