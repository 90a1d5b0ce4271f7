// Options, help and dispatch of the command line.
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

#include "command/books_access.h"
#include "cli/check_command.h"
#include "cli/command_help.h"
#include "command/command_text.h"
#include "export/export_commands.h"
#include "history_commands/history_command.h"
#include "import/import_command.h"
#include "export/export_html.h"
#include "command/install_paths.h"
#include "cli/print_command.h"
#include "datafiles/books_store.h"
#include "books/errors.h"
#include "books/version.h"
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

void WriteHelp(std::ostream& to) {
  std::ostringstream out;
  out << "Usage: tallimon [-C DIR]                  open the books on the full screen\n"
         "       tallimon [-C DIR] COMMAND [OPTION...]\n"
         "\n"
         "Tallimon keeps a small business's books for one fiscal year: purchases and\n"
         "expenses, sales and income, monthly totals and reports. With no command it\n"
         "opens the full screen (80x25) on the books in the current folder.\n"
         "\n"
         "Options:\n"
         "  -C, --books DIR    work on the books in DIR instead of the current folder\n"
         "  -h, --help         show this help and exit\n"
         "  -V, --version      show the version and exit\n"
         "\n"
         "Commands (none needs a terminal):\n"
         "  check [--repair]   compare each month total in SUMMARY.TMD with its month\n"
         "                     file and list those that differ; --repair rewrites them\n"
         "                     from the month files\n"
         "  export journal     the whole year as a journal for ledger and hledger\n"
         "  export csv         every entry and quick amount as CSV, for a spreadsheet\n"
         "  export html [--date MM-DD-YYYY]\n"
         "                     the year at a glance as one web page (charts, the\n"
         "                     quarters, every account by month), to view or print\n"
         "  print REPORT       a printed report as PRINTER.TXT would get it, in UTF-8\n"
         "  import STATEMENT   a bank statement (CSV, OFX or QFX) as entries: money out\n"
         "                     as P/E, money in as detailed S/I; a preview unless\n"
         "                     --apply, rows already in the books left out\n"
         "  history [N] [--month MON] [--since YYYY-MM-DD]\n"
         "                     the changes made to the books, newest first, from\n"
         "                     HISTORY.TXT; N shows change N whole\n"
         "  undo [N] [--apply] what taking back change N (by default the newest not\n"
         "                     yet taken back) would do; --apply does it, as a change\n"
         "                     of its own\n"
         "\n"
         "Reports for print, as the printed reports menu names them:\n";
  for (const ReportName& r : kReportNames) {
    std::string line = "  " + std::string(r.name);
    line.resize(17, ' ');
    out << line << r.menuLine << "\n";
  }
  out << "\n"
         "Options of print:\n"
         "  --month MON        the working month, JAN ... DEC (every report needs it\n"
         "                     but pl-summary and the selected entries)\n"
         "  --accounts A,B,C,D quick-si's four columns: S/I account numbers, 0 for none\n"
         "  --account N        pe-selected, si-selected: the entries of account N,\n"
         "  --name TEXT        or those paid to exactly TEXT\n"
         "  --from MON         the first and last month searched (by default the\n"
         "  --to MON           whole year)\n"
         "  --date MM-DD-YYYY  the date in the headings instead of today's\n"
         "  --cp437            PRINTER.TXT's own bytes (code page 437), not UTF-8\n"
         "\n"
         "Options of import:\n"
         "  --apply            write the new entries (every month and the summary at once)\n"
         "  --skip-unknown     leave out the rows no rule or past entry gives an account\n"
         "  --rules FILE       the columns and payee rules (default: import.rules in\n"
         "                     the books folder, when there is one)\n"
         "  --account DIGITS   of an OFX file of several accounts, the one to import\n"
         "\n"
         "Exit status: 0 done; 1 the books disagree (check); 2 a wrong option, or a\n"
         "damaged or missing file; 3 the books are open in another Tallimon. import\n"
         "ends with 1 when rows need an account or the statement a rule.\n"
         "\n"
         "Starter books (copy them into an empty folder to begin your own):\n"
         "  "
      << StarterBooksFolder()
      << "\n"
         "Demo books:\n"
         "  "
      << DemoBooksFolder()
      << "\n"
         "Each command's own help: tallimon help COMMAND, or tallimon COMMAND --help\n"
         "The manual: man tallimon\n";
  WriteOutput(to, out.str());
}

// The first option given that the command does not take, or "".
std::string StrayOption(const CommandOptions& o, bool repair, bool print, bool import = false) {
  if (!repair && o.repair) return "--repair";
  if (o.since) return "--since";
  if (!import) {
    if (o.apply) return "--apply";
    if (o.skipUnknown) return "--skip-unknown";
    if (o.rules) return "--rules";
  }
  if (!print) {
    if (o.month) return "--month";
    if (o.accounts) return "--accounts";
    if (o.account && !import) return "--account";
    if (o.name) return "--name";
    if (o.from) return "--from";
    if (o.to) return "--to";
    if (o.date) return "--date";
    if (o.cp437) return "--cp437";
  }
  return "";
}

