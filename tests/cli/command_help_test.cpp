// Each command's own help: reached the three ways a user asks for it, laid
// out for 80 columns, and listing exactly the options the command takes.
#include "cli/command_help.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "cli/command_line.h"
#include "cli/command_run.h"
#include "reports/printed_reports.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

// The long options a help text lists in its option column.
std::set<std::string> ListedOptions(const std::string& help) {
  std::set<std::string> options;
  // A row counts when it starts with exactly two spaces, an optional short form and then the long
  // option: "  -C, --books DIR" gives "--books". Options named in running text or in the examples
  // are passed over. The multiline flag lets ^ match at the start of each line, not just at the
  // start of the help.
  const std::regex row(R"(^  (?:-[A-Za-z], )?(--[a-z0-9-]+))", std::regex::multiline);
  for (auto it = std::sregex_iterator(help.begin(), help.end(), row); it != std::sregex_iterator(); ++it)
    options.insert((*it)[1]);
  return options;
}

TEST(CommandHelp, EachCommandsHelpIsReachedThreeWaysAndFitsTheScreen) {
  for (const Command& command : Commands()) {
    const std::string name(command.name);
    const Outcome o = Tallimon({name, "--help"});
    EXPECT_EQ(o.status, 0) << name;
    EXPECT_EQ(o.err, "") << name;
    EXPECT_TRUE(o.out.starts_with("Usage: tallimon [-C DIR] " + name)) << o.out;
    for (const char* part : {"\nOptions:\n", "\n  -h, --help ", "\nExample"})
      EXPECT_NE(o.out.find(part), std::string::npos) << name << ": " << part;
    // Both sides are truth values: the row must be absent for help and present for every other
    // command.
    EXPECT_EQ(o.out.find("\n  -C, --books DIR ") == std::string::npos, name == "help") << name;
    // Every example runs this command.
    const std::size_t examples = o.out.find("\nExample");
    // The search starts one past the newline that opens the match, or it would find that newline
    // again instead of the heading's own end. Everything from there to the end of the text is
    // taken as examples, so they have to be the last section, with no blank line after them.
    std::istringstream lines(o.out.substr(o.out.find('\n', examples + 1) + 1));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
      EXPECT_TRUE(std::regex_search(line, std::regex("^  tallimon (-C \\S+ )?" + name + "\\b"))) << line;
    // Without this, a help with no line under its heading would pass, since the loop above would
    // check nothing.
    EXPECT_GT(count, 0) << name;
    std::istringstream all(o.out);
    // The size is in bytes, so a character outside ASCII counts more than once towards the 79.
    for (std::string line; std::getline(all, line);) EXPECT_LE(line.size(), 79u) << name << ": " << line;

    EXPECT_EQ(Tallimon({"help", name}).out, o.out) << name;
    EXPECT_EQ(Tallimon({"-h", name}).out, o.out) << name;
    // Asking for help wins over the rest of the line: the folder does not exist and --repair is no
    // option of most commands, yet the output has to be the same.
    EXPECT_EQ(Tallimon({"-C", "/nonexistent", name, "-h", "--repair"}).out, o.out) << name;
  }
  // print's help names every report of the table, with its menu line.
  const std::string print = Tallimon({"print", "--help"}).out;
  // The menu line starts after 21 characters: two spaces, the name and its padding. "pl-summary"
  // has 10 letters and so gets 9 spaces. A report name can have 19 letters at most, because the
  // subtraction is unsigned and would wrap.
  for (const PrintedReport& report : PrintedReports())
    EXPECT_NE(print.find("\n  " + std::string(report.name) + std::string(21 - 2 - report.name.size(), ' ') +
                         std::string(report.menuLine) + "\n"),
              std::string::npos)
        << report.name;
  // The program's own help, by either way.
  const Outcome whole = Tallimon({"help"});
  EXPECT_EQ(whole.status, 0);
  EXPECT_EQ(whole.out, Tallimon({"--help"}).out);
  EXPECT_NE(whole.out.find("tallimon help COMMAND"), std::string::npos);
}

