// The command line's conventions: --help and --version on standard output,
// a wrong option or argument as one line and the hint to --help on
// standard error with status 2, and the statuses of books that are
// missing, damaged or open in another program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "cli/command_line.h"
#include "cli/command_run.h"
#include "datafiles/books_store.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

// The words are looked for anywhere in the text, so the help's layout can change without touching
// this test.
TEST(CommandLine, HelpListsCommandsReportsAndTheShippedBooks) {
  const Outcome o = Tallimon({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(o.out.starts_with("Usage: tallimon"));
  for (const char* word : {"check [--repair]", "export journal", "export csv", "print REPORT", "pe-month-ytd",
                           "pe-entries", "si-month-ytd", "si-entries", "quick-si", "pl-summary", "pl-month-ytd",
                           "pe-selected", "si-selected", "--books DIR", "Exit status"})
    EXPECT_NE(o.out.find(word), std::string::npos) << word;
  // The starter books' folder is named, and it holds them.
  const std::size_t at = o.out.find("Starter books");
  // The positions below are counted from this one, so the test stops here if the heading is
  // missing.
  ASSERT_NE(at, std::string::npos);
  // The folder is read from the line after the heading: the search begins at the heading's line
  // end, skips the two spaces of indent and takes the rest of the line, so a path with spaces in
  // it stays whole.
  const std::size_t start = o.out.find("  ", o.out.find('\n', at)) + 2;
  const std::string folder = o.out.substr(start, o.out.find('\n', start) - start);
  // This looks at the real file system, so the folder the program names has to exist where the
  // tests run.
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "ACCTNAME.TMD")) << folder;
}

TEST(CommandLine, VersionIsTheTitleRowsVersionInTheGnuForm) {
  EXPECT_EQ(Tallimon({"--version"}).out, "tallimon 3.0\n");
  EXPECT_EQ(Tallimon({"-V"}).status, 0);
}