// A command that only reads: run on one whole committed set of the books,
// also while another Tallimon has them open; its output is held until the
// set is known to be whole, as a commit that came between runs it again.
int ReadingCommand(const std::filesystem::path& dir, std::ostream& out,
                   const std::function<int(const std::filesystem::path&, std::ostream&)>& run) {
  int status = exit_status::kOk;
  std::string text;
  ReadCommittedSet(dir, [&](const std::filesystem::path& readDir) {
    std::ostringstream buffer;
    status = run(readDir, buffer);
    text = std::move(buffer).str();
  });
  WriteOutput(out, text);
  return status;
}

// The help of the command named so; a usage error for a name that is none.
const CommandHelp& HelpOf(const std::string& command) {
  const CommandHelp* help = FindCommandHelp(command);
  if (help == nullptr) throw UsageError("no command is named '" + command + "'");
  return *help;
}

int RunChosenCommand(const CommandOptions& options, std::ostream& out, Clock& clock) {
  if (options.words.empty()) {
    const std::string stray = StrayOption(options, false, false);
    throw UsageError(stray + " belongs to a command");
  }
  const std::string& command = options.words[0];
  if (command == "help") {
    if (const std::string stray = StrayOption(options, false, false); !stray.empty())
      throw UsageError("help takes no " + stray);
    if (options.words.size() > 2) throw UsageError("help takes one command");
    if (options.words.size() == 1)
      WriteHelp(out);
    else
      WriteOutput(out, CommandHelpText(HelpOf(options.words[1])));
    return exit_status::kOk;
  }
  if (command == "check") {
    if (const std::string stray = StrayOption(options, true, false); !stray.empty())
      throw UsageError("check takes no " + stray);
    if (options.words.size() > 1) throw UsageError("check takes no argument '" + options.words[1] + "'");
    // --repair saves: it is a writer, refused while another one runs.
    if (options.repair) return CheckBooks(options.books, true, out);
    return ReadingCommand(options.books, out,
                          [&](const std::filesystem::path& dir, std::ostream& o) { return CheckBooks(dir, false, o); });
  }
  if (command == "export") {
    const bool html = options.words.size() == 2 && options.words[1] == "html";
    CommandOptions others = options;
    if (html) others.date.reset();  // the page's date may be given, as a heading's

    if (const std::string stray = StrayOption(others, false, false); !stray.empty())
      throw UsageError("export takes no " + stray);
    if (options.words.size() != 2 || (options.words[1] != "journal" && options.words[1] != "csv" && !html))
      throw UsageError("export needs 'journal', 'csv' or 'html'");
    if (!html) {
      // The year is read from one committed set first and then written
      // out as it is made: no copy of the output is held.
      const std::unique_ptr<BookYear> year = ReadBookYear(options.books);
      if (options.words[1] == "journal")
        ExportJournal(*year, out);
      else
        ExportCsv(*year, out);
      return exit_status::kOk;
    }
    return ReadingCommand(options.books, out, [&](const std::filesystem::path& dir, std::ostream& o) {
      CommandOptions reading = options;
      reading.books = dir;
      return ExportHtmlCommand(reading, o, clock);
    });
  }
  if (command == "print") {
    if (const std::string stray = StrayOption(options, false, true); !stray.empty())
      throw UsageError("print takes no " + stray);
    return ReadingCommand(options.books, out, [&](const std::filesystem::path& dir, std::ostream& o) {
      CommandOptions reading = options;
      reading.books = dir;
      return PrintReport(reading, o, clock);
    });
  }
  if (command == "import") {
    if (const std::string stray = StrayOption(options, false, false, true); !stray.empty())
      throw UsageError("import takes no " + stray);
    if (options.words.size() != 2) throw UsageError("import needs one statement file");
    ImportOptions import{options.books, options.words[1], std::nullopt, options.apply, options.skipUnknown,
                         options.account};
    if (options.rules) import.rules = *options.rules;
    // --apply saves, so it is a writer; the preview only reads.
    if (options.apply) return ImportStatement(import, out);
    return ReadingCommand(options.books, out, [&](const std::filesystem::path& dir, std::ostream& o) {
      ImportOptions reading = import;
      reading.books = dir;
      // The rules beside the books, even when the set is read from a copy.
      if (!reading.rules && std::filesystem::exists(options.books / "import.rules"))
        reading.rules = options.books / "import.rules";
      return ImportStatement(reading, o);
    });
  }
  if (command == "history" || command == "undo") return HistoryCommand(options, out);
  throw UsageError("no command is named '" + command + "'");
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
  return o.words.empty() && !o.help && !o.version && StrayOption(o, false, false).empty();
}

int ReportUsageError(const std::string& message, std::ostream& err, const std::string& command) {
  // A command's own help for its wrong options and arguments; help's
  // errors name a command that is none, so the program's help lists them.
  const bool own = command != "help" && FindCommandHelp(command) != nullptr;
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
      WriteHelp(out);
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
