// The program's help and each command's own, for "tallimon --help",
// "tallimon COMMAND --help" and "tallimon help COMMAND", made from the
// commands table (command_table.h): the text is wrapped to the terminal's
// 80 columns when it is written. The bash completion reads the commands,
// their options and print's report names from these helps.
#pragma once

#include <ostream>
#include <string>

#include "cli/command_table.h"

namespace tallimon {

// The whole help of one command, ready to write: "Usage:" lines, what it
// does, the words its argument may be (print's reports), its options and
// those every command takes (-C, --help), and the examples.
std::string CommandHelpText(const Command& command);

// The program's help: its usage, the commands, print's reports, the
// options of print and import, the exit statuses and the shipped books.
void WriteProgramHelp(std::ostream& out);

}  // namespace tallimon
