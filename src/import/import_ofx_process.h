// Running tallimon-ofx, the program that reads OFX and QFX statements
// with libofx, on a private copy of a statement.
#pragma once

#include <string>

namespace tallimon {

// Runs tallimon-ofx on a private copy of bytes and returns what it wrote,
// or throws when it fails or takes longer than the time limit (then it is
// stopped). Its messages to standard error go nowhere, as its lines say
// what matters.
std::string RunOfxReader(const std::string& bytes, const std::string& fileName);

}  // namespace tallimon
