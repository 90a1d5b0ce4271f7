// Each command's own help, for "tallimon COMMAND --help" and "tallimon help
// COMMAND": its usage, what it does, its options and examples. A new option
// is one more row in its command's table (command_help.cpp); the text is
// wrapped to the terminal's 80 columns when it is written. The bash
// completion reads the options and print's report names from this help.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tallimon {

struct OptionHelp {
  std::string_view option;  // as typed, with its value's name: "--rules FILE"
  std::string_view text;    // what it does, one paragraph
};

struct CommandHelp {
  std::string_view name;                 // "import"
  std::vector<std::string_view> usages;  // each after "tallimon [-C DIR] "
  std::string_view about;                // what it does, one paragraph
  std::vector<OptionHelp> options;       // its own options, in this order
  std::vector<std::string_view> examples;
};

// Every command, in the order the program's --help gives them.
const std::vector<CommandHelp>& CommandHelps();

// The command named so, or nullptr.
const CommandHelp* FindCommandHelp(std::string_view name);

// The whole help of one command, ready to write: "Usage:" lines, what it
// does, print's report names, its options and those every command takes
// (-C, --help), and the examples.
std::string CommandHelpText(const CommandHelp& help);

}  // namespace tallimon
