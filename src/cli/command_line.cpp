// The command line's options, parsed, and the command they name run
// through the commands table (command_table.h).
#include "cli/command_line.h"

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>

#include "books/errors.h"
#include "books/version.h"
#include "cli/command_help.h"
#include "cli/command_table.h"
#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/books_store.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

enum OptionCode { kRepair = 256, kMonth, kAccounts, kAccount, kName, kFrom, kTo, kDate, kApply, kSkipUnknown, kRules, kCp437, kSince };

const option kLongOptions[] = {
    {"books", required_argument, nullptr, 'C'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"repair", no_argument, nullptr, kRepair},
    {"month", required_argument, nullptr, kMonth},
    {"accounts", required_argument, nullptr, kAccounts},
    {"account", required_argument, nullptr, kAccount},
    {"name", required_argument, nullptr, kName},
    {"from", required_argument, nullptr, kFrom},
    {"to", required_argument, nullptr, kTo},
    {"date", required_argument, nullptr, kDate},
    {"apply", no_argument, nullptr, kApply},
    {"skip-unknown", no_argument, nullptr, kSkipUnknown},
    {"rules", required_argument, nullptr, kRules},
    {"cp437", no_argument, nullptr, kCp437},
    {"since", required_argument, nullptr, kSince},
    {nullptr, 0, nullptr, 0},
};

// The option a getopt_long error is about, as the user wrote it.
std::string OptionText(int argc, char* argv[], int code) {
  if (code > 0 && code < 256 && (optind > argc || std::string_view(argv[optind - 1]).substr(0, 2) != "--"))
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
  for (;;) {
    int index = 0;
    const int code = getopt_long(argc, argv, ":C:hV", kLongOptions, &index);
    if (code == -1) break;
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
      case kRepair:
        options.repair = true;
        break;
      case kMonth:
        options.month = optarg;
        break;
      case kAccounts:
        options.accounts = optarg;
        break;
      case kAccount:
        options.account = optarg;
        break;
      case kName:
        options.name = optarg;
        break;
      case kFrom:
        options.from = optarg;
        break;
      case kTo:
        options.to = optarg;
        break;
      case kDate:
        options.date = optarg;
        break;
      case kApply:
        options.apply = true;
        break;
      case kSkipUnknown:
        options.skipUnknown = true;
        break;
      case kRules:
        options.rules = optarg;
        break;
      case kSince:
        options.since = optarg;
        break;
      case kCp437:
        options.cp437 = true;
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
