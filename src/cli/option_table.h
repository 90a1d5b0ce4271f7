// The options the commands take, one row each: its long name, whether it
// takes a value, how it is stored in CommandOptions and how to tell it was
// given. The parser and the check that a command takes only its own
// options both read this table; -C, --help and --version, which every
// command takes, are the parser's own.
#pragma once

#include <span>
#include <string_view>

#include "command/command_options.h"

namespace tallimon {

struct OptionRow {
  std::string_view name;  // "--month"
  bool takesValue;
  void (*set)(CommandOptions& options, const char* value);
  bool (*given)(const CommandOptions& options);
};

// Every command's option, in the order a stray one is named. Constant
// data, seen here so that the parser's table for getopt_long is made from
// it by the compiler.
inline constexpr OptionRow kOptionRows[] = {
    {"--repair", false, [](CommandOptions& o, const char*) { o.repair = true; },
     [](const CommandOptions& o) { return o.repair; }},
    {"--since", true, [](CommandOptions& o, const char* v) { o.since = v; },
     [](const CommandOptions& o) { return o.since.has_value(); }},
    {"--apply", false, [](CommandOptions& o, const char*) { o.apply = true; },
     [](const CommandOptions& o) { return o.apply; }},
    {"--skip-unknown", false, [](CommandOptions& o, const char*) { o.skipUnknown = true; },
     [](const CommandOptions& o) { return o.skipUnknown; }},
    {"--rules", true, [](CommandOptions& o, const char* v) { o.rules = v; },
     [](const CommandOptions& o) { return o.rules.has_value(); }},
    {"--month", true, [](CommandOptions& o, const char* v) { o.month = v; },
     [](const CommandOptions& o) { return o.month.has_value(); }},
    {"--accounts", true, [](CommandOptions& o, const char* v) { o.accounts = v; },
     [](const CommandOptions& o) { return o.accounts.has_value(); }},
    {"--account", true, [](CommandOptions& o, const char* v) { o.account = v; },
     [](const CommandOptions& o) { return o.account.has_value(); }},
    {"--name", true, [](CommandOptions& o, const char* v) { o.name = v; },
     [](const CommandOptions& o) { return o.name.has_value(); }},
    {"--from", true, [](CommandOptions& o, const char* v) { o.from = v; },
     [](const CommandOptions& o) { return o.from.has_value(); }},
    {"--to", true, [](CommandOptions& o, const char* v) { o.to = v; },
     [](const CommandOptions& o) { return o.to.has_value(); }},
    {"--date", true, [](CommandOptions& o, const char* v) { o.date = v; },
     [](const CommandOptions& o) { return o.date.has_value(); }},
    {"--cp437", false, [](CommandOptions& o, const char*) { o.cp437 = true; },
     [](const CommandOptions& o) { return o.cp437; }},
};

std::span<const OptionRow> OptionRows();

}  // namespace tallimon
