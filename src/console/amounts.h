// Money arithmetic and the output masks every screen and report uses.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallimon {

// x, or exactly 0 when |x| is below the single-precision 0.0001
// (9.999999747378752E-05): keeps repeated decimal sums from showing -0.00.
double SnapToZero(double x);

using MaskValue = std::variant<double, std::string>;

// Applies a mask ("#" digits, "," grouping, "." point, "\...\" text fields,
// everything else literal) to the values, repeating the mask while values
// remain and stopping at the first field without a value. A number too wide
// for its field is written as "%" and the full figure.
std::string FormatWithMask(std::string_view mask, const std::vector<MaskValue>& values);

// A plain number without a mask: a blank (or "-"), the digits, a blank.
std::string PlainNumber(double value);

}  // namespace tallimon
