// The books' history tests' fixture: the demo books in a folder of their
// own, the command line run on them, and a month changed and saved as a
// screen saves it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "command/books_access.h"
#include "books/entry_tables.h"
#include "datafiles/books_store.h"
#include "datafiles/new_year.h"
#include "history/history_file.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {

using Books = std::map<std::string, std::string>;

class History : public ::testing::Test {
 public:
  void SetUp() override { t.CopyDemoBooks(); }
  const std::filesystem::path& Dir() const { return t.dir.Path(); }
  Books BookBytes() const {
    Books books;
    for (const std::string& name : YearBookNames()) books[name] = ReadBytes(Dir() / name);
    return books;
  }
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"-C", Dir().string()});
    FixedClock clock;
    out.str("");
    err.str("");
    return RunCommandLine(args, out, err, clock);
  }
  tallimon::History Read() const { return ReadHistory(ReadBytes(Dir() / kHistoryFileName)); }
  // A month (1 to 12, APR by default) as the working month, changed by
  // change, saved as a screen saves.
  void ChangeApril(const std::function<void(LedgerState&)>& change, const std::string& what) { ChangeMonth(4, change, what); }
  void ChangeMonth(int month, const std::function<void(LedgerState&)>& change, const std::string& what) {
    CommandBooks books(Dir(), BooksAccess::kWrite);
    LedgerState& state = books.State();
    LoadWorkingMonth(state, Dir(), month);
    change(state);
    SaveMonthAndSummary(state, Dir(), state.MonthNames(month), what);
  }

  TestProgram t;
  std::ostringstream out, err;
};

inline EntryRecord Entry(int day, const std::string& paidTo, int account, double amount) {
  EntryRecord e;
  e.Day = day;
  e.PaidTo = PadTo(paidTo, 30);
  e.Comment = PadTo("", 30);
  e.Check = PadTo("", 6);
  e.Account = account;
  e.Amount = amount;
  return e;
}

}  // namespace tallimon::testing
