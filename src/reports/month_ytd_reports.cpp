// The P/E, S/I and P/L month/YTD reports. Pages fill to 50 counted lines;
// the subtotal and total blocks at an account range's end are printed
// whole, so a page may run a few lines past the count.
#include "reports/month_ytd_reports.h"

#include <string>

#include "console/amounts.h"
#include "reports/report_lines.h"
#include "shell/program.h"

namespace tallimon {
namespace {

// Builds three reports from the same parts: a heading, one line per titled account, and sum lines
// taken from the Sums collected along the way. PrintAccountLine both prints and adds, and its
// result tells the caller whether to count a line. The P/E and P/L writers keep that count and
// test it after each account, while the S/I writer prints a single page and keeps none. The menu
// versions hand the same writers to PrintFromMenu.
constexpr int kPageFull = 50;
constexpr int kHeadingLines = 7;
const std::string kRule(66, '-');
const std::string kDoubleRule(66, '=');
const std::string kBlankTitle(kTitleWidth, ' ');

// Running Prior and Current sums of one account range.
struct Sums {
  double prior = 0;
  double current = 0;
  void Add(double priorAmount, double currentAmount) {
    prior = SnapToZero(priorAmount + prior);
    current = SnapToZero(currentAmount + current);
  }
};

// Prints the account's line unless its title is blank; only a printed
// account counts towards the sums and the page.
template <typename Titles, typename Totals>
bool PrintAccountLine(const ReportRun& run, int account, const Titles& titles, const Totals& totals, Sums& sums) {
  const std::string& title = titles(account);
  // Only a title of exactly kTitleWidth spaces counts as blank; an empty string or a shorter run
  // of spaces would not compare equal and its account would be printed.
  if (title == kBlankTitle) return false;
  // Prior and current sit in adjacent columns: with MonthColumn 6, current comes from column 6 and
  // prior from column 5.
  const int column = run.state.MonthColumn;
  const double current = totals(account, column);
  const double prior = totals(account, column - 1);
  run.Line(FormatWithMask("###.      \\            \\  ########,.##  ########,.##  ########,.##",
                          {static_cast<double>(account), title, current, prior, prior + current}));
  sums.Add(prior, current);
  return true;
}

// A subtotal or total line: the mask holds its label.
void PrintSumLine(const ReportRun& run, std::string_view mask, double current, double prior, double both) {
  run.Line(FormatWithMask(mask, {current, prior, both}));
}

}  // namespace

void PageHeading(const ReportRun& run, std::string_view title, int page) {
  PrintCompanyHeading(run);
  run.Line(HeadingDateLine(run, std::string(title) + run.state.WorkingMonth, "Page " + PlainNumber(page)));
  run.Line("");
  run.Line("Acct #    Account              Current         Prior           YTD");
  run.Line(kRule);
}

void WritePEMonthYtdReport(const ReportRun& run) {
  const LedgerState& state = run.state;
  const char* const title = "Month YTD P/E Report for ";
  int page = 1;
  Sums low;   // accounts 1-48
  Sums high;  // accounts 49-60
  PageHeading(run, title, page);
  int lines = kHeadingLines;
  for (int account = 1; account <= kPEAccounts; ++account) {
    if (PrintAccountLine(run, account, state.PETitles, state.PETotals, account <= 48 ? low : high)) ++lines;
    // This test does not depend on whether the account was printed, so the subtotal appears even
    // when account 48 has a blank title. It comes before the page check, which keeps the subtotal
    // on the same page as the line above it.
    if (account == 48) {
      run.Line(kRule);
      PrintSumLine(run, "          Subtotal  1-48  ########,.##  ########,.##  ########,.##", low.current, low.prior,
                   SnapToZero(low.prior + low.current));
      run.Line("");
      lines += 3;
    }
    if (account == kPEAccounts) {
      run.Line(kRule);
      PrintSumLine(run, "          Subtotal 49-60  ########,.##  ########,.##  ########,.##", high.current, high.prior,
                   SnapToZero(high.prior + high.current));
      run.Line("");
      run.Line(kDoubleRule);
      PrintSumLine(run, "          Total  1-60     ########,.##  ########,.##  ########,.##",
                   SnapToZero(low.current + high.current), SnapToZero(low.prior + high.prior),
                   SnapToZero(low.prior + low.current + high.prior + high.current));
    }
    // With every title filled, 7 heading lines and 43 accounts make 50, so page 1 ends after
    // account 43.
    if (lines >= kPageFull) {
      run.Line("\f");
      ++page;
      if (account < kPEAccounts) {
        PageHeading(run, title, page);
        lines = kHeadingLines;
      }
    }
  }
  run.Line("\f");
}

void WriteSIMonthYtdReport(const ReportRun& run) {
  const LedgerState& state = run.state;
  Sums sums;
  PageHeading(run, "Month YTD S/I Report for ", 1);
  // At most 7 heading lines and 15 accounts come before the total, so the result of
  // PrintAccountLine is not needed for a page count.
  for (int account = 1; account <= kSIAccounts; ++account)
    PrintAccountLine(run, account, state.SITitles, state.SITotals, sums);
  run.Line(kDoubleRule);
  PrintSumLine(run, "          Total  1-15     ########,.##  ########,.##  ########,.##", sums.current, sums.prior,
               SnapToZero(sums.prior + sums.current));
  run.Line("");
  run.Line("\f");
}

void WritePLMonthYtdReport(const ReportRun& run) {
  const LedgerState& state = run.state;
  const char* const title = "Month YTD P/L Report for ";
  int page = 1;
  Sums income;
  Sums expenses;
  PageHeading(run, title, page);
  int lines = kHeadingLines;
  for (int account = 1; account <= kSIAccounts; ++account)
    if (PrintAccountLine(run, account, state.SITitles, state.SITotals, income)) ++lines;
  run.Line(kRule);
  PrintSumLine(run, "          Subtotal  S/I   ########,.##  ########,.##  ########,.##", income.current, income.prior,
               SnapToZero(income.prior + income.current));
  run.Line("");
  // Counts the rule, the subtotal and the blank line. With all 15 S/I titles filled the count is
  // now 7 + 15 + 3 = 25, which leaves room for 25 P/E accounts on page 1.
  lines += 3;
  // The expenses stop at kPLAccounts, not kPEAccounts, so this subtotal need not match the total
  // of the P/E report.
  for (int account = 1; account <= kPLAccounts; ++account) {
    if (PrintAccountLine(run, account, state.PETitles, state.PETotals, expenses)) ++lines;
    if (account == kPLAccounts) {
      run.Line(kRule);
      PrintSumLine(run, "          Subtotal  P/E   ########,.##  ########,.##  ########,.##", expenses.current,
                   expenses.prior, SnapToZero(expenses.prior + expenses.current));
      run.Line("");
      lines += 3;
      run.Line("");
      run.Line(kDoubleRule);
      // Expenses are subtracted from income in each column. Income of 500 current and 1200 prior
      // against expenses of 300 and 1000 gives 200, 200 and a YTD of 500 - 1000 - 300 + 1200 =
      // 400.
      PrintSumLine(run, "          Profit/Loss     ########,.##  ########,.##  ########,.##",
                   SnapToZero(income.current - expenses.current), SnapToZero(income.prior - expenses.prior),
                   SnapToZero(income.current - expenses.prior - expenses.current + income.prior));
    }
    if (lines >= kPageFull) {
      run.Line("\f");
      ++page;
      if (account < kPLAccounts) {
        PageHeading(run, title, page);
        lines = kHeadingLines;
      }
    }
  }
  run.Line("\f");
}

void PrintPEMonthYtdReport(Program& program) { PrintFromMenu(program, WritePEMonthYtdReport); }
void PrintSIMonthYtdReport(Program& program) { PrintFromMenu(program, WriteSIMonthYtdReport); }
void PrintPLMonthYtdReport(Program& program) { PrintFromMenu(program, WritePLMonthYtdReport); }

}  // namespace tallimon
