// The year page's figures: the month files read one by one (each month's
// S/I totals split into detailed and quick parts as selecting it as the
// working month does), then the month-end totals, and from them the very
// sums the P/L summary and the month/YTD reports print.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "command/command_text.h"
#include "command/summary_agreement.h"
#include "books/money.h"
#include "datafiles/company_files.h"
#include "datafiles/new_year.h"
#include "export/export_html.h"
#include "books/month_end_totals.h"
#include "text/cp437.h"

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

// Adds the accounts [first, last], titled or not, as a month/YTD report
// adds its lines: each month's Current summed in account order through
// SnapToZero, and the year as the last month's snapped Prior sum plus
// Current sum. (The printed reports add only titled accounts; the page
// keeps one total with the P/L summary, which adds them all.)
AccountSums Sums(const std::vector<AccountYear>& accounts, int first, int last) {
  AccountSums sums;
  for (int a = first; a <= last; ++a) {
    const AccountYear& account = accounts[static_cast<std::size_t>(a - 1)];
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

namespace {

YearFigures GatherBooks(CommandBooks& books) {
  LedgerState& state = books.State();
  YearFigures f;
  f.company = html::Utf8Text(state.CompanyName);
  f.year = std::string(TrimBlanks(state.CurrentYear));
  for (int m = 1; m <= 12; ++m) f.monthNames[static_cast<std::size_t>(m)] = state.MonthNames(m);

  std::array<double, kSIAccounts + 1> detailed{};
  std::array<double, kSIAccounts + 1> quick{};
  std::vector<TotalDifference> differences;
  for (int m = 1; m <= 12; ++m) {
    LoadWorkingMonth(state, books.Dir(), m);
    AddMonthDifferences(state, m, state, differences);
    for (int a = 1; a <= kSIAccounts; ++a) {
      detailed[static_cast<std::size_t>(a)] = SnapToZero(detailed[static_cast<std::size_t>(a)] + state.DetailedMonthTotals(a));
      quick[static_cast<std::size_t>(a)] = SnapToZero(quick[static_cast<std::size_t>(a)] + state.QuickMonthTotals(a));
    }
    if (MonthHoldsEntries(state, m)) f.lastMonthWithEntries = m;
  }
  f.disagreeing = static_cast<int>(differences.size());
  MonthEndTotals(state);

  if (f.lastMonthWithEntries > 0) {
    f.lastMonthText = state.MonthNames(f.lastMonthWithEntries);
    try {
      const int year = FiscalCalendar(state)[static_cast<std::size_t>(f.lastMonthWithEntries)].year;
      f.lastMonthText += ' ';
      f.lastMonthText += std::to_string(year);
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

  // Income less every payment, P/E 1-60: the month's, and the running sum.
  double running = 0;
  for (int m = 1; m <= 12; ++m) {
    const std::size_t i = static_cast<std::size_t>(m);
    f.cash[i] = SnapToZero(f.month[1][i] - f.peAll.months[i]);
    running = SnapToZero(running + f.cash[i]);
    f.cashToDate[i] = running;
    double& q = f.cashQuarter[static_cast<std::size_t>((m + 2) / 3)];
    q = SnapToZero(q + f.cash[i]);
  }
  f.cashYear = running;
  return f;
}

}  // namespace

YearFigures GatherYearFigures(CommandBooks& books, Clock& clock) {
  YearFigures f = GatherBooks(books);
  f.madeOn = html::IsoDate(clock.DateText());
  f.lastFolder = html::KeptYearFolder(books.Dir(), f.year);
  if (f.lastFolder.empty()) return f;
  try {
    CommandBooks kept(books.Dir() / f.lastFolder);
    const std::string keptYear(TrimBlanks(kept.State().CurrentYear));
    if (keptYear != std::to_string(std::stoi(f.year) - 1)) {
      f.lastNote = "The books in " + f.lastFolder + "/ are of the year " + html::Utf8Text(keptYear) +
                   ", not of last year: they are not compared.";
      return f;
    }
    if (kept.State().MonthNames(1) != f.monthNames[1]) {
      f.lastNote = "Last year's books in " + f.lastFolder + "/ begin in " + kept.State().MonthNames(1) +
                   ", not in " + f.monthNames[1] + ": they are not compared month by month.";
      return f;
    }
    YearFigures last = GatherBooks(kept);
    // A year kept without a single entry (the starter books, set up anew
    // as the owner's own year) is no year to compare with: left off.
    if (last.lastMonthWithEntries == 0) {
      f.lastFolder.clear();
      return f;
    }
    f.last = std::make_shared<const YearFigures>(std::move(last));
  } catch (const std::exception& e) {
    // The kept copy is not these books: whatever is wrong with it leaves
    // this year's page as it is, and says so.
    f.lastNote = "Last year's books in " + f.lastFolder + "/ could not be read (" + e.what() +
                 "), so this year stands alone.";
  }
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

std::string Share(double part, double whole) {
  if (Cents(whole) <= 0) return "";
  const double share = part / whole * 100;
  if (Cents(part) != 0 && std::fabs(share) < 0.05) return share < 0 ? ">-0.1%" : "<0.1%";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", share);
  std::string out = text;
  if (out == "-0.0%") out.erase(0, 1);
  return out;
}

std::string IsoDate(const std::string& d) {
  const bool digits = d.size() == 10 && d[2] == '-' && d[5] == '-' &&
                      std::all_of(d.begin(), d.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
  return digits ? d.substr(6, 4) + "-" + d.substr(0, 2) + "-" + d.substr(3, 2) : d;
}

std::string KeptYearFolder(const std::filesystem::path& books, const std::string& year) {
  int y = 0;
  const auto parsed = std::from_chars(year.data(), year.data() + year.size(), y);
  if (year.empty() || parsed.ec != std::errc() || parsed.ptr != year.data() + year.size() || y < 2 || y > 9999)
    return "";
  // The set-up names the folder after the year it keeps, with "-2", "-3",
  // ... when that name is taken: the last of the row is the newest copy.
  const std::string name = KeptFolderName(std::to_string(y - 1));
  std::string found;
  for (int n = 1; n < 100; ++n) {
    const std::string candidate = n == 1 ? name : name + "-" + std::to_string(n);
    // Only a real folder, as the set-up makes it: a link there could lead
    // the page to books that are not these books' past.
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(books / candidate, error))) break;
    if (std::filesystem::is_regular_file(books / candidate / kSummaryFileName, error)) found = candidate;
  }
  return found;
}

}  // namespace html

}  // namespace tallimon
