// A command line run in the test's own process, as a user would type it,
// with what it wrote and its exit status.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

inline Outcome Tallimon(const std::vector<std::string>& args) {
  FixedClock clock;
  std::ostringstream out, err;
  const int status = RunCommandLine(args, out, err, clock);
  return {status, out.str(), err.str()};
}

}  // namespace tallimon::testing
