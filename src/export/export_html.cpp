// The year page: heading, the year at a glance (the months chart, the
// quarters and the months as figures), where the money went and where it
// came from, and every account month by month. One file: the style sheet
// and the charts are inline, nothing is fetched and no script runs. The
// print style puts the year at a glance alone on the first sheet and keeps
// every table row and bar whole.
#include "export/export_html.h"

#include "command/books_access.h"
#include "command/command_text.h"
#include "books/money.h"
#include "export/export_html_charts.h"
#include "export/export_html_parts.h"
#include "books/version.h"

namespace tallimon {

namespace {

using html::AllZero;
using html::Amount;
using html::Blank;
using html::Cell;
using html::DisplayTitle;
using html::Escaped;
using html::Head;
using html::kRowKeys;
using html::Later;
using html::MonthHead;
using html::ShareCell;

// Builds the page's top from the gathered figures. Every text taken from the books goes through
// Escaped, since a company name such as "A & B" would otherwise break the markup. monthNames[1] is
// the first month of the fiscal year; index 0 is not used.
std::string Heading(const YearFigures& f) {
  std::string s = "<header>\n<h1>" + Escaped(f.company.empty() ? "(no company name)" : f.company) + "</h1>\n";
  s += "<p class=\"meta\"><span>Fiscal year beginning " + Escaped(f.monthNames[1]) + " " + Escaped(f.year) +
       "</span> · <span>";
  // lastMonthWithEntries is 0 while nothing is entered, and then lastMonthText is not shown.
  s += f.lastMonthWithEntries > 0 ? "entries " + Escaped(f.monthNames[1]) + " to " + Escaped(f.lastMonthText)
                                  : std::string("no entries yet");
  s += "</span> · <span>made <time datetime=\"" + Escaped(f.madeOn) + "\">" + Escaped(f.madeOn) + "</time></span>";
  // last is null when no kept books stand beside this year, so it is tested before it is read.
  // lastNote further down does not depend on it.
  if (f.last) s += " · <span>beside last year, " + Escaped(f.last->year) + " (kept in " + Escaped(f.lastFolder) + "/)</span>";
  s += "</p>\n";
  // The verdict changes only this paragraph: the figures on the page are the summary's either way.
  // One difference reads "1 month total", two read "2 month totals".
  if (f.disagreeing == 0)
    s += "<p class=\"verdict ok\" data-verdict=\"agree\">✓ The books agree: the summary's totals are those of the "
         "twelve month files.</p>\n";
  else
    s += "<p class=\"verdict bad\" data-verdict=\"differ\">✗ The books do not agree: " +
         std::to_string(f.disagreeing) + (f.disagreeing == 1 ? " month total" : " month totals") +
         " in the summary differ from the month files (tallimon check lists them). The page shows the summary's "
         "totals.</p>\n";
  if (!f.lastNote.empty()) s += "<p class=\"note-text\">" + Escaped(f.lastNote) + "</p>\n";
  s += "</header>\n";
  return s;
}

// Lays the same five figures out three times: by quarter with the year, by month, and as year to
// date. Each cell gets a key made of the row and the period, such as "pl." with the row's key and
// ".q2", ".m7", ".d7" or ".year", so the four suffixes must stay distinct.
std::string Glance(const YearFigures& f) {
  std::string s = "<section class=\"glance\" aria-labelledby=\"h-glance\">\n<h2 id=\"h-glance\">The year at a glance</h2>\n";
  s += "<figure>" + html::MonthsChart(f, false) + html::MonthsChart(f, true) +
       "<figcaption>Each month's income (S/I accounts 1–15), expenses (P/E accounts 1–48) and profit or loss" +
       std::string(f.last ? ", with a mark at last year's figure" : "") +
       ". Payments on P/E accounts 49–60 are not part of profit/loss.</figcaption></figure>\n";
  // These labels serve as column heads and are also handed to each cell. The first three must stay
  // in the order of figure rows 1 to 3, because row r takes cols[r - 1]; margin and what is left
  // follow at 3 and 4.
  const std::vector<std::string> cols = {"Income", "Expenses", "Profit/loss", "Margin", "Left after payments"};
  s += "<div class=\"glance-tables\">\n<table class=\"quarters rf-s\"><caption>Quarters and the year</caption>" +
       Head({"Period", cols[0], cols[1], cols[2], cols[3], cols[4]}) + "<tbody>";
  static const char* const kQuarters[] = {"", "1st Qtr", "2nd Qtr", "3rd Qtr", "4th Qtr"};
  for (int q = 1; q <= 4; ++q) {
    const std::size_t qi = static_cast<std::size_t>(q);
    // Quarter q covers fiscal months 3q - 2 to 3q: for q = 2 the names are those of months 4 and
    // 6.
    s += "<tr><th scope=\"row\">" + std::string(kQuarters[q]) + " <span class=\"note-text\">(" +
         f.monthNames[static_cast<std::size_t>(3 * q - 2)] + "–" + f.monthNames[static_cast<std::size_t>(3 * q)] +
         ")</span></th>";
    for (int r = 1; r <= 3; ++r)
      s += Cell("pl." + std::string(kRowKeys[r]) + ".q" + std::to_string(q), f.quarter[static_cast<std::size_t>(r)][qi],
                cols[static_cast<std::size_t>(r - 1)]);
    // The margin comes from the quarter's own profit (row 3) and income (row 1), not from an
    // average of its months' margins: a profit of 250 on an income of 1,000 is a quarter of the
    // income.
    s += ShareCell("pl.M.q" + std::to_string(q), f.quarter[3][qi], f.quarter[1][qi], cols[3]);
    s += Cell("pl.C.q" + std::to_string(q), f.cashQuarter[qi], cols[4]) + "</tr>";
  }
  // The year's figures come from fullYear and cashYear as gathered; the four quarters above are
  // not added up here.
  s += "<tr class=\"sum\"><th scope=\"row\">Full year</th>";
  for (int r = 1; r <= 3; ++r)
    s += Cell("pl." + std::string(kRowKeys[r]) + ".year", f.fullYear[static_cast<std::size_t>(r)],
              cols[static_cast<std::size_t>(r - 1)]);
  s += ShareCell("pl.M.year", f.fullYear[3], f.fullYear[1], cols[3]);
  s += Cell("pl.C.year", f.cashYear, cols[4]) + "</tr></tbody></table>\n<div class=\"break\"></div>\n";

  s += "<table class=\"by-month rf-s\"><caption>Months</caption>" +
       Head({"Month", cols[0], cols[1], cols[2], cols[3], cols[4]}) + "<tbody>";
  // Months not entered yet keep their figures in this table and are only marked with the "later"
  // class; the to-date table below leaves them blank instead.
  for (int m = 1; m <= 12; ++m) {
    const std::size_t mi = static_cast<std::size_t>(m);
    s += std::string(Later(f, m) ? "<tr class=\"later\">" : "<tr>") + MonthHead(f, m);
    for (int r = 1; r <= 3; ++r)
      s += Cell("pl." + std::string(kRowKeys[r]) + ".m" + std::to_string(m), f.month[static_cast<std::size_t>(r)][mi],
                cols[static_cast<std::size_t>(r - 1)]);
    s += ShareCell("pl.M.m" + std::to_string(m), f.month[3][mi], f.month[1][mi], cols[3]);
    s += Cell("pl.C.m" + std::to_string(m), f.cash[mi], cols[4]) + "</tr>";
  }
  s += "</tbody></table>\n";

  s += "<table class=\"to-date rf-s\"><caption>The year to date at each month's end</caption>" +
       Head({"Month", cols[0] + " to date", cols[1] + " to date", cols[2] + " to date", cols[3] + " to date",
             cols[4] + " to date"}) +
       "<tbody>";
  for (int m = 1; m <= 12; ++m) {
    const std::size_t mi = static_cast<std::size_t>(m);
    s += std::string(Later(f, m) ? "<tr class=\"later\">" : "<tr>") + MonthHead(f, m);
    // A year to date for a month not entered yet would look like a real standing, so its cells are
    // blank. There are five blanks, one for each entry of cols, to keep the row as wide as the
    // head.
    if (Later(f, m)) {
      for (int c = 0; c < 5; ++c) s += Blank(cols[static_cast<std::size_t>(c)] + " to date");
    } else {
      for (int r = 1; r <= 3; ++r)
        s += Cell("pl." + std::string(kRowKeys[r]) + ".d" + std::to_string(m), f.toDate[static_cast<std::size_t>(r)][mi],
                  cols[static_cast<std::size_t>(r - 1)] + " to date");
      s += ShareCell("pl.M.d" + std::to_string(m), f.toDate[3][mi], f.toDate[1][mi], cols[3] + " to date");
      s += Cell("pl.C.d" + std::to_string(m), f.cashToDate[mi], cols[4] + " to date");
    }
    s += "</tr>";
  }
  s += "</tbody></table>\n</div>\n";
  s += "<p class=\"note-text\">Margin: profit or loss as a share of income. Left after payments: income less "
       "every payment, P/E accounts 1–60, so the owner's drawings, loan principal and equipment bought too.</p>\n";
  s += "</section>\n";
  return s;
}

// Fills only the bars, for accounts first to last inclusive; the caller sets the id, texts and
// total. Account a sits at index a - 1, so f.pe must hold every account up to last, in order. The
// two zeros are the detailed and quick parts, which only S/I accounts have.
html::BarChart PEChart(const YearFigures& f, int first, int last) {
  html::BarChart chart;
  for (int a = first; a <= last; ++a) {
    const AccountYear& account = f.pe[static_cast<std::size_t>(a - 1)];
    chart.items.push_back({a, DisplayTitle(account), account.year, 0, 0});
  }
  return chart;
}

// Each chart's total is taken from the gathered figures rather than added up from its bars, so
// expenses and income here match the full-year row of the glance tables.
std::string Accounts(const YearFigures& f) {
  std::string s = "<section aria-labelledby=\"h-went\">\n<h2 id=\"h-went\">Where the money went</h2>\n<div class=\"accounts\">\n";
  // This range and the payments chart's meet at kPLAccounts without overlap: 1 to 48 here, 49 to
  // 60 there. The captions spell those numbers out, so a change to the constants needs the texts
  // changed too.
  html::BarChart went = PEChart(f, 1, kPLAccounts);
  went.id = "went";
  went.title = "Expenses by account";
  went.caption = "P/E accounts 1–48 over the year, largest first, with each one's share of the year's expenses.";
  went.none = "No expenses in the books yet.";
  went.barClass = "exp";
  went.totalLabel = "Expenses, P/E 1–48:";
  went.total = f.fullYear[2];
  s += html::AccountBars(went);
  html::BarChart paid = PEChart(f, kPLAccounts + 1, kPEAccounts);
  paid.id = "paid";
  paid.title = "Payments outside profit/loss";
  paid.caption = "P/E accounts 49–60 (drawings, loan principal, purchases of equipment and the like): paid out, "
                 "but not expenses of the year.";
  paid.none = "No such payments in the books yet.";
  paid.barClass = "exp";
  paid.totalLabel = "Payments, P/E 49–60:";
  paid.total = f.paymentsYear;
  s += html::AccountBars(paid);
  s += "</div>\n</section>\n";

  s += "<section aria-labelledby=\"h-came\">\n<h2 id=\"h-came\">Where it came from</h2>\n<div class=\"accounts\">\n";
  html::BarChart came;
  came.id = "came";
  came.title = "Income by account";
  came.caption = "S/I accounts 1–15 over the year, largest first, each split into its detailed entries "
                 "(plain) and its quick daily amounts (striped).";
  came.none = "No income in the books yet.";
  came.totalLabel = "Income, S/I 1–15:";
  came.total = f.fullYear[1];
  // With split set, the detailed and quick amounts passed for each account below come into play;
  // the two P/E charts leave it at its default.
  came.split = true;
  for (const AccountYear& account : f.si)
    came.items.push_back({account.number, DisplayTitle(account), account.year, account.detailed, account.quick});
  s += html::AccountBars(came);
  s += "</div>\n</section>\n";
  return s;
}

// Appends one row to s. The key joins kind and number, so P/E account 12 in month 3 is "pe.12.m3";
// the kind keeps it apart from S/I account 12.
void AccountRow(std::string& s, const std::string& kind, const YearFigures& f, const AccountYear& a) {
  const std::string key = kind + "." + std::to_string(a.number);
  s += "<tr><th scope=\"row\"><span class=\"num\">" + std::to_string(a.number) + ". </span>" + DisplayTitle(a) +
       "</th>";
  for (int m = 1; m <= 12; ++m)
    s += Cell(key + ".m" + std::to_string(m), a.months[static_cast<std::size_t>(m)],
              Escaped(f.monthNames[static_cast<std::size_t>(m)]), "td", Later(f, m) ? "later" : "");
  // The year is the account's own stored figure, built from lastPrior and month 12, not a fresh
  // sum of the cells in this row.
  s += Cell(key + ".year", a.year, "Year") + "</tr>";
}

// Like AccountRow, but for a subtotal. The label goes into the markup as given, so callers must
// pass text that needs no escaping, as the fixed labels in ByMonth do.
void SumRow(std::string& s, const YearFigures& f, const std::string& key, const std::string& label,
            const AccountSums& sums) {
  s += "<tr class=\"sum\"><th scope=\"row\">" + label + "</th>";
  for (int m = 1; m <= 12; ++m)
    s += Cell(key + ".m" + std::to_string(m), sums.months[static_cast<std::size_t>(m)],
              Escaped(f.monthNames[static_cast<std::size_t>(m)]), "td", Later(f, m) ? "later" : "");
  s += Cell(key + ".year", sums.year, "Year") + "</tr>";
}

// "3, 5–9, 12": account numbers in runs.
std::string Runs(const std::vector<int>& numbers) {
  // The numbers must be ascending without repeats, as ByMonth collects them; otherwise runs are
  // not joined. An empty list gives an empty string.
  std::string s;
  for (std::size_t i = 0; i < numbers.size();) {
    // i is the start of a run and j its end. For 3, 5, 6, 7, 8, 9, 12 the passes find indexes 0 to
    // 0, 1 to 5 and 6 to 6.
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!s.empty()) s += ", ";
    s += std::to_string(numbers[i]);
    // A run of two is written "5, 6"; the dash is kept for three or more.
    if (j > i) s += (j == i + 1 ? ", " : "–") + std::to_string(numbers[j]);
    i = j + 1;
  }
  return s;
}

// The rows are built before the introduction, because only the walk over the accounts shows
// whether an untitled one is listed and which ones are zero all year.
std::string ByMonth(const YearFigures& f) {
  bool untitled = false;
  std::vector<int> zeroPE, zeroSI;
  std::string head = "<thead><tr><th scope=\"col\" class=\"l\">Account</th>";
  for (int m = 1; m <= 12; ++m) head += "<th scope=\"col\">" + Escaped(f.monthNames[static_cast<std::size_t>(m)]) + "</th>";
  head += "<th scope=\"col\">Year</th></tr></thead>";

  std::string body;
  // The group heads span 14 columns: the account, twelve months and the year, as in the head
  // above.
  body += "<tbody><tr class=\"group\"><th scope=\"rowgroup\" colspan=\"14\">Purchases/expenses (P/E)</th></tr>";
  for (int a = 1; a <= kPEAccounts; ++a) {
    const AccountYear& account = f.pe[static_cast<std::size_t>(a - 1)];
    if (AllZero(account)) {
      zeroPE.push_back(a);
    } else {
      // Only a listed account can set this, so an untitled account that is zero all year does not
      // bring up the note.
      untitled = untitled || !account.titled;
      AccountRow(body, "pe", f, account);
    }
    // This stands outside the branch above so that the subtotal still follows account 48 when that
    // account is itself left out.
    if (a == kPLAccounts) SumRow(body, f, "sum.pe1-48", "Subtotal P/E 1–48", f.pePL);
  }
  SumRow(body, f, "sum.pe49-60", "Subtotal P/E 49–60", f.pePayments);
  SumRow(body, f, "sum.pe1-60", "Total P/E 1–60", f.peAll);
  body += "</tbody><tbody><tr class=\"group\"><th scope=\"rowgroup\" colspan=\"14\">Sales/income (S/I)</th></tr>";
  for (const AccountYear& account : f.si) {
    if (AllZero(account)) {
      zeroSI.push_back(account.number);
    } else {
      untitled = untitled || !account.titled;
      AccountRow(body, "si", f, account);
    }
  }
  SumRow(body, f, "sum.si1-15", "Total S/I 1–15", f.siAll);
  body += "</tbody>";

  std::string s = "<section class=\"bymonth\" aria-labelledby=\"h-months\">\n<h2 id=\"h-months\">Account by month</h2>\n";
  s += "<p class=\"note-text\">Every account with a figure this year, month by month and for the year, with the "
       "subtotals of its rows.";
  if (untitled)
    s += " Accounts without a title are shown as “(no title)” and added into the subtotals, as the P/L summary adds "
         "them; the printed month/YTD reports leave them out of theirs.";
  s += "</p>\n<table class=\"rf-l\"><caption>Every account's total of each month and of the year</caption>" + head +
       body + "</table>\n";
  // The P/E part ends in a semicolon when an S/I part follows and in a full stop otherwise, as in
  // "P/E 3, 5–9; S/I 2."
  if (!zeroPE.empty() || !zeroSI.empty()) {
    s += "<p class=\"folded\">At 0.00 all year, so not listed:";
    if (!zeroPE.empty()) s += " P/E " + Runs(zeroPE) + (zeroSI.empty() ? "." : ";");
    if (!zeroSI.empty()) s += " S/I " + Runs(zeroSI) + ".";
    s += "</p>\n";
  }
  s += "</section>\n";
  return s;
}

}  // namespace

