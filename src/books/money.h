// Money as the books hold it (doubles, as the files store them) and as the
// commands and pages show it (whole cents).
#pragma once

#include <string>

namespace tallimon {

// x, or exactly 0 when |x| is below the single-precision 0.0001
// (9.999999747378752E-05): keeps repeated decimal sums from showing -0.00.
double SnapToZero(double x);

// The amount in whole cents, rounded half away from zero from its shortest
// decimal form, as the reports' masks round it (1234567.885 -> ...788.89).
long long Cents(double amount);
// Cents as a plain decimal with a point and two places: "-18.50", "0.00".
std::string CentsText(long long cents);
// The same with a comma every three digits: "-1,234.56".
std::string GroupedCentsText(long long cents);
// The same appended to out, for a text made of many.
void AppendGroupedCentsText(std::string& out, long long cents);

}  // namespace tallimon
