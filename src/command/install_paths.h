// Where `make install` puts the books the program ships with and its OFX
// reader.
#pragma once

#include <string>

namespace tallimon {

// PREFIX/share/tallimon/starter and .../demo for the prefix the program was
// built for; a program run from its build folder, before it is installed,
// names the copies in its source tree instead.
std::string StarterBooksFolder();
std::string DemoBooksFolder();

// The OFX reader, tallimon-ofx: beside the running program (its build
// folder) or in ../libexec/tallimon from it when it is there, else in
// PREFIX/libexec/tallimon.
std::string OfxReaderProgram();

}  // namespace tallimon
