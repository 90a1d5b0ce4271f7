// Where `make install` puts the books the program ships with.
#pragma once

#include <string>

namespace tallimon {

// PREFIX/share/tallimon/starter and .../demo for the prefix the program was
// built for; a program run from its build folder, before it is installed,
// names the copies in its source tree instead.
std::string StarterBooksFolder();
std::string DemoBooksFolder();

}  // namespace tallimon
