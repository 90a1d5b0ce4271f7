// UTF-8 written from code points, for every text the program makes.
#pragma once

#include <string>

namespace tallimon {

// Appends the UTF-8 bytes of the code point (any plane) to out.
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace tallimon