TEST(CommandLine, WrongUsageIsOneLineAndTheHintWithStatusTwo) {
  TestProgram t;
  t.CopyDemoBooks();
  // Only the last two cases use these books. The others name no folder, so their answers must come
  // from the command line alone.
  const std::string books = t.dir.Path().string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Several cases sit just outside a limit: a fifth account, account 16 of 15 or 61 of 60, a name
  // of 31 characters. The range of --account depends on the report, and --accounts also admits 0.
  // An empty item, as in "1,,2", is refused as '' and not skipped, and a name of blanks counts as
  // none.
  const Case cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x", "check"}, "unknown option -x"},
      {{"check", "-C"}, "option -C needs a value"},
      {{"print", "pe-entries", "--month"}, "option --month needs a value"},
      {{"check", "--repair=yes"}, "option --repair takes no value"},
      {{"frobnicate"}, "no command is named 'frobnicate'"},
      {{"--month", "APR"}, "--month belongs to a command"},
      {{"check", "--month", "APR"}, "check takes no --month"},
      {{"check", "now"}, "check takes no argument 'now'"},
      {{"export"}, "export needs 'journal', 'csv' or 'html'"},
      {{"export", "pdf"}, "export needs 'journal', 'csv' or 'html'"},
      {{"export", "csv", "--repair"}, "export takes no --repair"},
      {{"print"}, "print needs a report name (tallimon --help lists them)"},
      {{"print", "everything"}, "no report is named 'everything' (tallimon --help lists them)"},
      {{"print", "pe-entries"}, "print pe-entries needs --month MON"},
      {{"print", "pe-entries", "--month", "APR", "--accounts", "1"}, "print pe-entries takes no --accounts"},
      {{"print", "pl-summary", "--name", "X"}, "print pl-summary takes no --name"},
      {{"print", "quick-si", "--month", "APR"},
       "print quick-si needs --accounts A[,B,C,D]: up to four S/I account numbers, 0 for none"},
      {{"print", "quick-si", "--month", "APR", "--accounts", "1,2,3,4,5"},
       "--accounts takes at most four account numbers"},
      {{"print", "quick-si", "--month", "APR", "--accounts", "16"}, "--accounts takes a number from 0 to 15, not '16'"},
      {{"print", "quick-si", "--month", "APR", "--accounts", "1,,2"}, "--accounts takes a number from 0 to 15, not ''"},
      {{"print", "pe-selected"}, "print pe-selected needs either --account N or --name TEXT"},
      {{"print", "pe-selected", "--account", "1", "--name", "X"},
       "print pe-selected needs either --account N or --name TEXT"},
      {{"print", "pe-selected", "--account", "61"}, "--account takes a number from 1 to 60, not '61'"},
      {{"print", "si-selected", "--account", "16"}, "--account takes a number from 1 to 15, not '16'"},
      {{"print", "pe-selected", "--name", "   "}, "--name needs a name"},
      {{"print", "pe-selected", "--name", std::string(31, 'A')}, "--name takes at most 30 characters"},
      {{"print", "pl-summary", "--date", "2026-12-22"}, "--date takes a date as MM-DD-YYYY, not '2026-12-22'"},
      {{"print", "pl-summary", "--date", "13-01-2026"}, "--date takes a date as MM-DD-YYYY, not '13-01-2026'"},
      // Checked against the books' own month names.
      {{"-C", books, "print", "pe-entries", "--month", "APRIL"},
       "--month takes a month of the year as JAN ... DEC, not 'APRIL'"},
      {{"-C", books, "print", "pe-selected", "--account", "3", "--from", "13"},
       "--from takes a month of the year as JAN ... DEC, not '13'"},
  };
  for (const Case& c : cases) {
    const Outcome o = Tallimon(c.args);
    EXPECT_EQ(o.status, 2) << c.message;
    EXPECT_EQ(o.out, "") << c.message;
    // The hint names the help of the command given, if any.
    std::string help = "--help";
    // The command's name is looked for among all the arguments, so no case may use one of these
    // words as an option's value. A case for a command not in this list needs its name added here,
    // or the general hint is expected.
    for (const char* command : {"check", "export", "print", "import"})
      if (std::find(c.args.begin(), c.args.end(), command) != c.args.end()) help = std::string(command) + " --help";
    EXPECT_EQ(o.err, "tallimon: " + c.message + "\nTry 'tallimon " + help + "' for more information.\n");
  }
}

// Every command that reads the books, with what it needs to run.
const std::vector<std::vector<std::string>> kReadingCommands = {
    {"check"},         {"check", "--repair"},   {"export", "journal"},
    {"export", "csv"}, {"print", "pl-summary"}, {"print", "pe-entries", "--month", "JAN"},
};

// The folder goes in front of the command. The arguments are taken by value, so the shared list of
// commands stays as it is.
Outcome RunOn(const std::filesystem::path& books, std::vector<std::string> args) {
  args.insert(args.begin(), {"--books", books.string()});
  return Tallimon(args);
}

// While another program has the books open as their writer, every command
// that only reads gives what it gives without it; one that writes is
// refused with status 3, naming that program, and changes nothing.
TEST(CommandLine, ReadersRunBesideAWriterAndASecondWriterGetsStatusThree) {
  TestProgram t;
  t.CopyDemoBooks();
  const std::string before = ReadBytes(t.dir.Path() / "SUMMARY.TMD");
  std::vector<Outcome> alone;
  // These runs are the yardstick and must come before the lock is taken. The list includes check
  // --repair, which leaves the demo books unchanged because their totals agree.
  for (const auto& args : kReadingCommands) alone.push_back(RunOn(t.dir.Path(), args));
  // The lock is held to the end of the test by the test's own process. It therefore has to keep
  // out a second writer within one process too, and the program named in the refusal is this one,
  // by getpid().
  BooksLock other(t.dir.Path());
  for (std::size_t i = 0; i < kReadingCommands.size(); ++i) {
    const auto& args = kReadingCommands[i];
    const Outcome o = RunOn(t.dir.Path(), args);
    // Being the one writer in the list, --repair is refused even though it would find nothing to
    // repair.
    if (args.size() > 1 && args[1] == "--repair") {
      EXPECT_EQ(o.status, 3);
      EXPECT_EQ(o.out, "");
      EXPECT_NE(o.err.find("are open in another program (process " + std::to_string(::getpid()) + "), "),
                std::string::npos)
          << o.err;
      continue;
    }
    // Both lists follow the order of kReadingCommands, so the same index gives the same command
    // without and with the writer.
    EXPECT_EQ(o.status, alone[i].status) << args[0] << " " << args[1];
    EXPECT_EQ(o.out, alone[i].out) << args[0] << " " << args[1];
    EXPECT_EQ(o.err, alone[i].err) << args[0] << " " << args[1];
    // Two empty outputs would also be equal, so the command must be seen to have written
    // something.
    EXPECT_FALSE(o.out.empty()) << args[0] << " " << args[1];
  }
  EXPECT_EQ(ReadBytes(t.dir.Path() / "SUMMARY.TMD"), before);
}

