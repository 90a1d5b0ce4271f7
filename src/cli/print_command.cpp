// The printed reports on standard output: the report's name and options
// stand in for the menu choice and the form it would ask on the screen.
#include "cli/print_command.h"

#include <cctype>
#include <charconv>
#include <string>
#include <system_error>

#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/printer_line.h"
#include "books/month_end_totals.h"
#include "reports/entries_report.h"
#include "reports/month_ytd_reports.h"
#include "reports/pl_summary.h"
#include "reports/quick_si_report.h"
#include "reports/selected_entries.h"

namespace tallimon {

const ReportName kReportNames[9] = {
    {"pe-month-ytd", "P/E - Month/YTD Report"}, {"pe-entries", "P/E - All Entries"},
    {"si-month-ytd", "S/I - Month/YTD Report"}, {"si-entries", "S/I - All Detailed Entries"},
    {"quick-si", "S/I - All Quick Entries"},    {"pl-summary", "P/L - Monthly/Qtrly/Year Summary"},
    {"pl-month-ytd", "P/L - Month/YTD Report"}, {"pe-selected", "P/E - Selected Entries"},
    {"si-selected", "S/I - Selected Entries"},
};

namespace {

enum class Report {
  PEMonthYtd,
  PEEntries,
  SIMonthYtd,
  SIEntries,
  QuickSI,
  PLSummary,
  PLMonthYtd,
  PESelected,
  SISelected
};

// The printer of the command line: every line ends in CR LF, as the
// printer file holds it, and goes to the output stream, its texts in
// UTF-8 (a control byte as its glyph), or with --cp437 in the printer
// file's own bytes. The form feed that ends a page stays a form feed.
class StreamPrinter : public Printer {
 public:
  StreamPrinter(std::ostream& out, bool cp437) : out_(out), cp437_(cp437) {}
  void PrintLine(std::string_view text) override {
    const std::string line = cp437_ ? PrinterLineBytes(text) : text == "\f" ? std::string(text) : Utf8FromCp437(text);
    WriteOutput(out_, line + "\r\n");
  }
  // The command line flushes its output once, at the end, and checks it.
  void EndReport() override {}

 private:
  std::ostream& out_;
  bool cp437_;
};

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

int WholeNumber(const std::string& text, int lo, int hi, const std::string& option) {
  int value = -1;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!IsDigits(text) || result.ec != std::errc() || value < lo || value > hi)
    throw UsageError(option + " takes a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
                     text + "'");
  return value;
}

int CheckedMonth(const LedgerState& state, const std::string& typed, const std::string& option) {
  const int m = MonthTyped(state, typed);
  if (m == 0) throw UsageError(option + " takes a month of the year as JAN ... DEC, not '" + typed + "'");
  return m;
}

QuickSIColumns CheckedColumns(const std::string& text) {
  QuickSIColumns columns{};
  std::size_t start = 0;
  for (int c = 0;; ++c) {
    const std::size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (c == 4) throw UsageError("--accounts takes at most four account numbers");
    columns[static_cast<std::size_t>(c)] = WholeNumber(part, 0, kSIAccounts, "--accounts");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return columns;
}

void Refuse(bool given, const char* option, const std::string& report) {
  if (given) throw UsageError("print " + report + " takes no " + option);
}

}  // namespace

int PrintReport(const CommandOptions& options, std::ostream& out, Clock& clock) {
  if (options.words.size() < 2) throw UsageError("print needs a report name (tallimon --help lists them)");
  if (options.words.size() > 2) throw UsageError("print takes one report name, not '" + options.words[2] + "'");
  const std::string& name = options.words[1];
  int index = -1;
  for (int i = 0; i < 9; ++i)
    if (name == kReportNames[i].name) index = i;
  if (index < 0) throw UsageError("no report is named '" + name + "' (tallimon --help lists them)");
  const Report report = static_cast<Report>(index);
  const bool selected = report == Report::PESelected || report == Report::SISelected;
  const bool needsMonth = !selected && report != Report::PLSummary;
  Refuse(report != Report::QuickSI && options.accounts.has_value(), "--accounts", name);
  Refuse(!selected && options.account.has_value(), "--account", name);
  Refuse(!selected && options.name.has_value(), "--name", name);
  Refuse(!selected && options.from.has_value(), "--from", name);
  Refuse(!selected && options.to.has_value(), "--to", name);
  if (needsMonth && !options.month) throw UsageError("print " + name + " needs --month MON");
  if (report == Report::QuickSI && !options.accounts)
    throw UsageError("print quick-si needs --accounts A[,B,C,D]: up to four S/I account numbers, 0 for none");
  if (selected && options.account.has_value() == options.name.has_value())
    throw UsageError("print " + name + " needs either --account N or --name TEXT");
  GivenDate givenDate(options.date ? CheckedDate(*options.date) : std::string());
  Clock& dates = options.date ? static_cast<Clock&>(givenDate) : clock;
  QuickSIColumns columns{};
  if (options.accounts) columns = CheckedColumns(*options.accounts);
  SearchRequest request;
  if (selected) {
    request.tableKind = report == Report::PESelected ? 2 : 1;
    if (options.account) {
      request.searchKind = 1;
      request.account =
          WholeNumber(*options.account, 1, request.tableKind == 2 ? kPEAccounts : kSIAccounts, "--account");
    } else {
      request.searchKind = 2;
      const std::optional<std::string> bytes = Cp437FromUtf8(*options.name);
      if (!bytes) throw UsageError("--name holds a character the books cannot hold");
      if (bytes->size() > static_cast<std::size_t>(kPaidToWidth))
        throw UsageError("--name takes at most " + std::to_string(kPaidToWidth) + " characters");
      if (TrimBlanks(*bytes).empty()) throw UsageError("--name needs a name");
      request.name = PadTo(*bytes, kPaidToWidth);
    }
  }

  CommandBooks books(options.books);
  LedgerState& state = books.State();
  if (selected) {
    request.startIndex = options.from ? CheckedMonth(state, *options.from, "--from") : 1;
    request.endIndex = options.to ? CheckedMonth(state, *options.to, "--to") : 12;
    request.startMonth = state.MonthNames(request.startIndex);
    request.endMonth = state.MonthNames(request.endIndex);
  }
  if (options.month) LoadWorkingMonth(state, books.Dir(), CheckedMonth(state, *options.month, "--month"));
  MonthEndTotals(state);

  StreamPrinter printer(out, options.cp437);
  const ReportRun run{state, dates, printer};
  switch (report) {
    case Report::PEMonthYtd:
      WritePEMonthYtdReport(run);
      break;
    case Report::PEEntries:
      WriteAllEntries(run, state.PEEntries, "P/E");
      break;
    case Report::SIMonthYtd:
      WriteSIMonthYtdReport(run);
      break;
    case Report::SIEntries:
      WriteAllEntries(run, state.DetailedSIEntries, "Detailed S/I");
      break;
    case Report::QuickSI:
      WriteQuickSIReport(run, columns);
      break;
    case Report::PLSummary:
      WritePLSummary(run);
      break;
    case Report::PLMonthYtd:
      WritePLMonthYtdReport(run);
      break;
    case Report::PESelected:
      WriteSelectedEntries(run, books.Dir(), request, "P/E");
      break;
    case Report::SISelected:
      WriteSelectedEntries(run, books.Dir(), request, "Detailed S/I");
      break;
  }
  printer.EndReport();
  return exit_status::kOk;
}

}  // namespace tallimon
