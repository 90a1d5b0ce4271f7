// The P/E, S/I and P/L month/YTD reports. Pages fill to 50 counted lines;
// the subtotal and total blocks at an account range's end are printed
// whole, so a page may run a few lines past the count.
#include "reports/month_ytd_reports.h"

#include <string>

#include "console/amounts.h"
#include "reports/page_writer.h"
#include "reports/report_lines.h"
#include "shell/program.h"

namespace tallimon {
namespace {

// The count each page starts with, which leaves room for 43 more counted lines before a page is
// full at 50.
constexpr int kHeadingLines = 7;
const std::string kRule(66, '-');
const std::string kDoubleRule(66, '=');
// An account is skipped only when its title equals exactly this many spaces; a shorter or empty
// string would not match and would be printed.
const std::string kBlankTitle(kTitleWidth, ' ');

// Running Prior and Current sums of one account range.
struct Sums {
  // Both sums are snapped after each addition, so binary residue does not build up over a long
  // range of accounts.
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
void PrintAccountLine(const ReportRun& run, PageWriter& pages, int account, const Titles& titles, const Totals& totals,
                      Sums& sums) {
  const std::string& title = titles(account);
  if (title == kBlankTitle) return;
  // Each month has two columns in the totals: the even one holds the month itself, the odd one
  // before it the year up to that month. For the third month MonthColumn is 6, so Current comes
  // from column 6 and Prior from column 5.
  const int column = run.state.MonthColumn;
  const double current = totals(account, column);
  const double prior = totals(account, column - 1);
  pages.Line(FormatWithMask("###.      \\            \\  ########,.##  ########,.##  ########,.##",
                            {static_cast<double>(account), title, current, prior, prior + current}));
  // Reached only for a printed account, so amounts held under a blank title are missing from the
  // subtotals and totals too.
  sums.Add(prior, current);
}

// A subtotal or total line: the mask holds its label.
std::string SumLine(std::string_view mask, double current, double prior, double both) {
  // The order of the values must match the printed columns: Current, Prior, YTD.
  return FormatWithMask(mask, {current, prior, both});
}

// A range's subtotal: the rule, its line and a blank, all counted.
void SubtotalBlock(PageWriter& pages, std::string_view mask, const Sums& sums) {
  // These three lines count towards the page, so a subtotal in mid-report can bring on the page
  // break at the caller's next check.
  pages.Line(kRule);
  pages.Line(SumLine(mask, sums.current, sums.prior, SnapToZero(sums.prior + sums.current)));
  pages.Line("");
}

// Building the writer prints page 1's heading, so call this only when the report is ready to
// start. The callback keeps a reference to run and a view of the title; both must outlive the
// writer, as the string literals passed here do.
PageWriter MonthYtdPages(const ReportRun& run, std::string_view title) {
  return PageWriter(run, kHeadingLines, [&run, title](int page) { PageHeading(run, title, page); });
}

}  // namespace

void PageHeading(const ReportRun& run, std::string_view title, int page) {
  PrintCompanyHeading(run);
  // The month is appended directly, so the title has to end in a space.
  run.Line(HeadingDateLine(run, std::string(title) + run.state.WorkingMonth, "Page " + PlainNumber(page)));
  run.Line("");
  run.Line("Acct #    Account              Current         Prior           YTD");
  run.Line(kRule);
}

// With all 60 titles filled, account 43 brings page 1 to 50 lines; page 2 then takes accounts
// 44-48, the subtotal and accounts 49-60.
void WritePEMonthYtdReport(const ReportRun& run) {
  const LedgerState& state = run.state;
  Sums low;   // accounts 1-48, the P/L's
  Sums high;  // accounts 49-60, the payments
  PageWriter pages = MonthYtdPages(run, "Month YTD P/E Report for ");
  for (int account = 1; account <= kPEAccounts; ++account) {
    PrintAccountLine(run, pages, account, state.PETitles, state.PETotals, account <= kPLAccounts ? low : high);
    if (account == kPLAccounts)
      SubtotalBlock(pages, "          Subtotal  1-48  ########,.##  ########,.##  ########,.##", low);
    if (account == kPEAccounts) {
      // The closing block is uncounted and comes before the page check, so it stays on the same
      // page as the last account.
      pages.Uncounted(kRule);
      pages.Uncounted(SumLine("          Subtotal 49-60  ########,.##  ########,.##  ########,.##", high.current,
                              high.prior, SnapToZero(high.prior + high.current)));
      pages.Uncounted("");
      pages.Uncounted(kDoubleRule);
      // The grand total adds the two ranges' sums instead of reading the accounts again, so it
      // agrees with the subtotals above it.
      pages.Uncounted(SumLine("          Total  1-60     ########,.##  ########,.##  ########,.##",
                              SnapToZero(low.current + high.current), SnapToZero(low.prior + high.prior),
                              SnapToZero(low.prior + low.current + high.prior + high.current)));
    }
    pages.BreakIfFull(account < kPEAccounts);
  }
  pages.End();
}

void WriteSIMonthYtdReport(const ReportRun& run) {
  const LedgerState& state = run.state;
  Sums sums;
  // Fifteen accounts always fit on the one page.
  PageWriter pages = MonthYtdPages(run, "Month YTD S/I Report for ");
  // No page check is needed: 7 heading lines, up to 15 accounts and 3 closing lines make 25 at
  // most.
  for (int account = 1; account <= kSIAccounts; ++account)
    PrintAccountLine(run, pages, account, state.SITitles, state.SITotals, sums);
  pages.Line(kDoubleRule);
  pages.Line(SumLine("          Total  1-15     ########,.##  ########,.##  ########,.##", sums.current, sums.prior,
                     SnapToZero(sums.prior + sums.current)));
  pages.Line("");
  pages.End();
}

void WritePLMonthYtdReport(const ReportRun& run) {
  const LedgerState& state = run.state;
  Sums income;
  Sums expenses;
  PageWriter pages = MonthYtdPages(run, "Month YTD P/L Report for ");
  for (int account = 1; account <= kSIAccounts; ++account)
    PrintAccountLine(run, pages, account, state.SITitles, state.SITotals, income);
  SubtotalBlock(pages, "          Subtotal  S/I   ########,.##  ########,.##  ########,.##", income);
  for (int account = 1; account <= kPLAccounts; ++account) {
    PrintAccountLine(run, pages, account, state.PETitles, state.PETotals, expenses);
    if (account == kPLAccounts) {
      SubtotalBlock(pages, "          Subtotal  P/E   ########,.##  ########,.##  ########,.##", expenses);
      pages.Uncounted("");
      pages.Uncounted(kDoubleRule);
      // Income less expenses in each column. Income of 500 current and 1,000 prior against
      // expenses of 300 and 900 gives 200, 100 and a YTD of 300.
      pages.Uncounted(SumLine("          Profit/Loss     ########,.##  ########,.##  ########,.##",
                              SnapToZero(income.current - expenses.current), SnapToZero(income.prior - expenses.prior),
                              SnapToZero(income.current - expenses.prior - expenses.current + income.prior)));
    }
    // Checked for skipped accounts as well, which is harmless because a break resets the count;
    // the last account asks for no further heading.
    pages.BreakIfFull(account < kPLAccounts);
  }
  pages.End();
}

void PrintPEMonthYtdReport(Program& program) { PrintFromMenu(program, WritePEMonthYtdReport); }
void PrintSIMonthYtdReport(Program& program) { PrintFromMenu(program, WriteSIMonthYtdReport); }
void PrintPLMonthYtdReport(Program& program) { PrintFromMenu(program, WritePLMonthYtdReport); }

}  // namespace tallimon
