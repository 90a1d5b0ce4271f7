// The options the commands take, one row each: its long name, whether it
// takes a value, how it is stored in CommandOptions and how to tell it was
// given. The parser and the check that a command takes only its own
// options both read this table; -C, --help and --version, which every
// command takes, are the parser's own.
#pragma once

#include <string_view>
#include <vector>

#include "command/command_options.h"

namespace tallimon {

struct OptionRow {
  std::string_view name;  // "--month"
  bool takesValue;
  void (*set)(CommandOptions& options, const char* value);
  bool (*given)(const CommandOptions& options);
};

// Every command's option, in the order a stray one is named.
const std::vector<OptionRow>& OptionRows();

}  // namespace tallimon
