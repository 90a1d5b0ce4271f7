// The commands table: each command's help, its lines in the program's
// help and the function that runs it; and the checks every command's
// options and name go through before it runs.
#include "cli/command_table.h"

#include <algorithm>
#include <utility>

#include "cli/command_runs.h"
#include "cli/option_table.h"
#include "command/books_access.h"
#include "reports/printed_reports.h"

namespace tallimon {

namespace {

// print's reports, as its help lists them.
std::vector<OptionHelp> ReportWords() {
  // Only print's row below holds this function as its words pointer. The list is built again at
  // each call, when CommandHelpText or WriteProgramHelp writes its text, so it follows
  // PrintedReports() with no second list to keep in step.
  std::vector<OptionHelp> words;
  for (const PrintedReport& report : PrintedReports()) words.push_back({report.name, report.menuLine});
  return words;
}

// The rows are positional: name, usage lines, description, options, examples, lines for the
// program's help, heading and function for the argument's words, and the function to run. Row
// order is the order the program's help lists the commands in. The options are more than help
// text: StrayOption refuses an option that its command's row doesn't list. The options every
// command takes are left out, as CommandHelpText adds them. WriteProgramHelp looks up print and
// import without testing for null and calls print's words function, so both rows and that function
// must stay.
constexpr Command kCommands[] = {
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
     {"tallimon -C ~/books check", "tallimon check --repair"},
     {{"check [--repair]",
       "compare each month total in SUMMARY.TMD with its month file and list those that differ; --repair rewrites them "
       "from the month files"}},
     {},
     nullptr,
     RunCheck},
    {"export",
     {"export journal|csv", "export html [--date MM-DD-YYYY]"},
     "Writes the whole year to standard output: journal, a plain-text journal that ledger and hledger "
     "read as it is; csv, every entry and quick amount as CSV, for a spreadsheet; html, the year at a "
     "glance as one web page (charts, the quarters, every account by month), to view or print.",
     {
         {"--date MM-DD-YYYY", "html: the date on the page instead of today's"},
     },
     {"tallimon export journal > books.journal && hledger -f books.journal balance",
      "tallimon -C ~/books export html > year.html"},
     {{"export journal", "the whole year as a journal for ledger and hledger"},
      {"export csv", "every entry and quick amount as CSV, for a spreadsheet"},
      {"export html [--date MM-DD-YYYY]",
       "the year at a glance as one web page (charts, the quarters, every account by month), to view or print"}},
     {},
     nullptr,
     RunExport},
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
      "tallimon print pe-selected --name \"Valley Mills\" --from JAN --to JUN | lp"},
     {{"print REPORT", "a printed report as PRINTER.TXT would get it, in UTF-8"}},
     "Reports, as the printed reports menu names them:",
     ReportWords,
     RunPrint},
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
     {"tallimon import march.csv", "tallimon import march.csv --rules bank.rules --apply"},
     {{"import STATEMENT",
       "a bank statement (CSV, OFX or QFX) as entries: money out as P/E, money in as detailed S/I; a preview unless "
       "--apply, rows already in the books left out"}},
     {},
     nullptr,
     RunImport},
    {"accounts",
     {"accounts"},
     "Lists the account numbers with their titles as ACCTNAME.TMD holds them: the P/E accounts 1 to 60 "
     "(purchases and expenses; 49 to 60 are payments outside the profit and loss) and the S/I accounts 1 to "
     "15 (sales and income). These are the numbers import rules, print --account and the entry screens "
     "take. It only reads, also while the books are open on the screen.",
     {},
     {"tallimon accounts", "tallimon -C ~/books accounts | grep -i rent"},
     {{"accounts", "each account's number and title: P/E 1-60, S/I 1-15"}},
     {},
     nullptr,
     RunAccounts},
    {"history",
     {"history [N] [--month MON] [--since YYYY-MM-DD]"},
     "Lists the changes made to the books, newest first: when, who, what did it and what changed. With "
     "N, change set N whole. It only reads, also while the books are open on the screen.",
     {
         {"--month MON", "only the changes to this month, JAN ... DEC"},
         {"--since YYYY-MM-DD", "only the changes made on this day or later"},
     },
     {"tallimon history --month MAR", "tallimon history 12"},
     {{"history [N] [--month MON] [--since YYYY-MM-DD]",
       "the changes made to the books, newest first, from HISTORY.TXT; N shows change N whole"}},
     {},
     nullptr,
     RunHistory},
    {"undo",
     {"undo [N] [--apply]"},
     "Shows what taking back change set N would do (by default the newest one not yet taken back). "
     "With --apply it does it, as one change that is itself recorded, so an undo can be taken back too. "
     "A change set whose entries have changed since is refused, naming them.",
     {
         {"--apply", "take the change set back"},
     },
     {"tallimon undo", "tallimon undo 12 --apply"},
     {{"undo [N] [--apply]",
       "what taking back change N (by default the newest not yet taken back) would do; --apply does it, as a change of "
       "its own"}},
     {},
     nullptr,
     RunHistory},
    {"help",
     {"help [COMMAND]"},
     "Shows the program's help, or with COMMAND that command's own, as COMMAND --help does.",
     {},
     {"tallimon help import"},
     {{"help [COMMAND]", "this help, or a command's own (as COMMAND --help)"}},
     {},
     nullptr,
     RunHelp},
};

