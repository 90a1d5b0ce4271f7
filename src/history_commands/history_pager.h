// A long listing shown through the user's pager, as git shows its log.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace tallimon {

// Gives the text to $PAGER (else "less -FRX", as git does) when out is the
// standard output and that is a terminal; false, with nothing written,
// when it is not or no pager can be started, and the caller writes it.
bool ShowThroughPager(std::ostream& out, std::string_view text);
// The pager ShowThroughPager starts for out: "" when out is not a
// terminal's standard output, or none is chosen or found.
std::string ChosenPager(const std::ostream& out);

}  // namespace tallimon
