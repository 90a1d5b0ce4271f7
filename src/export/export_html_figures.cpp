// The year page's figures: the month files read one by one (each month's
// S/I totals split into detailed and quick parts as selecting it as the
// working month does), then the month-end totals, and from them the very
// sums the P/L summary and the month/YTD reports print.
#include "command/command_text.h"
#include "export/export_html.h"
#include "console/amounts.h"
#include "text/cp437.h"
#include "month/month_end_totals.h"

namespace tallimon {

namespace {

const std::string kBlankTitle(kTitleWidth, ' ');

bool MonthHoldsEntries(const LedgerState& state, int m) {
  if (state.PEEntries.Count > state.PEEntries.Deleted) return true;
  if (state.DetailedSIEntries.Count > state.DetailedSIEntries.Deleted) return true;
  for (int d = 1; d <= kDays; ++d)
    for (int a = 1; a <= kSIAccounts; ++a)
      if (state.QuickAmounts(d, a) != 0) return true;
  // Totals the summary holds for the month count too, even when its file
  // has lost the entries behind them (tallimon check tells).
  for (int a = 1; a <= kPEAccounts; ++a)
    if (state.PETotals(a, 2 * m) != 0) return true;
  for (int a = 1; a <= kSIAccounts; ++a)
    if (state.SITotals(a, 2 * m) != 0) return true;
  return false;
}

template <typename Titles, typename Totals>
AccountYear Account(int a, const Titles& titles, const Totals& totals) {
  AccountYear account;
  account.number = a;
  account.titled = titles(a) != kBlankTitle;
  account.title = html::Utf8Text(titles(a));
  for (int m = 1; m <= 12; ++m) account.months[static_cast<std::size_t>(m)] = totals(a, 2 * m);
  // The YTD of an account line: Prior + Current, not snapped.
  account.lastPrior = totals(a, 23);
  account.year = account.lastPrior + totals(a, 24);
  return account;
}

// Adds the titled accounts [first, last] as a month/YTD report does: each
// month's Current summed in account order through SnapToZero, and the year
// as the last month's snapped Prior sum plus Current sum.
AccountSums Sums(const std::vector<AccountYear>& accounts, int first, int last) {
  AccountSums sums;
  for (int a = first; a <= last; ++a) {
    const AccountYear& account = accounts[static_cast<std::size_t>(a - 1)];
    if (!account.titled) continue;
    for (int m = 1; m <= 12; ++m) {
      double& sum = sums.months[static_cast<std::size_t>(m)];
      sum = SnapToZero(account.months[static_cast<std::size_t>(m)] + sum);
    }
    sums.lastPrior = SnapToZero(account.lastPrior + sums.lastPrior);
  }
  sums.year = SnapToZero(sums.lastPrior + sums.months[12]);
  return sums;
}

// The P/E report's Total 1-60 of both ranges' running sums.
AccountSums Both(const AccountSums& low, const AccountSums& high) {
  AccountSums sums;
  for (int m = 1; m <= 12; ++m)
    sums.months[static_cast<std::size_t>(m)] =
        SnapToZero(low.months[static_cast<std::size_t>(m)] + high.months[static_cast<std::size_t>(m)]);
  sums.lastPrior = SnapToZero(low.lastPrior + high.lastPrior);
  sums.year = SnapToZero(low.lastPrior + low.months[12] + high.lastPrior + high.months[12]);
  return sums;
}

}  // namespace

YearFigures GatherYearFigures(CommandBooks& books, Clock& clock) {
  LedgerState& state = books.State();
  YearFigures f;
  f.company = html::Utf8Text(state.CompanyName);
  f.year = std::string(TrimBlanks(state.CurrentYear));
  for (int m = 1; m <= 12; ++m) f.monthNames[static_cast<std::size_t>(m)] = state.MonthNames(m);
  f.madeOn = clock.DateText();

  std::array<double, kSIAccounts + 1> detailed{};
  std::array<double, kSIAccounts + 1> quick{};
  for (int m = 1; m <= 12; ++m) {
    LoadWorkingMonth(state, books.Dir(), m);
    for (int a = 1; a <= kSIAccounts; ++a) {
      detailed[static_cast<std::size_t>(a)] = SnapToZero(detailed[static_cast<std::size_t>(a)] + state.DetailedMonthTotals(a));
      quick[static_cast<std::size_t>(a)] = SnapToZero(quick[static_cast<std::size_t>(a)] + state.QuickMonthTotals(a));
    }
    if (MonthHoldsEntries(state, m)) f.lastMonthWithEntries = m;
  }
  MonthEndTotals(state);

  if (f.lastMonthWithEntries > 0) {
    f.lastMonthText = state.MonthNames(f.lastMonthWithEntries);
    try {
      f.lastMonthText +=
          " " + std::to_string(FiscalCalendar(state)[static_cast<std::size_t>(f.lastMonthWithEntries)].year);
    } catch (const CommandFailure&) {
      // A year that is no calendar year: the month alone says enough.
    }
  }

  for (int r = 1; r <= 3; ++r) {
    auto& month = f.month[static_cast<std::size_t>(r)];
    auto& toDate = f.toDate[static_cast<std::size_t>(r)];
    for (int m = 1; m <= 12; ++m) {
      month[static_cast<std::size_t>(m)] = state.PLByMonth(r, 2 * m - 1);
      toDate[static_cast<std::size_t>(m)] = state.PLByMonth(r, 2 * m);
    }
    for (int q = 1; q <= 4; ++q) f.quarter[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)] = state.PLByQuarter(r, q);
    // The P/L summary's full-year figure.
    f.fullYear[static_cast<std::size_t>(r)] = SnapToZero(state.PLByQuarter(r, 1) + state.PLByQuarter(r, 2) +
                                                         state.PLByQuarter(r, 3) + state.PLByQuarter(r, 4));
  }

  for (int a = 1; a <= kPEAccounts; ++a) f.pe.push_back(Account(a, state.PETitles, state.PETotals));
  for (int a = 1; a <= kSIAccounts; ++a) {
    AccountYear account = Account(a, state.SITitles, state.SITotals);
    account.detailed = detailed[static_cast<std::size_t>(a)];
    account.quick = quick[static_cast<std::size_t>(a)];
    f.si.push_back(std::move(account));
  }
  f.pePL = Sums(f.pe, 1, kPLAccounts);
  f.pePayments = Sums(f.pe, kPLAccounts + 1, kPEAccounts);
  f.siAll = Sums(f.si, 1, kSIAccounts);
  f.peAll = Both(f.pePL, f.pePayments);
  for (int a = kPLAccounts + 1; a <= kPEAccounts; ++a)
    f.paymentsYear = SnapToZero(f.paymentsYear + f.pe[static_cast<std::size_t>(a - 1)].year);
  return f;
}

namespace html {

std::string Escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// Every byte has a glyph (0 shows as a blank), so no control character
// reaches the page.
std::string Utf8Text(std::string_view bytes) { return Utf8FromCp437(TrimBlanks(bytes)); }

std::string BooksText(std::string_view bytes) { return Escaped(Utf8Text(bytes)); }

std::string Amount(double value) { return GroupedCentsText(Cents(value)); }

}  // namespace html

}  // namespace tallimon