// Works from the figures alone and reads no books, so the same figures give the same page.
std::string YearPage(const YearFigures& f) {
  std::string s;
  // Room set aside to spare repeated growth of the string; a longer page still fits.
  s.reserve(96 * 1024);
  const std::string company = Escaped(f.company.empty() ? "Tallimon" : f.company);
  s += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       "<meta name=\"generator\" content=\"Tallimon " +
       std::string(kVersion) + "\">\n<title>" + company + ": the year from " + Escaped(f.monthNames[1]) + " " +
       Escaped(f.year) + "</title>\n<style>" + html::PageStyle() + "</style>\n</head>\n<body>\n";
  s += html::PatternDefs();
  s += Heading(f);
  // LastYearSection gives an empty string when there are no books of last year, so the page then
  // runs straight on to the accounts.
  s += "<main>\n" + Glance(f) + html::LastYearSection(f) + Accounts(f) + ByMonth(f) + "</main>\n</body>\n</html>\n";
  return s;
}

// The page is complete in memory before the first byte goes out, so an exception while gathering
// leaves the stream without half a page.
void ExportHtml(CommandBooks& books, Clock& clock, std::ostream& out) { out << YearPage(GatherYearFigures(books, clock)); }

int ExportHtmlCommand(const CommandOptions& options, std::ostream& out, Clock& clock) {
  // The date is checked before the books are opened, so a wrong one ends the command first.
  // Without --date this clock holds an empty string and is passed over below for the caller's.
  GivenDate given(options.date ? CheckedDate(*options.date) : std::string());
  CommandBooks books(options.books);
  ExportHtml(books, options.date ? static_cast<Clock&>(given) : clock, out);
  // Books that disagree still end in success here: the page's verdict reports it, and failures
  // leave as exceptions.
  return exit_status::kOk;
}

}  // namespace tallimon
