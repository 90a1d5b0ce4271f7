// The command line's options, parsed, and the command they name run
// through the commands table (command_table.h).
#include "cli/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "books/errors.h"
#include "books/version.h"
#include "cli/command_help.h"
#include "cli/command_table.h"
#include "cli/option_table.h"
#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/books_store.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

// getopt_long's codes: the three every command takes as their letters,
// the table's options from kFirstRow on, one a row.
constexpr int kFirstRow = 256;

// The long options for getopt_long, from the options table, made by the
// compiler: the three every command takes, the table's one a row, the end.
constexpr std::size_t kRows = std::size(kOptionRows);
constexpr std::array<option, kRows + 4> kLongOptions = [] {
  std::array<option, kRows + 4> options = {{
      {"books", required_argument, nullptr, 'C'},
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},
  }};
  for (std::size_t i = 0; i < kRows; ++i)
    options[3 + i] = {kOptionRows[i].name.substr(2).data(), kOptionRows[i].takesValue ? required_argument : no_argument,
                      nullptr, kFirstRow + static_cast<int>(i)};
  options[3 + kRows] = {nullptr, 0, nullptr, 0};
  return options;
}();

// The option a getopt_long error is about, as the user wrote it.
std::string OptionText(int argc, char* argv[], int code) {
  if (code > 0 && code < kFirstRow && (optind > argc || std::string_view(argv[optind - 1]).substr(0, 2) != "--"))
    return std::string("-") + static_cast<char>(code);
  const std::string text = argv[std::min(optind, argc) - 1];
  return text.substr(0, text.find('='));
}

// The command named first, run once its options are known to be its own.
int RunChosenCommand(const CommandOptions& options, std::ostream& out, Clock& clock) {
  if (options.words.empty()) throw UsageError(StrayOption(options, nullptr) + " belongs to a command");
  const std::string& name = options.words[0];
  const Command* command = FindCommand(name);
  if (command == nullptr) NoSuchCommand(name);
  if (const std::string stray = StrayOption(options, command); !stray.empty())
    throw UsageError(name + " takes no " + stray);
  return command->run(options, out, clock);
}

// The help of the command named so; a usage error for a name that is none.
const Command& HelpOf(const std::string& name) {
  const Command* command = FindCommand(name);
  if (command == nullptr) NoSuchCommand(name);
  return *command;
}

}  // namespace

CommandOptions ParseCommandLine(int argc, char* argv[]) {
  CommandOptions options;
  // The first wrong option's message; the scan goes on to find the command
  // it was given to, whose help the hint names.
  std::optional<std::string> wrong;
  opterr = 0;
  optind = 0;  // a fresh scan, also when called again
  const std::span<const OptionRow> rows = kOptionRows;
  for (;;) {
    int index = 0;
    const int code = getopt_long(argc, argv, ":C:hV", kLongOptions.data(), &index);
    if (code == -1) break;
    if (code >= kFirstRow && code < kFirstRow + static_cast<int>(rows.size())) {
      rows[static_cast<std::size_t>(code - kFirstRow)].set(options, optarg);
      continue;
    }
    switch (code) {
      case 'C':
        options.books = optarg;
        break;
      case 'h':
        options.help = true;
        break;
      case 'V':
        options.version = true;
        break;
      case ':':
        if (!wrong) wrong = "option " + OptionText(argc, argv, optopt) + " needs a value";
        break;
      default: {
        const std::string text = OptionText(argc, argv, optopt);
        if (!wrong) wrong = optopt != 0 && text.starts_with("--") ? "option " + text + " takes no value"
                                                                  : "unknown option " + text;
      }
    }
  }
  for (int i = optind; i < argc; ++i) options.words.emplace_back(argv[i]);
  if (wrong) throw CommandUsageError(*wrong, options.words.empty() ? "" : options.words[0]);
  return options;
}

bool OpensScreens(const CommandOptions& o) {
  return o.words.empty() && !o.help && !o.version && StrayOption(o, nullptr).empty();
}

int ReportUsageError(const std::string& message, std::ostream& err, const std::string& command) {
  // A command's own help for its wrong options and arguments; help's
  // errors name a command that is none, so the program's help lists them.
  const bool own = command != "help" && FindCommand(command) != nullptr;
  err << "tallimon: " << VisibleLines(message) << "\nTry 'tallimon " << (own ? command + " " : "")
      << "--help' for more information.\n";
  return exit_status::kFailed;
}

int ReportUsageError(const UsageError& error, std::ostream& err) {
  const auto* given = dynamic_cast<const CommandUsageError*>(&error);
  return ReportUsageError(error.what(), err, given != nullptr ? given->Command() : "");
}

namespace {

// The command as the user gave it, its first words: "import april.csv".
std::string WhatRan(const CommandOptions& options) {
  std::string what;
  for (std::size_t i = 0; i < options.words.size() && i < 3; ++i) what += (i ? " " : "") + options.words[i];
  return what.empty() ? "the command" : what;
}

}  // namespace

int RunCommand(const CommandOptions& options, std::ostream& out, std::ostream& err, Clock& clock) {
  try {
    int status = exit_status::kOk;
    if (options.help && !options.words.empty())
      WriteOutput(out, CommandHelpText(HelpOf(options.words[0])));
    else if (options.help)
      WriteProgramHelp(out);
    else if (options.version)
      WriteOutput(out, std::string("tallimon ") + kVersion + "\n");
    else
      status = RunChosenCommand(options, out, clock);
    FlushOutput(out);
    return status;
  } catch (const UsageError& error) {
    return ReportUsageError(error.what(), err, options.words.empty() ? "" : options.words[0]);
  } catch (const CommandFailure& error) {
    err << "tallimon: " << VisibleLines(error.what()) << "\n";
    return error.Status();
  } catch (const BooksBusy& busy) {
    err << "tallimon: " << VisibleLines(busy.what()) << "\n";
    return exit_status::kBooksBusy;
  } catch (const std::bad_alloc&) {
    // The files a command reads are bounded; what still runs out of memory
    // is named by the command and what it was given, not by the library.
    err << "tallimon: " << VisibleLines(WhatRan(options)) << ": not enough memory\n";
    return exit_status::kFailed;
  } catch (const std::logic_error& error) {
    // A fault of the program's own (a range, a conversion): said as such,
    // with the library's word kept for a report, never as the whole message.
    err << "tallimon: " << VisibleLines(WhatRan(options)) << " stopped on an internal fault ("
        << VisibleLines(error.what()) << ")\n";
    return exit_status::kFailed;
  } catch (const std::exception& error) {
    // A damaged file names itself and its line; a missing one its path.
    // Names from elsewhere in either are shown, never sent as commands.
    err << "tallimon: " << VisibleLines(error.what()) << "\n";
    return exit_status::kFailed;
  }
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, Clock& clock) {
  std::vector<std::string> copies = args;
  copies.insert(copies.begin(), "tallimon");
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  CommandOptions options;
  try {
    options = ParseCommandLine(static_cast<int>(copies.size()), argv.data());
  } catch (const UsageError& error) {
    return ReportUsageError(error, err);
  }
  if (OpensScreens(options)) return ReportUsageError("no command given", err);
  return RunCommand(options, out, err, clock);
}

}  // namespace tallimon
