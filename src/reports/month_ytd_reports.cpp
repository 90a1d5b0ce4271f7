// The P/E, S/I and P/L month/YTD reports. Pages fill to 50 counted lines;
// the subtotal and total blocks at an account range's end are printed
// whole, so a page may run a few lines past the count.
#include "reports/month_ytd_reports.h"

#include <string>

#include "console/amounts.h"
#include "reports/report_lines.h"
#include "shell/error_trap.h"

namespace tallimon {
namespace {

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
bool PrintAccountLine(Program& program, int account, const Titles& titles, const Totals& totals, Sums& sums) {
  const std::string& title = titles(account);
  if (title == kBlankTitle) return false;
  const int column = program.state.MonthColumn;
  const double current = totals(account, column);
  const double prior = totals(account, column - 1);
  PrintReportLine(program, FormatWithMask("###.      \\            \\  ########,.##  ########,.##  ########,.##",
                                          {static_cast<double>(account), title, current, prior, prior + current}));
  sums.Add(prior, current);
  return true;
}

// A subtotal or total line: the mask holds its label.
void PrintSumLine(Program& program, std::string_view mask, double current, double prior, double both) {
  PrintReportLine(program, FormatWithMask(mask, {current, prior, both}));
}

}  // namespace

void PageHeading(Program& program, std::string_view title, int page) {
  PrintCompanyHeading(program);
  PrintReportLine(
      program, HeadingDateLine(program, std::string(title) + program.state.WorkingMonth, "Page " + PlainNumber(page)));
  PrintReportLine(program, "");
  PrintReportLine(program, "Acct #    Account              Current         Prior           YTD");
  PrintReportLine(program, kRule);
}

void PrintPEMonthYtdReport(Program& program) {
  EscTrapArmed trap(program);
  const LedgerState& state = program.state;
  const char* const title = "Month YTD P/E Report for ";
  int page = 1;
  Sums low;   // accounts 1-48
  Sums high;  // accounts 49-60
  PageHeading(program, title, page);
  int lines = kHeadingLines;
  for (int account = 1; account <= kPEAccounts; ++account) {
    if (PrintAccountLine(program, account, state.PETitles, state.PETotals, account <= 48 ? low : high)) ++lines;
    if (account == 48) {
      PrintReportLine(program, kRule);
      PrintSumLine(program, "          Subtotal  1-48  ########,.##  ########,.##  ########,.##", low.current,
                   low.prior, SnapToZero(low.prior + low.current));
      PrintReportLine(program, "");
      lines += 3;
    }
    if (account == kPEAccounts) {
      PrintReportLine(program, kRule);
      PrintSumLine(program, "          Subtotal 49-60  ########,.##  ########,.##  ########,.##", high.current,
                   high.prior, SnapToZero(high.prior + high.current));
      PrintReportLine(program, "");
      PrintReportLine(program, kDoubleRule);
      PrintSumLine(program, "          Total  1-60     ########,.##  ########,.##  ########,.##",
                   SnapToZero(low.current + high.current), SnapToZero(low.prior + high.prior),
                   SnapToZero(low.prior + low.current + high.prior + high.current));
    }
    if (lines >= kPageFull) {
      PrintReportLine(program, "\f");
      ++page;
      if (account < kPEAccounts) {
        PageHeading(program, title, page);
        lines = kHeadingLines;
      }
    }
  }
  PrintReportLine(program, "\f");
}

void PrintSIMonthYtdReport(Program& program) {
  EscTrapArmed trap(program);
  const LedgerState& state = program.state;
  Sums sums;
  PageHeading(program, "Month YTD S/I Report for ", 1);
  for (int account = 1; account <= kSIAccounts; ++account)
    PrintAccountLine(program, account, state.SITitles, state.SITotals, sums);
  PrintReportLine(program, kDoubleRule);
  PrintSumLine(program, "          Total  1-15     ########,.##  ########,.##  ########,.##", sums.current, sums.prior,
               SnapToZero(sums.prior + sums.current));
  PrintReportLine(program, "");
  PrintReportLine(program, "\f");
}

void PrintPLMonthYtdReport(Program& program) {
  EscTrapArmed trap(program);
  const LedgerState& state = program.state;
  const char* const title = "Month YTD P/L Report for ";
  int page = 1;
  Sums income;
  Sums expenses;
  PageHeading(program, title, page);
  int lines = kHeadingLines;
  for (int account = 1; account <= kSIAccounts; ++account)
    if (PrintAccountLine(program, account, state.SITitles, state.SITotals, income)) ++lines;
  PrintReportLine(program, kRule);
  PrintSumLine(program, "          Subtotal  S/I   ########,.##  ########,.##  ########,.##", income.current,
               income.prior, SnapToZero(income.prior + income.current));
  PrintReportLine(program, "");
  lines += 3;
  for (int account = 1; account <= kPLAccounts; ++account) {
    if (PrintAccountLine(program, account, state.PETitles, state.PETotals, expenses)) ++lines;
    if (account == kPLAccounts) {
      PrintReportLine(program, kRule);
      PrintSumLine(program, "          Subtotal  P/E   ########,.##  ########,.##  ########,.##", expenses.current,
                   expenses.prior, SnapToZero(expenses.prior + expenses.current));
      PrintReportLine(program, "");
      lines += 3;
      PrintReportLine(program, "");
      PrintReportLine(program, kDoubleRule);
      PrintSumLine(program, "          Profit/Loss     ########,.##  ########,.##  ########,.##",
                   SnapToZero(income.current - expenses.current), SnapToZero(income.prior - expenses.prior),
                   SnapToZero(income.current - expenses.prior - expenses.current + income.prior));
    }
    if (lines >= kPageFull) {
      PrintReportLine(program, "\f");
      ++page;
      if (account < kPLAccounts) {
        PageHeading(program, title, page);
        lines = kHeadingLines;
      }
    }
  }
  PrintReportLine(program, "\f");
}

}  // namespace tallimon
