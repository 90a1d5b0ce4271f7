// The command line: parse the arguments, run --help, --version or a
// command, and give its exit status. The screens are not reached from
// here: main opens them when OpensScreens says so.
#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "command/books_access.h"
#include "command/command_options.h"
#include "books/devices.h"

namespace tallimon {

// getopt_long over the arguments (argv[0] is the program); options may
// stand before or after the command's words. Throws UsageError.
CommandOptions ParseCommandLine(int argc, char* argv[]);

// No command and no option but -C / --books: the full screen.
bool OpensScreens(const CommandOptions& options);

// --help, --version or the command, its output on out and its messages
// on err (one line: "tallimon: ...", and for a wrong option or argument
// the hint to --help). Returns the exit status (exit_status).
int RunCommand(const CommandOptions& options, std::ostream& out, std::ostream& err, Clock& clock);

// A wrong option on the command line, and the command it was given to ("" for
// none), as ParseCommandLine throws it.
class CommandUsageError : public UsageError {
 public:
  CommandUsageError(const std::string& message, std::string command)
      : UsageError(message), command_(std::move(command)) {}
  const std::string& Command() const { return command_; }

 private:
  std::string command_;
};

// A usage error's message and the hint to --help, on err; returns 2. The
// hint names the command's own --help when a known command is given.
int ReportUsageError(const std::string& message, std::ostream& err, const std::string& command = "");
int ReportUsageError(const UsageError& error, std::ostream& err);

// Parses and runs, for tests; the arguments without the program's name.
// The screens are never opened: with no command this is a usage error.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock);

}  // namespace tallimon
