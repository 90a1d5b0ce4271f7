// The year page: heading, the year at a glance (the months chart, the
// quarters and the months as figures), where the money went and where it
// came from, and every account month by month. One file: the style sheet
// and the charts are inline, nothing is fetched and no script runs. The
// print style puts the year at a glance alone on the first sheet and keeps
// every table row and bar whole.
#include "export/export_html.h"

#include "command/books_access.h"
#include "command/command_text.h"
#include "export/export_html_charts.h"
#include "shell/version.h"

namespace tallimon {

namespace {

using html::Amount;
using html::Escaped;

const char* const kStyle = R"css(
:root{--inc:#1f5f82;--exp:#b4541a;--gain:#1b6e2a;--loss:#a31515;--ink:#1d232a;--muted:#56616b;--rule:#d3d9de}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0 auto;max-width:78rem;padding:1rem;font:15px/1.45 system-ui,"Segoe UI",Roboto,"DejaVu Sans",Arial,sans-serif;color:var(--ink);background:#fff}
h1{font-size:1.6rem;margin:0 0 .2rem;overflow-wrap:anywhere}
h2{font-size:1.2rem;margin:1.8rem 0 .6rem;padding-bottom:.2rem;border-bottom:2px solid var(--rule)}
.meta{margin:0;color:var(--muted)}
.meta span{white-space:nowrap}
figure{margin:0 0 1.2rem}
figcaption{margin:0 0 .4rem}
.defs{position:absolute;width:0;height:0;overflow:hidden}
svg.months{display:block;width:100%;max-width:48rem;height:auto;font-size:12px}
svg .inc{fill:var(--inc)}
svg .exp{fill:url(#p-exp);stroke:var(--exp);stroke-width:.8}
svg .gain{fill:url(#p-gain);stroke:var(--gain);stroke-width:.8}
svg .loss{fill:url(#p-loss);stroke:var(--loss);stroke-width:.8}
svg .quick{fill:url(#p-quick);stroke:var(--inc);stroke-width:.8}
svg .grid{stroke:var(--rule);stroke-width:1}
svg .zero{stroke:var(--ink);stroke-width:1.6}
svg text{fill:var(--ink)}
svg .axis{text-anchor:end;font-size:10px;fill:var(--muted)}
svg .month{text-anchor:middle}
svg .note{text-anchor:middle;font-size:16px;fill:var(--muted)}
.scroll{overflow-x:auto;max-width:100%;margin:0 0 1rem}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
caption{text-align:left;font-weight:600;padding:0 0 .3rem}
th,td{padding:.2rem .55rem;text-align:right;white-space:nowrap;border-bottom:1px solid var(--rule)}
th[scope=row]{text-align:left;font-weight:normal}
th[scope=rowgroup]{text-align:left;padding-top:.7rem}
thead th{border-bottom:2px solid var(--ink);vertical-align:bottom}
.loss,.neg{color:var(--loss)}
tr.sum th,tr.sum td{font-weight:600;border-top:1.5px solid var(--ink)}
td.acct{text-align:right;color:var(--muted)}
.glance-tables{display:flex;flex-wrap:wrap;gap:0 2rem}
.accounts{display:grid;grid-template-columns:repeat(auto-fit,minmax(19rem,1fr));gap:0 2.5rem}
.bars ol{list-style:none;margin:0;padding:0}
.bars li{display:grid;grid-template-columns:minmax(0,1fr) auto 3.4rem;column-gap:.6rem;align-items:baseline;padding:.2rem 0}
.bars .name{overflow-wrap:anywhere}
.bars .amt,.bars .share{text-align:right;font-variant-numeric:tabular-nums}
.bars .share{color:var(--muted)}
.bars svg.bar{grid-column:1/-1;display:block;width:100%;height:.75rem}
.bars .parts{grid-column:1/-1;font-size:.85em;color:var(--muted)}
.bars .total{font-weight:600;margin:.3rem 0 0;border-top:1.5px solid var(--ink);padding-top:.2rem}
.legend svg{width:.9rem;height:.9rem;vertical-align:-.1rem;margin:0 .25rem 0 .6rem}
.legend svg:first-child{margin-left:0}
.none,.note-text{color:var(--muted)}
@media (max-width:30rem){body{padding:.6rem;font-size:14px}table{font-size:13px}th,td{padding:.2rem .3rem}.quarters .note-text{display:block;font-size:.85em}}
@media print{
@page{margin:12mm 11mm}
body{max-width:none;padding:0;font-size:9pt}
h1{font-size:15pt}
h2{font-size:11.5pt;margin:.9rem 0 .4rem}
.glance{break-after:page}
svg.months{width:15cm;max-width:100%}
.scroll{overflow:visible}
tr,.bars li,.legend,.total{break-inside:avoid}
thead{display:table-header-group}
.bymonth table{font-size:6.3pt}
.bymonth th,.bymonth td{padding:.04rem .16rem}
.bymonth th[scope=row]{max-width:2.6cm;overflow:hidden}
}
)css";

std::string Cell(const std::string& key, double value, const char* tag = "td") {
  std::string cls = Cents(value) < 0 ? " class=\"neg\"" : "";
  return "<" + std::string(tag) + cls + " data-fig=\"" + key + "\">" + Amount(value) + "</" + tag + ">";
}

std::string Heading(const YearFigures& f) {
  std::string s = "<header>\n<h1>" + Escaped(f.company.empty() ? "(no company name)" : f.company) + "</h1>\n";
  s += "<p class=\"meta\"><span>Fiscal year beginning " + Escaped(f.monthNames[1]) + " " + Escaped(f.year) +
       "</span> · <span>";
  s += f.lastMonthWithEntries > 0 ? "entries up to " + Escaped(f.lastMonthText) : std::string("no entries yet");
  s += "</span> · <span>made " + Escaped(f.madeOn) + "</span></p>\n</header>\n";
  return s;
}

std::string Glance(const YearFigures& f) {
  static const char* const kRows[] = {"", "I", "E", "P"};
  std::string s = "<section class=\"glance\" aria-labelledby=\"h-glance\">\n<h2 id=\"h-glance\">The year at a glance</h2>\n";
  s += "<figure>" + html::MonthsChart(f) +
       "<figcaption>Each month's income (S/I accounts 1–15), expenses (P/E accounts 1–48) and profit or "
       "loss. Payments on P/E accounts 49–60 are not part of profit/loss.</figcaption></figure>\n";
  s += "<div class=\"glance-tables\">\n<div class=\"scroll\"><table class=\"quarters\">"
       "<caption>Quarters and the year</caption><thead><tr><th scope=\"col\">Period</th>"
       "<th scope=\"col\">Income</th><th scope=\"col\">Expenses</th><th scope=\"col\">Profit/loss</th></tr></thead><tbody>";
  static const char* const kQuarters[] = {"", "1st Qtr", "2nd Qtr", "3rd Qtr", "4th Qtr"};
  for (int q = 1; q <= 4; ++q) {
    s += "<tr><th scope=\"row\">" + std::string(kQuarters[q]) + " <span class=\"note-text\">(" +
         f.monthNames[static_cast<std::size_t>(3 * q - 2)] + "–" + f.monthNames[static_cast<std::size_t>(3 * q)] +
         ")</span></th>";
    for (int r = 1; r <= 3; ++r)
      s += Cell("pl." + std::string(kRows[r]) + ".q" + std::to_string(q),
                f.quarter[static_cast<std::size_t>(r)][static_cast<std::size_t>(q)]);
    s += "</tr>";
  }
  s += "<tr class=\"sum\"><th scope=\"row\">Full year</th>";
  for (int r = 1; r <= 3; ++r) s += Cell("pl." + std::string(kRows[r]) + ".year", f.fullYear[static_cast<std::size_t>(r)]);
  s += "</tr></tbody></table></div>\n";

  s += "<div class=\"scroll\"><table class=\"by-month\"><caption>Months, and the year to date at each month's "
       "end</caption><thead><tr><th scope=\"col\">Month</th><th scope=\"col\">Income</th><th scope=\"col\">Expenses</th>"
       "<th scope=\"col\">Profit/loss</th><th scope=\"col\">Income to date</th><th scope=\"col\">Expenses to date</th>"
       "<th scope=\"col\">Profit/loss to date</th></tr></thead><tbody>";
  for (int m = 1; m <= 12; ++m) {
    s += "<tr><th scope=\"row\">" + Escaped(f.monthNames[static_cast<std::size_t>(m)]) + "</th>";
    for (int r = 1; r <= 3; ++r)
      s += Cell("pl." + std::string(kRows[r]) + ".m" + std::to_string(m),
                f.month[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)]);
    for (int r = 1; r <= 3; ++r)
      s += Cell("pl." + std::string(kRows[r]) + ".d" + std::to_string(m),
                f.toDate[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)]);
    s += "</tr>";
  }
  s += "</tbody></table></div>\n</div>\n</section>\n";
  return s;
}

std::string DisplayTitle(const AccountYear& a) { return a.title.empty() ? "(no title)" : Escaped(a.title); }

html::BarChart PEChart(const YearFigures& f, int first, int last) {
  html::BarChart chart;
  for (int a = first; a <= last; ++a) {
    const AccountYear& account = f.pe[static_cast<std::size_t>(a - 1)];
    chart.items.push_back({a, DisplayTitle(account), account.year, 0, 0});
  }
  return chart;
}

std::string Accounts(const YearFigures& f) {
  std::string s = "<section aria-labelledby=\"h-went\">\n<h2 id=\"h-went\">Where the money went</h2>\n<div class=\"accounts\">\n";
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
  came.split = true;
  for (const AccountYear& account : f.si)
    came.items.push_back({account.number, DisplayTitle(account), account.year, account.detailed, account.quick});
  s += html::AccountBars(came);
  s += "</div>\n</section>\n";
  return s;
}

void AccountRow(std::string& s, const std::string& kind, const AccountYear& a) {
  const std::string key = kind + "." + std::to_string(a.number);
  s += "<tr><td class=\"acct\">" + std::to_string(a.number) + "</td><th scope=\"row\">" + DisplayTitle(a) + "</th>";
  for (int m = 1; m <= 12; ++m) s += Cell(key + ".m" + std::to_string(m), a.months[static_cast<std::size_t>(m)]);
  s += Cell(key + ".year", a.year) + "</tr>";
}

void SumRow(std::string& s, const std::string& key, const std::string& label, const AccountSums& sums) {
  s += "<tr class=\"sum\"><td class=\"acct\"></td><th scope=\"row\">" + label + "</th>";
  for (int m = 1; m <= 12; ++m) s += Cell(key + ".m" + std::to_string(m), sums.months[static_cast<std::size_t>(m)]);
  s += Cell(key + ".year", sums.year) + "</tr>";
}

std::string ByMonth(const YearFigures& f) {
  bool untitled = false;
  auto listed = [&](const AccountYear& a) {
    if (a.titled) return true;
    bool any = Cents(a.year) != 0;
    for (int m = 1; m <= 12; ++m) any = any || Cents(a.months[static_cast<std::size_t>(m)]) != 0;
    untitled = untitled || any;
    return any;
  };
  std::string head = "<thead><tr><th scope=\"col\">Acct</th><th scope=\"col\">Account</th>";
  for (int m = 1; m <= 12; ++m) head += "<th scope=\"col\">" + Escaped(f.monthNames[static_cast<std::size_t>(m)]) + "</th>";
  head += "<th scope=\"col\">Year</th></tr></thead>";

  std::string body;
  body += "<tbody><tr class=\"group\"><th scope=\"rowgroup\" colspan=\"15\">Purchases/expenses (P/E)</th></tr>";
  for (int a = 1; a <= kPEAccounts; ++a) {
    const AccountYear& account = f.pe[static_cast<std::size_t>(a - 1)];
    if (listed(account)) AccountRow(body, "pe", account);
    if (a == kPLAccounts) SumRow(body, "sum.pe1-48", "Subtotal P/E 1–48", f.pePL);
  }
  SumRow(body, "sum.pe49-60", "Subtotal P/E 49–60", f.pePayments);
  SumRow(body, "sum.pe1-60", "Total P/E 1–60", f.peAll);
  body += "</tbody><tbody><tr class=\"group\"><th scope=\"rowgroup\" colspan=\"15\">Sales/income (S/I)</th></tr>";
  for (const AccountYear& account : f.si)
    if (listed(account)) AccountRow(body, "si", account);
  SumRow(body, "sum.si1-15", "Total S/I 1–15", f.siAll);
  body += "</tbody>";

  std::string s = "<section class=\"bymonth\" aria-labelledby=\"h-months\">\n<h2 id=\"h-months\">Account by month</h2>\n";
  s += "<p class=\"note-text\">Every account's total of each month and of the year, with the subtotals of the "
       "month/YTD reports.";
  if (untitled)
    s += " Accounts without a title are shown but, as in the printed month/YTD reports, left out of the subtotals.";
  s += "</p>\n<div class=\"scroll\" role=\"region\" aria-labelledby=\"h-months\" tabindex=\"0\"><table>" + head +
       body + "</table></div>\n</section>\n";
  return s;
}

}  // namespace

std::string YearPage(const YearFigures& f) {
  std::string s;
  s.reserve(96 * 1024);
  const std::string company = Escaped(f.company.empty() ? "Tallimon" : f.company);
  s += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       "<meta name=\"generator\" content=\"Tallimon " +
       std::string(kVersion) + "\">\n<title>" + company + ": the year from " + Escaped(f.monthNames[1]) + " " +
       Escaped(f.year) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  s += html::PatternDefs();
  s += Heading(f);
  s += "<main>\n" + Glance(f) + Accounts(f) + ByMonth(f) + "</main>\n</body>\n</html>\n";
  return s;
}

void ExportHtml(CommandBooks& books, Clock& clock, std::ostream& out) { out << YearPage(GatherYearFigures(books, clock)); }

int ExportHtmlCommand(const CommandOptions& options, std::ostream& out, Clock& clock) {
  GivenDate given(options.date ? CheckedDate(*options.date) : std::string());
  CommandBooks books(options.books);
  ExportHtml(books, options.date ? static_cast<Clock&>(given) : clock, out);
  return exit_status::kOk;
}

}  // namespace tallimon
