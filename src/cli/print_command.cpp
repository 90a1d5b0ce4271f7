// The printed reports on standard output: the report's name and options
// stand in for the menu choice and the form it would ask on the screen.
#include "cli/print_command.h"

#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/printer_line.h"
#include "books/month_end_totals.h"
#include "cli/command_table.h"
#include "reports/printed_reports.h"

namespace tallimon {

namespace {

// The printer of the command line: every line ends in CR LF, as the
// printer file holds it, and goes to the output stream, its texts in
// UTF-8 (a control byte as its glyph), or with --cp437 in the printer
// file's own bytes. The form feed that ends a page stays a form feed.
class StreamPrinter : public Printer {
 public:
  // Keeps a reference to the stream, which must outlive the printer.
  StreamPrinter(std::ostream& out, bool cp437) : out_(out), cp437_(cp437) {}
  void PrintLine(std::string_view text) override {
    // A line that is just a form feed skips the UTF-8 conversion, which would otherwise turn this
    // control byte into a glyph.
    const std::string line = cp437_ ? PrinterLineBytes(text) : text == "\f" ? std::string(text) : Utf8FromCp437(text);
    WriteOutput(out_, line + "\r\n");
  }
  // The command line flushes its output once, at the end, and checks it.
  void EndReport() override {}

 private:
  std::ostream& out_;
  bool cp437_;
};

// An empty text is no number, so an empty part of a list is refused as well.
bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Both limits are inclusive. The option's name is only used for the message.
int WholeNumber(const std::string& text, int lo, int hi, const std::string& option) {
  int value = -1;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars alone would accept "-5" and read "12x" as 12, so the text must be digits
  // throughout. A number too large for int is caught by the error code.
  if (!IsDigits(text) || result.ec != std::errc() || value < lo || value > hi)
    throw UsageError(option + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                     text + "'");
  return value;
}

int CheckedMonth(const LedgerState& state, const std::string& typed, const std::string& option) {
  // MonthTyped answers 0 for a text that is no month of these books, so 0 must not travel on as a
  // month index.
  const int m = MonthTyped(state, typed);
  if (m == 0) throw UsageError(option + " takes a month of the year as JAN ... DEC, not '" + typed + "'");
  return m;
}

// Reads the list from left to right; columns not named keep 0, which stands for none. "3,0,7"
// gives 3, 0, 7, 0. An empty part, as in "3,,7" or after a final comma, is refused by WholeNumber.
QuickSIColumns CheckedColumns(const std::string& text) {
  QuickSIColumns columns{};
  std::size_t start = 0;
  for (int c = 0;; ++c) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Tested before the store, so a fifth part never writes past the fourth column.
    if (c == 4) throw UsageError("--accounts takes at most four account numbers");
    columns[static_cast<std::size_t>(c)] = WholeNumber(part, 0, kSIAccounts, "--accounts");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return columns;
}

// Lets PrintReport state each option rule in one line: the first argument is true when the option
// was given to a report that has no use for it.
void Refuse(bool given, const char* option, const std::string& report) {
  if (given) throw UsageError("print " + report + " takes no " + option);
}

// The report the command names, or a usage error naming the nearest one.
const PrintedReport& NamedReport(const CommandOptions& options) {
  if (options.words.size() < 2) throw UsageError("print needs a report name (tallimon --help lists them)");
  if (options.words.size() > 2) throw UsageError("print takes one report name, not '" + options.words[2] + "'");
  const std::string& name = options.words[1];
  if (const PrintedReport* report = FindPrintedReport(name)) return *report;
  std::vector<std::string_view> names;
  for (const PrintedReport& report : PrintedReports()) names.push_back(report.name);
  const std::string nearest = NearestName(name, names);
  throw UsageError("no report is named '" + name + "' (" +
                   (nearest.empty() ? "tallimon --help lists them" : "did you mean '" + nearest + "'?") + ")");
}

// The search of --account or --name, before the books are read: the
// months are checked against the books' own names once they are.
SearchRequest CheckedSearch(const CommandOptions& options, const PrintedReport& report) {
  SearchRequest request;
  request.entries = report.entries;
  if (options.account.has_value() == options.name.has_value())
    throw UsageError("print " + std::string(report.name) + " needs either --account N or --name TEXT");
  if (options.account) {
    request.by = SearchBy::kAccount;
    request.account =
        WholeNumber(*options.account, 1, report.entries == EntryKind::PE ? kPEAccounts : kSIAccounts, "--account");
    return request;
  }
  request.by = SearchBy::kName;
  const std::optional<std::string> bytes = Cp437FromUtf8(*options.name);
  if (!bytes) throw UsageError("--name holds a character the books cannot hold");
  if (bytes->size() > static_cast<std::size_t>(kPaidToWidth))
    throw UsageError("--name takes at most " + std::to_string(kPaidToWidth) + " characters");
  if (TrimBlanks(*bytes).empty()) throw UsageError("--name needs a name");
  request.name = PadTo(*bytes, kPaidToWidth);
  return request;
}

// What the report is given from its options, each refused where it takes
// none, before anything is read.
ReportGiven CheckedOptions(const CommandOptions& options, const PrintedReport& report) {
  const std::string name(report.name);
  const bool search = report.options == ReportOptions::kSearch;
  Refuse(report.options != ReportOptions::kColumns && options.accounts.has_value(), "--accounts", name);
  Refuse(!search && options.account.has_value(), "--account", name);
  Refuse(!search && options.name.has_value(), "--name", name);
  Refuse(!search && options.from.has_value(), "--from", name);
  Refuse(!search && options.to.has_value(), "--to", name);
  if (report.needsMonth && !options.month) throw UsageError("print " + name + " needs --month MON");
  ReportGiven given;
  if (report.options == ReportOptions::kColumns) {
    if (!options.accounts)
      throw UsageError("print " + name + " needs --accounts A[,B,C,D]: up to four S/I account numbers, 0 for none");
    given.columns = CheckedColumns(*options.accounts);
  }
  if (search) given.search = CheckedSearch(options, report);
  return given;
}

}  // namespace

int PrintReport(const CommandOptions& options, std::ostream& out, Clock& clock) {
  const PrintedReport& report = NamedReport(options);
  ReportGiven given = CheckedOptions(options, report);
  GivenDate givenDate(options.date ? CheckedDate(*options.date) : std::string());
  Clock& dates = options.date ? static_cast<Clock&>(givenDate) : clock;

  CommandBooks books(options.books);
  LedgerState& state = books.State();
  given.dir = books.Dir();
  if (report.options == ReportOptions::kSearch) {
    SearchRequest& request = given.search;
    request.startIndex = options.from ? CheckedMonth(state, *options.from, "--from") : 1;
    request.endIndex = options.to ? CheckedMonth(state, *options.to, "--to") : 12;
    request.startMonth = state.MonthNames(request.startIndex);
    request.endMonth = state.MonthNames(request.endIndex);
  }
  if (options.month) LoadWorkingMonth(state, books.Dir(), CheckedMonth(state, *options.month, "--month"));
  MonthEndTotals(state);

  StreamPrinter printer(out, options.cp437);
  report.write(ReportRun{state, dates, printer}, given);
  printer.EndReport();
  return exit_status::kOk;
}

}  // namespace tallimon
