// tallimon print against the printed reports menu: for every report, the
// command's standard output on the demo books is what the menu appends to
// PRINTER.TXT on the same date, with the same working month and the same
// answers to the report's own form: line for line in UTF-8, and byte for
// byte with --cp437.
#include <gtest/gtest.h>

#include <sstream>

#include "command/command_text.h"
#include "cli/command_line.h"
#include "shell/main_menu.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

struct Case {
  const char* name;
  // Keys on the printed reports menu (APR is the working month); the menu
  // is left with R afterwards. No Esc: the report's trap would take it.
  std::vector<std::string> menuKeys;
  std::vector<std::string> printArgs;
  // A text of the report's heading, so that a wrong key cannot pass unseen.
  const char* heading;
};

std::vector<std::string> Typed(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> keys;
  for (const auto& part : parts) keys.insert(keys.end(), part.begin(), part.end());
  return keys;
}

const std::string kEnter = keys::kEnter;

// The printer's lines with their texts in UTF-8; CR LF and the page's form
// feed stay.
std::string Utf8Lines(const std::string& printed) {
  std::string out;
  for (std::size_t at = 0; at < printed.size();) {
    const std::size_t end = printed.find("\r\n", at);
    const std::string line = printed.substr(at, end - at);
    out += (line == "\f" ? line : Utf8FromCp437(line)) + "\r\n";
    at = end + 2;
  }
  return out;
}

std::vector<Case> Cases() {
  return {
      {"pe-month-ytd", {"2"}, {"pe-month-ytd", "--month", "APR"}, "Month YTD P/E Report for APR"},
      {"pe-entries", {"3"}, {"pe-entries", "--month", "apr"}, "All P/E Entries Report for APR"},
      {"si-month-ytd", {"4"}, {"si-month-ytd", "--month", "APR"}, "Month YTD S/I Report for APR"},
      {"si-entries", {"5"}, {"si-entries", "--month", "APR"}, "All Detailed S/I Entries Report for APR"},
      // Columns 1, 2, none and 6; then Enter on the blank first field
      // leaves the form.
      {"quick-si",
       {"6", "1", kEnter, "2", kEnter, kEnter, "6", kEnter, kEnter},
       {"quick-si", "--month", "APR", "--accounts", "1,2,0,6"},
       "Quick S/I Report for Month of APR"},
      {"pl-summary", {"7"}, {"pl-summary"}, "Month/Qtr/YTD P/L Summary Report"},
      {"pl-month-ytd", {"8"}, {"pl-month-ytd", "--month", "APR"}, "Month YTD P/L Report for APR"},
      {"pe-selected by account",
       Join({{"0", "1"}, Typed("26"), {kEnter}, Typed("FEB"), {kEnter}, Typed("APR"), {kEnter, "R"}}),
       {"pe-selected", "--account", "26", "--from", "feb", "--to", "APR"},
       "Searching for Acct  26  - Ingredients"},
      {"pe-selected by name, the whole year",
       Join({{"0", "2"}, Typed("Valley Mills"), {kEnter}, Typed("JAN"), {kEnter}, Typed("DEC"), {kEnter, "R"}}),
       {"pe-selected", "--name", "Valley Mills"},
       "Searching for Name - Valley Mills"},
      // The detailed S/I search is the menu's last line; MAR to FEB runs
      // over the year's end.
      {"si-selected across the year's end",
       Join({std::vector<std::string>(10, keys::kDown),
             {kEnter, "1"},
             Typed("4"),
             {kEnter},
             Typed("MAR"),
             {kEnter},
             Typed("FEB"),
             {kEnter, "R"}}),
       {"si-selected", "--account", "4", "--from", "MAR", "--to", "FEB"},
       "From MAR To FEB"},
  };
}

TEST(PrintCommand, EveryReportEqualsWhatTheMenuPrints) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    TestProgram t;
    t.CopyDemoBooks();
    t.terminal.Keys({"1"});
    t.terminal.Type("APR");
    t.terminal.Keys({keys::kEnter, "6"});
    for (const std::string& key : c.menuKeys) t.terminal.Keys({key});
    t.terminal.Keys({"R", "R"});
    ASSERT_EQ(RunTallimon(t.program), 0);
    ASSERT_TRUE(t.terminal.Empty());
    const std::string printed = t.printer.Text();
    ASSERT_NE(printed.find("\f\r\n"), std::string::npos) << "the menu printed no page";
    EXPECT_NE(printed.find(c.heading), std::string::npos) << printed.substr(0, 400);

    // The command's own clock says another day: --date gives the menu's.
    FixedClock otherDay;
    otherDay.date = "01-01-1999";
    std::vector<std::string> args = {"-C", t.dir.Path().string(), "print"};
    args.insert(args.end(), c.printArgs.begin(), c.printArgs.end());
    args.insert(args.end(), {"--date", t.clock.date});
    std::ostringstream out, err;
    EXPECT_EQ(RunCommandLine(args, out, err, otherDay), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), Utf8Lines(printed));
    args.push_back("--cp437");
    std::ostringstream raw, rawErr;
    EXPECT_EQ(RunCommandLine(args, raw, rawErr, otherDay), 0) << rawErr.str();
    EXPECT_EQ(raw.str(), printed);
  }
}

TEST(PrintCommand, HeadingsCarryTheClocksDateWithoutDate) {
  TestProgram t;
  t.CopyDemoBooks();
  FixedClock clock;
  clock.date = "07-04-2026";
  std::ostringstream out, err;
  ASSERT_EQ(RunCommandLine({"-C", t.dir.Path().string(), "print", "pl-summary"}, out, err, clock), 0) << err.str();
  EXPECT_NE(out.str().find("\r\nDate : 07-04-2026 "), std::string::npos);
}

}  // namespace
}  // namespace tallimon::testing
