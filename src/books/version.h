// The program's version, as the splash screen and the title row show it and
// --version prints it. It is the project's version in CMakeLists.txt.
#pragma once

#ifndef TALLIMON_VERSION
#error "TALLIMON_VERSION comes from the build (the project's version)"
#endif

namespace tallimon {

inline constexpr const char* kVersion = TALLIMON_VERSION;

}  // namespace tallimon
