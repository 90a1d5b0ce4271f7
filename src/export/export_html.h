// tallimon export html: the year at a glance as one self-contained page
// (inline SVG and CSS, no script, nothing fetched), for the owner and the
// accountant. The figures are gathered first, with the month-end totals
// the reports use, and the page is then written from them alone.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command/books_access.h"
#include "command/command_options.h"
#include "books/devices.h"

namespace tallimon {

// One account over the year. Months are indexed 1..12 in the fiscal year.
struct AccountYear {
  int number = 0;
  std::string title;    // UTF-8, trimmed; empty when the books leave it blank
  bool titled = false;  // the month/YTD reports list (and add up) only these
  std::array<double, 13> months{};
  double lastPrior = 0;  // the year's last month's Prior (months 1..11)
  double year = 0;       // lastPrior + months[12], as the month/YTD
                         // report's YTD column gives it
  double detailed = 0;  // S/I only: the parts from detailed entries and
  double quick = 0;     // from quick amounts, month by month as the split of
                        // the working month's totals makes them
};

// A subtotal line of the month/YTD reports, month by month and for the year.
struct AccountSums {
  std::array<double, 13> months{};
  double lastPrior = 0;  // the running Prior sum of the year's last month
  double year = 0;
};

struct YearFigures {
  std::string company;    // UTF-8, trimmed
  std::string year;       // CurrentYear, trimmed
  std::array<std::string, 13> monthNames;
  std::string madeOn;     // the clock's date as yyyy-mm-dd
  int lastMonthWithEntries = 0;  // 0: none yet; the months after it are not entered yet
  std::string lastMonthText;     // "APR 2026" (the calendar year when known)
  int disagreeing = 0;  // month totals of the summary that differ from the month files
  // Rows 1 income (S/I 1-15), 2 expenses (P/E 1-48), 3 profit/loss, as the
  // P/L summary prints them: by month, the year to date at each month's
  // end, by quarter and for the full year.
  std::array<std::array<double, 13>, 4> month{};
  std::array<std::array<double, 13>, 4> toDate{};
  std::array<std::array<double, 5>, 4> quarter{};
  std::array<double, 4> fullYear{};
  // What was left after every payment: income less P/E 1-60.
  std::array<double, 13> cash{};
  std::array<double, 13> cashToDate{};
  std::array<double, 5> cashQuarter{};
  double cashYear = 0;
  std::vector<AccountYear> pe;  // accounts 1..60, in order
  std::vector<AccountYear> si;  // accounts 1..15, in order
  // Every account of each range added up, titled or not, so that the page
  // has one expense total: the P/L summary's.
  AccountSums pePL;        // 1-48
  AccountSums pePayments;  // 49-60
  AccountSums peAll;       // 1-60
  AccountSums siAll;       // 1-15
  double paymentsYear = 0;  // every account 49-60 over the year
  // Last year's books, from the folder the new-year set-up kept them in,
  // when that folder is there and holds the year before this one.
  std::shared_ptr<const YearFigures> last;
  std::string lastFolder;  // that folder's name
  std::string lastNote;    // UTF-8: why a kept folder found is not beside this year
};

// Reads every month file (their S/I totals split as the working month's
// are, each against the summary as tallimon check compares them) and runs
// the month-end totals on the books' state; then the same for last year's
// kept books, when they are there.
YearFigures GatherYearFigures(CommandBooks& books, Clock& clock);

// The page for the figures, UTF-8.
std::string YearPage(const YearFigures& figures);

void ExportHtml(CommandBooks& books, Clock& clock, std::ostream& out);

// tallimon export html [--date MM-DD-YYYY]: the page on standard output,
// dated with --date or today. Returns the exit status; throws UsageError
// for a wrong date and what CommandBooks throws.
int ExportHtmlCommand(const CommandOptions& options, std::ostream& out, Clock& clock);

// Pieces of the page, shared by its parts.
namespace html {
// The books' code-page-437 bytes, trimmed of blanks, as UTF-8.
std::string Utf8Text(std::string_view bytes);
// The books' code-page-437 bytes, trimmed of blanks, as UTF-8 with & < > "
// and ' escaped.
std::string BooksText(std::string_view bytes);
// UTF-8 text with & < > " and ' escaped.
std::string Escaped(std::string_view utf8);
// An amount to the cent with grouping commas, as the printed reports show
// it: "-1,234.56", "0.00".
std::string Amount(double value);
// A share in per cent to one place: "12.3%", "<0.1%" for a share too small
// to show, "-0.4%"; "" when the whole is not above zero.
std::string Share(double part, double whole);
// mm-dd-yyyy as yyyy-mm-dd; any other text as it is.
std::string IsoDate(const std::string& mmddyyyy);
// The folder a year's books are kept in by the new-year set-up, as a
// subfolder of the books: the last copy made of the year before the given
// one. "" when the year is no calendar year or no such folder is there.
std::string KeptYearFolder(const std::filesystem::path& books, const std::string& year);
}  // namespace html

}  // namespace tallimon