// A folder that holds no books: every command fails on it, and leaves it
// as empty as it was.
TEST(CommandLine, AFolderWithoutBooksIsLeftEmpty) {
  // One folder serves all the runs, and it is looked at after each, so a leftover such as a lock
  // file is charged to the command that made it.
  TempDir dir;
  for (const auto& args : kReadingCommands) {
    const Outcome o = RunOn(dir.Path(), args);
    EXPECT_EQ(o.status, 2) << args[0] << ": " << o.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << args[0];
  }
}

TEST(CommandLine, MissingOrDamagedBooksAreNamedWithStatusTwo) {
  struct Case {
    const char* name;
    // Does the damage to a fresh copy of the books, given the folder the command will be run on.
    std::function<void(const std::filesystem::path&)> spoil;
    std::vector<std::string> mentions;
    bool monthFile = false;  // print pl-summary reads no month file
  };
  // Each case pairs one kind of damage with the words the message must contain. The first one
  // spoils nothing, as its damage is the path itself, changed in the loop below.
  const Case cases[] = {
      {"no such folder", [](const std::filesystem::path&) {}, {"no books folder"}},
      {"a month file missing",
       [](const std::filesystem::path& d) { std::filesystem::remove(d / "JAN.TMD"); },
       {"JAN.TMD", "No such file"},
       true},
      {"the summary missing",
       [](const std::filesystem::path& d) { std::filesystem::remove(d / "SUMMARY.TMD"); },
       {"SUMMARY.TMD"}},
      {"a damaged month file",
       [](const std::filesystem::path& d) {
         // One digit of the first "1850" becomes a letter. The length and the line ends stay the
         // same, so the reader has to object to the number itself and name its line. The demo file
         // must contain that amount, or replace throws.
         std::string bytes = ReadBytes(d / "JAN.TMD");
         bytes.replace(bytes.find("1850"), 4, "18x0");
         WriteBytes(d / "JAN.TMD", bytes);
       },
       {"JAN.TMD", "line 2"},
       true},
  };
  for (const Case& c : cases) {
    for (const auto& args : kReadingCommands) {
      // This report would succeed on such books, so the status 2 expected below would not come.
      if (c.monthFile && args.size() > 1 && args[1] == "pl-summary") continue;
      // A new copy for every pair of damage and command keeps one case's damage out of the next.
      TestProgram t;
      t.CopyDemoBooks();
      std::filesystem::path books = t.dir.Path();
      // The case is recognised by its name, so the text here and in the table must stay the same.
      if (std::string(c.name) == "no such folder") books /= "nowhere";
      c.spoil(books);
      const Outcome o = RunOn(books, args);
      EXPECT_EQ(o.status, 2) << c.name << ": " << args[0];
      EXPECT_TRUE(o.err.starts_with("tallimon: ")) << o.err;
      // Exactly one line is expected: the command line was right, so the hint to --help that
      // follows a usage error must not appear.
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      for (const std::string& word : c.mentions) EXPECT_NE(o.err.find(word), std::string::npos) << o.err;
    }
  }
}

}  // namespace
}  // namespace tallimon::testing
