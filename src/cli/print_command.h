// tallimon print REPORT: a report of the printed reports table
// (reports/printed_reports.h) on standard output, line for line as the
// menu appends it to PRINTER.TXT: in UTF-8, or with --cp437 byte for byte.
#pragma once

#include <ostream>
#include <string_view>

#include "command/command_options.h"
#include "books/devices.h"

namespace tallimon {

// Prints the report named by options.words[1] for the books in
// options.books: the month-end totals formed first, as the menu's
// "Creating Reports..." forms them, and --month taken as the working month
// (its file read and its S/I totals split, as selecting it does). The
// headings carry the clock's date, or --date's. Throws UsageError for a
// wrong report or option, otherwise as CommandBooks does.
int PrintReport(const CommandOptions& options, std::ostream& out, Clock& clock);

}  // namespace tallimon
