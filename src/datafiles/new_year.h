// The files of a new year, and the copy of the year it replaces.
//
// A new year is thirteen files: the summary with every total 0 and twelve
// month files with no entries, put in place as one commit, so that a crash
// at any instant leaves either the old year whole or the new year whole.
// Before that, the fourteen files of the old year (titles, summary, months)
// are copied byte for byte into a subfolder of the books folder named after
// the old year; the program run in that subfolder opens the old year as it
// was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "books/ledger_state.h"

namespace tallimon {

// The fourteen files of a year's books: ACCTNAME.TMD, SUMMARY.TMD and the
// twelve month files in calendar order.
std::vector<std::string> YearBookNames();

// The books of a new year as the state holds them after the set-up: the
// company name and year given, StartMonth 1, every total 0 and the month
// part empty; titles, month names and the working month as in old.
LedgerState FreshYear(const LedgerState& old, const std::string& company, const std::string& year);

// Writes the year's thirteen files from a fresh state (FreshYear): its
// summary and, for each of its MonthNames, an empty month file, as one
// commit. Throws FileError; on failure the old files all stand.
// The books' history begins anew with it, told as what did it (the kept
// copy holds last year's history).
void WriteNewYearFiles(const LedgerState& fresh, const std::filesystem::path& dir,
                       std::string_view what = "Create Monthly Files for a New Year");

// The name of the folder a year's books are kept in: the year text trimmed
// of blanks, each character other than an ASCII letter, a digit, '-' or '_'
// made '_', at most 16 characters; "year" when nothing is left.
std::string KeptFolderName(std::string_view year);

// Copies the fourteen files of the books in dir, byte for byte, into a new
// subfolder of dir named KeptFolderName(year), or that name followed by
// "-2", "-3", ... when it is taken, and returns the name used. The copy is
// made in a staging folder, each file flushed to disk, and renamed into
// place once whole, so the kept folder is never half a year. The folder
// has the books folder's mode and each file its original's mode (and
// owner, where the process may). A folder of one of those names that holds
// the fourteen files byte for byte as they stand (a set-up killed after
// keeping them) is the copy: its name is returned and nothing is made.
// Throws FileError (53 when one of the fourteen files is missing); then no
// kept folder has been added.
std::string KeepYearBooks(const std::filesystem::path& dir, std::string_view year);

}  // namespace tallimon