// The first word of an option's help: "--rules" of "--rules FILE".
std::string_view OptionName(std::string_view option) { return option.substr(0, option.find(' ')); }

// Letters changed, added, dropped or two beside each other swapped, to
// make one text the other (the optimal string alignment distance).
std::size_t Slips(std::string_view a, std::string_view b) {
  // d[i][j] is the count for the first i letters of a against the first j of b. The extra row and
  // column stand for empty beginnings, so an empty text needs no case of its own.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  // Against an empty text, i letters take i drops; in the next line, j letters take j additions.
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  // Rows and columns go upwards because a cell reads its left neighbour and the two rows above it,
  // which must be final by then.
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The cheapest of dropping a's letter, adding b's, or pairing the two, which costs nothing
      // when they are equal.
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // A swap counts once instead of as two changes: for "chekc" and "check" the last cell
      // becomes d[3][3] + 1 = 1. The tests on i and j come first because the indexes two back
      // would otherwise wrap below zero.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::span<const Command> Commands() { return kCommands; }

// The name must match exactly, letter case included. The pointer leads into the static table, so
// it stays valid and nobody frees it; null means no such command, which callers must test before
// using it for a name the user typed.
const Command* FindCommand(std::string_view name) {
  for (const Command& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

// Gives the first stray option in the options table's order, not in the order typed, or an empty
// string when there is none. With a null command every given option is stray, which is how
// OpensScreens and RunChosenCommand notice an option without a command. For "check --apply" it
// gives "--apply", as check lists only --repair.
std::string StrayOption(const CommandOptions& options, const Command* command) {
  for (const OptionRow& row : OptionRows()) {
    if (!row.given(options)) continue;
    // Whole names are compared after the value's placeholder is cut off, so "--month MON" matches
    // "--month", while "--account" doesn't pass for "--accounts".
    const bool own =
        command != nullptr && std::any_of(command->options.begin(), command->options.end(),
                                          [&](const OptionHelp& o) { return OptionName(o.option) == row.name; });
    if (!own) return std::string(row.name);
  }
  return "";
}

// Gives the one name close enough to be offered as a suggestion, or an empty string when none is
// near, two are equally near, or the text is already a name.
std::string NearestName(std::string_view typed, const std::vector<std::string_view>& names) {
  // Short texts allow a single slip, since two would change half or more of a four-letter word and
  // match almost by chance.
  const std::size_t near = typed.size() <= 4 ? 1 : 2;
  std::string nearest;
  // Starting one past the limit means a name must be within it to be taken as nearest.
  std::size_t best = near + 1;
  bool tied = false;
  for (std::string_view name : names) {
    const std::size_t slips = Slips(typed, name);
    if (slips < best) {
      best = slips;
      nearest = name;
      // A closer name settles any tie among those farther off.
      tied = false;
    } else if (slips == best) {
      // This can also be set at the starting value, before any name is near; the result is empty
      // then anyway unless a closer name clears it.
      tied = true;
    }
  }
  // "inport" is one slip from import and two from export, so import is given. "pport" is two from
  // both, so neither is.
  return best <= near && best > 0 && !tied ? nearest : "";
}

// Always throws. Its callers use the pointer from FindCommand right after this call without
// another test, so it must never return.
void NoSuchCommand(const std::string& typed) {
  std::vector<std::string_view> names;
  for (const Command& command : kCommands) names.push_back(command.name);
  const std::string nearest = NearestName(typed, names);
  // For "chekc" the message reads: no command is named 'chekc'; did you mean 'check'? Without a
  // near name it ends after the typed word.
  throw UsageError("no command is named '" + typed + "'" +
                   (nearest.empty() ? "" : "; did you mean '" + nearest + "'?"));
}

}  // namespace tallimon
