// The commands' own help texts, and their layout on 80 columns.
#include "cli/command_help.h"

#include <sstream>

#include "cli/print_command.h"

namespace tallimon {

namespace {

constexpr std::size_t kWidth = 79;       // a line, short of the last column
constexpr std::size_t kTextColumn = 21;  // where an option's text starts

const std::vector<CommandHelp> kCommandHelps = {
    {"check",
     {"check [--repair]"},
     "Reads every file of the books, naming a damaged or missing one with its line, then compares each "
     "month's total of every account in SUMMARY.TMD with its month file and lists every total that "
     "differs. Ends with 1 when one does. It only reads, also while the books are open on the screen; "
     "--repair writes.",
     {
         {"--repair",
          "rewrite the totals that differ from the month files, in one save (refused while "
          "the books are open in another Tallimon)"},
     },
     {"tallimon -C ~/books check", "tallimon check --repair"}},
    {"export",
     {"export journal|csv", "export html [--date MM-DD-YYYY]"},
     "Writes the whole year to standard output: journal, a plain-text journal that ledger and hledger "
     "read as it is; csv, every entry and quick amount as CSV, for a spreadsheet; html, the year at a "
     "glance as one web page (charts, the quarters, every account by month), to view or print.",
     {
         {"--date MM-DD-YYYY", "html: the date on the page instead of today's"},
     },
     {"tallimon export journal > books.journal && hledger -f books.journal balance",
      "tallimon -C ~/books export html > year.html"}},
    {"print",
     {"print REPORT [--month MON] [OPTION...]"},
     "Writes one report of the printed reports menu to standard output, line for line as the menu "
     "appends it to PRINTER.TXT, in UTF-8: the month-end totals are formed first, and --month is the "
     "working month.",
     {
         {"--month MON",
          "the working month, JAN ... DEC (every report needs it but pl-summary and the "
          "selected entries)"},
         {"--accounts A,B,C,D", "quick-si's four columns: S/I account numbers, 0 for none"},
         {"--account N", "pe-selected, si-selected: the entries of account N"},
         {"--name TEXT", "pe-selected, si-selected: the entries paid to exactly TEXT (in place of --account)"},
         {"--from MON", "pe-selected, si-selected: the first month searched (by default the year's first)"},
         {"--to MON", "pe-selected, si-selected: the last month searched (by default the year's last)"},
         {"--date MM-DD-YYYY", "the date in the headings instead of today's"},
         {"--cp437", "PRINTER.TXT's own bytes (code page 437), not UTF-8"},
     },
     {"tallimon print pe-month-ytd --month APR", "tallimon print quick-si --month APR --accounts 1,2,0,6",
      "tallimon print pe-selected --name \"Valley Mills\" --from JAN --to JUN | lp"}},
    {"import",
     {"import STATEMENT [--apply] [--skip-unknown] [--rules FILE] [--account ACCOUNT]"},
     "Reads a bank statement (CSV, OFX or QFX) and shows the entries it would make: money out as P/E "
     "entries, money in as detailed S/I entries, rows already in the books left out. Nothing is written "
     "without --apply. Ends with 1 when rows need an account.",
     {
         {"--apply", "write the new entries (every month and the summary at once)"},
         {"--skip-unknown", "leave out the rows no rule or past entry gives an account"},
         {"--rules FILE",
          "the columns and payee rules (default: import.rules in the books folder, when "
          "there is one)"},
         {"--account ACCOUNT",
          "of a statement with several accounts, import only this one, as the "
          "preview names it"},
     },
     {"tallimon import march.csv", "tallimon import march.csv --rules bank.rules --apply"}},
    {"history",
     {"history [N] [--month MON] [--since YYYY-MM-DD]"},
     "Lists the changes made to the books, newest first: when, who, what did it and what changed. With "
     "N, change set N whole. It only reads, also while the books are open on the screen.",
     {
         {"--month MON", "only the changes to this month, JAN ... DEC"},
         {"--since YYYY-MM-DD", "only the changes made on this day or later"},
     },
     {"tallimon history --month MAR", "tallimon history 12"}},
    {"undo",
     {"undo [N] [--apply]"},
     "Shows what taking back change set N would do (by default the newest one not yet taken back). "
     "With --apply it does it, as one change that is itself recorded, so an undo can be taken back too. "
     "A change set whose entries have changed since is refused, naming them.",
     {
         {"--apply", "take the change set back"},
     },
     {"tallimon undo", "tallimon undo 12 --apply"}},
    {"help",
     {"help [COMMAND]"},
     "Shows the program's help, or with COMMAND that command's own, as COMMAND --help does.",
     {},
     {"tallimon help import"}},
};

// Words of text laid out from the column where the first line's text
// starts (indent); the lines after it start there too.
void WriteWrapped(std::ostringstream& out, std::string_view text, std::size_t indent, std::size_t column) {
  std::size_t at = column;
  bool first = true;
  std::istringstream words{std::string(text)};
  std::string word;
  while (words >> word) {
    if (!first && at + 1 + word.size() > kWidth) {
      out << '\n' << std::string(indent, ' ');
      at = indent;
      first = true;
    }
    if (!first) {
      out << ' ';
      ++at;
    }
    out << word;
    at += word.size();
    first = false;
  }
  out << '\n';
}

void WriteOption(std::ostringstream& out, std::string_view option, std::string_view text) {
  std::string head = "  " + std::string(option);
  if (head.size() + 1 > kTextColumn) {
    out << head << '\n';  // too wide for the column: its text goes below
    head.clear();
  }
  head.resize(kTextColumn, ' ');
  out << head;
  WriteWrapped(out, text, kTextColumn, kTextColumn);
}

}  // namespace

const std::vector<CommandHelp>& CommandHelps() { return kCommandHelps; }

const CommandHelp* FindCommandHelp(std::string_view name) {
  for (const CommandHelp& help : kCommandHelps)
    if (help.name == name) return &help;
  return nullptr;
}

std::string CommandHelpText(const CommandHelp& help) {
  std::ostringstream out;
  for (std::size_t i = 0; i < help.usages.size(); ++i) {
    // A bracketed option and its value stay on one line.
    const std::string head = (i == 0 ? "Usage: " : "       ") + std::string("tallimon [-C DIR] ");
    std::string usage(help.usages[i]);
    for (std::size_t at = 0, depth = 0; at < usage.size(); ++at) {
      if (usage[at] == '[') ++depth;
      if (usage[at] == ']' && depth > 0) --depth;
      if (usage[at] == ' ' && depth > 0) usage[at] = '\x01';
    }
    std::ostringstream line;
    WriteWrapped(line, usage, head.size() + help.name.size() + 1, head.size());
    std::string text = line.str();
    for (char& c : text)
      if (c == '\x01') c = ' ';
    out << head << text;
  }
  out << '\n';
  WriteWrapped(out, help.about, 0, 0);
  if (help.name == "print") {
    out << "\nReports, as the printed reports menu names them:\n";
    for (const ReportName& r : kReportNames) WriteOption(out, r.name, r.menuLine);
  }
  out << "\nOptions:\n";
  for (const OptionHelp& option : help.options) WriteOption(out, option.option, option.text);
  if (help.name != "help")
    WriteOption(out, "-C, --books DIR", "work on the books in DIR instead of the current folder");
  WriteOption(out, "-h, --help", "show this help and exit");
  out << "\nExample" << (help.examples.size() > 1 ? "s" : "") << ":\n";
  for (std::string_view example : help.examples) out << "  " << example << '\n';
  return out.str();
}

}  // namespace tallimon
