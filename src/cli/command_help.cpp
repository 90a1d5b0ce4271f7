// The program's help and the commands' own, laid out on 80 columns from
// the commands table.
#include "cli/command_help.h"

#include <sstream>

#include "command/command_text.h"
#include "command/install_paths.h"

namespace tallimon {

namespace {

constexpr std::size_t kWidth = 79;       // a line, short of the last column
constexpr std::size_t kTextColumn = 21;  // where an option's text starts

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

std::string CommandHelpText(const Command& help) {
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
  if (help.words != nullptr) {
    out << '\n' << help.wordsHeading << '\n';
    for (const OptionHelp& word : help.words()) WriteOption(out, word.option, word.text);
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

void WriteProgramHelp(std::ostream& to) {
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
         "Commands (none needs a terminal):\n";
  for (const Command& command : Commands())
    for (const OptionHelp& line : command.overview) WriteOption(out, line.option, line.text);
  // print's reports and the options of the two commands that take the
  // most, as their own help gives them.
  out << "\nReports for print, as the printed reports menu names them:\n";
  for (const OptionHelp& word : FindCommand("print")->words()) WriteOption(out, word.option, word.text);
  for (const std::string_view name : {"print", "import"}) {
    out << "\nOptions of " << name << ":\n";
    for (const OptionHelp& option : FindCommand(name)->options) WriteOption(out, option.option, option.text);
  }
  out << "\n"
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

}  // namespace tallimon