// Every option a command takes is in its help (an option it refuses is
// told by "COMMAND takes no OPTION"; one the program does not know yet,
// listed by a command still to come, is skipped).
TEST(CommandHelp, EachCommandListsTheOptionsItTakes) {
  // The options are tried for real, and check --repair may write, so the runs work on a copy of
  // the books.
  TestProgram t;
  t.CopyDemoBooks();
  std::set<std::string> every = ListedOptions(Tallimon({"--help"}).out);
  for (const Command& command : Commands())
    every.merge(ListedOptions(Tallimon({std::string(command.name), "-h"}).out));
  // These three are the program's own, not one command's, so the question of which command takes
  // them does not arise.
  every.erase("--help");
  every.erase("--books");
  every.erase("--version");
  // If the help's layout moved away from the pattern in ListedOptions, the set would be nearly
  // empty and the loops below would prove nothing.
  ASSERT_GE(every.size(), 10u);
  // Each command comes with the arguments it needs, so that a complaint about a missing one can't
  // stand in for the answer about the option.
  const std::vector<std::vector<std::string>> runs = {
      {"check"}, {"export", "csv"}, {"print", "pl-summary"}, {"import", "none.csv"}};
  for (const auto& run : runs) {
    const std::set<std::string> listed = ListedOptions(Tallimon({run[0], "--help"}).out);
    for (const std::string& option : every) {
      std::vector<std::string> args = {"-C", t.dir.Path().string()};
      args.insert(args.end(), run.begin(), run.end());
      // The value is given first, as an option that wants one would otherwise be answered with
      // "needs a value". A flag such as --repair objects to the value instead, and is tried again
      // bare below.
      args.push_back(option + "=1");
      const Outcome o = Tallimon(args);
      if (o.err.starts_with("tallimon: unknown option ")) continue;
      if (o.err.starts_with("tallimon: option " + option + " takes no value")) {
        args.back() = option;
        const Outcome bare = Tallimon(args);
        const bool refused = bare.err.starts_with("tallimon: " + run[0] + " takes no " + option + "\n");
        if (!refused) {
          EXPECT_TRUE(listed.contains(option)) << run[0] << " takes " << option << ": " << bare.err;
        }
        continue;
      }
      // Only a refusal by the command as a whole counts. "print pl-summary takes no --name" comes
      // from one report, does not match this prefix, and so print's help still has to list --name.
      // A complaint about the value 1 likewise shows that the option is taken.
      const bool refused = o.err.starts_with("tallimon: " + run[0] + " takes no " + option + "\n");
      if (!refused) {
        EXPECT_TRUE(listed.contains(option)) << run[0] << " takes " << option << ": " << o.err;
      }
    }
  }
}

TEST(CommandHelp, AWrongOptionOrArgumentNamesTheCommandsOwnHelp) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The hint follows the command wherever it stands, even after the bad option, and the value of
  // -C is not mistaken for one. With no known command, or with help itself, it falls back to the
  // program's help. In the last case the unknown option is reported ahead of the unknown command.
  const Case cases[] = {
      {{"import", "--bogus", "a.csv"},
       "tallimon: unknown option --bogus\nTry 'tallimon import --help' for more information.\n"},
      {{"--bogus", "export", "csv"},
       "tallimon: unknown option --bogus\nTry 'tallimon export --help' for more information.\n"},
      {{"-C", "x", "print", "-q"}, "tallimon: unknown option -q\nTry 'tallimon print --help' for more information.\n"},
      {{"import"}, "tallimon: import needs one statement file\nTry 'tallimon import --help' for more information.\n"},
      {{"help", "bogus"}, "tallimon: no command is named 'bogus'\nTry 'tallimon --help' for more information.\n"},
      {{"bogus", "--help"}, "tallimon: no command is named 'bogus'\nTry 'tallimon --help' for more information.\n"},
      {{"help", "check", "export"}, "tallimon: help takes one command\nTry 'tallimon --help' for more information.\n"},
      {{"help", "--apply"}, "tallimon: help takes no --apply\nTry 'tallimon --help' for more information.\n"},
      {{"frobnicate", "--bogus"}, "tallimon: unknown option --bogus\nTry 'tallimon --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Tallimon(c.args);
    EXPECT_EQ(o.status, 2) << c.err;
    EXPECT_EQ(o.out, "") << c.err;
    // The whole of standard error is compared, so an extra line fails as well as a wrong one.
    EXPECT_EQ(o.err, c.err);
  }
}

}  // namespace
}  // namespace tallimon::testing
