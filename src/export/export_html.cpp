// The year page: heading, the year at a glance (the months chart, the
// quarters and the months as figures), where the money went and where it
// came from, and every account month by month. One file: the style sheet
// and the charts are inline, nothing is fetched and no script runs. The
// print style puts the year at a glance alone on the first sheet and keeps
// every table row and bar whole.
#include "export/export_html.h"

#include "command/books_access.h"
#include "command/command_text.h"
#include "console/amounts.h"
#include "export/export_html_charts.h"
#include "shell/version.h"

namespace tallimon {

namespace {

using html::Amount;
using html::Escaped;

const char* const kStyle = R"css(
:root{color-scheme:light dark;--inc:#1f5f82;--exp:#b4541a;--gain:#1b6e2a;--loss:#a31515;--ink:#1d232a;--muted:#56616b;--rule:#d3d9de;--bg:#fff;--ok:#1b6e2a;--bad:#a31515;--exp-bg:#f6d2b8;--gain-bg:#cfe8d0;--loss-bg:#f5c6c6;--quick-bg:#cfe3ee;--halo:#fff}
@media (prefers-color-scheme:dark){:root{--inc:#6cb4de;--exp:#f0a070;--gain:#74cf84;--loss:#ff8f8f;--ink:#e4e8eb;--muted:#a8b2bb;--rule:#3b444d;--bg:#15191d;--ok:#74cf84;--bad:#ff8f8f;--exp-bg:#4d2c16;--gain-bg:#1d3f24;--loss-bg:#4d1d1d;--quick-bg:#1c3a4c;--halo:#15191d}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%;background:var(--bg)}
body{margin:0 auto;max-width:78rem;padding:1rem;font:15px/1.45 system-ui,"Segoe UI",Roboto,"DejaVu Sans",Arial,sans-serif;color:var(--ink);background:var(--bg)}
h1{font-size:1.6rem;margin:0 0 .2rem;overflow-wrap:anywhere}
h2{font-size:1.2rem;margin:1.8rem 0 .6rem;padding-bottom:.2rem;border-bottom:2px solid var(--rule)}
.meta{margin:0;color:var(--muted)}
.meta span{white-space:nowrap}
.verdict{margin:.2rem 0 0;font-weight:600}
.verdict.ok{color:var(--ok)}
.verdict.bad{color:var(--bad)}
figure{margin:0 0 1.2rem}
figcaption{margin:0 0 .4rem}
.defs{position:absolute;width:0;height:0;overflow:hidden}
svg.months{display:block;width:100%;height:auto}
svg.wide{max-width:48rem;font-size:12px}
svg.narrow{display:none;max-width:30rem;font-size:13px}
@media screen and (max-width:40rem){svg.wide{display:none}svg.narrow{display:block}}
svg .inc{fill:var(--inc)}
svg .exp{fill:url(#p-exp);stroke:var(--exp);stroke-width:.8}
svg .gain{fill:url(#p-gain);stroke:var(--gain);stroke-width:.8}
svg .loss{fill:url(#p-loss);stroke:var(--loss);stroke-width:.8}
svg .quick{fill:url(#p-quick);stroke:var(--inc);stroke-width:.8}
svg .ly{fill:var(--ink);stroke:var(--halo);stroke-width:.7}
.pt-exp{fill:var(--exp)}.pt-exp-bg{fill:var(--exp-bg)}.pt-gain{fill:var(--gain)}.pt-gain-bg{fill:var(--gain-bg)}
.pt-loss{stroke:var(--loss)}.pt-loss-bg{fill:var(--loss-bg)}.pt-quick{fill:var(--inc)}.pt-quick-bg{fill:var(--quick-bg)}
svg .grid{stroke:var(--rule);stroke-width:1}
svg .zero{stroke:var(--ink);stroke-width:1.6}
svg text{fill:var(--ink)}
svg .axis{text-anchor:end;font-size:10px;fill:var(--muted)}
svg.narrow .axis{font-size:12px}
svg .month{text-anchor:middle}
svg .note{text-anchor:middle;font-size:16px;fill:var(--muted)}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;margin:0 0 1rem}
caption{text-align:left;font-weight:600;padding:0 0 .3rem}
th,td{padding:.2rem .55rem;text-align:right;white-space:nowrap;border-bottom:1px solid var(--rule)}
th.l,th[scope=row]{text-align:left}
th[scope=row]{font-weight:normal}
th[scope=rowgroup]{text-align:left;padding-top:.7rem}
thead th{border-bottom:2px solid var(--ink);vertical-align:bottom;white-space:normal}
.loss,.neg{color:var(--loss)}
tr.sum th,tr.sum td{font-weight:600;border-top:1.5px solid var(--ink)}
td.acct{text-align:right;color:var(--muted)}
.num{display:none}
.ne{color:var(--muted);font-size:.85em;margin-left:.4rem}
tr.later td,td.later{color:var(--muted)}
.glance-tables{display:flex;flex-wrap:wrap;gap:0 2rem;align-items:flex-start}
.glance-tables .break{flex-basis:100%;height:0}
thead th{max-width:7.5rem}
.accounts{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(19rem,100%),1fr));gap:0 2.5rem}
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
.bymonth table{font-size:12px}
.bymonth th,.bymonth td{padding:.2rem .25rem}
.bymonth th[scope=row]{white-space:normal;min-width:7.5rem}
.bymonth .num{display:inline}
.quarters .note-text{display:block;font-size:.85em}
@media (max-width:64rem){th,td{padding:.2rem .4rem}}
@media (max-width:30rem){body{padding:.6rem;font-size:14px}th,td{padding:.2rem .3rem}}
@media screen and (max-width:40rem){.rf-s{font-size:14px}}
@media screen and (max-width:40rem){
.rf-s,.rf-s tbody,.rf-s caption{display:block;width:100%}
.rf-s thead{display:block;position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
.rf-s tr{display:grid;grid-template-columns:repeat(auto-fill,minmax(9.2rem,1fr));column-gap:.8rem;padding:.3rem 0;border-bottom:1px solid var(--rule)}
.rf-s th[scope=row],.rf-s th[scope=rowgroup]{grid-column:1/-1;font-weight:600;border:0;padding:.1rem 0}
.rf-s td{display:flex;flex-wrap:wrap;justify-content:flex-end;column-gap:.6rem;border:0;padding:.05rem 0}
.rf-s td::before{content:attr(data-label);margin-right:auto;color:var(--muted);text-align:left;white-space:normal}
.rf-s td:empty,.rf-s td.acct{display:none}
.rf-s .num{display:inline}
.rf-s tr.sum th,.rf-s tr.sum td{border:0}
.rf-s tr.sum{border-top:1.5px solid var(--ink)}
}
@media screen and (max-width:64rem){
.rf-m,.rf-m tbody,.rf-m caption{display:block;width:100%}
.rf-m thead{display:block;position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
.rf-m tr{display:grid;grid-template-columns:repeat(auto-fill,minmax(9.2rem,1fr));column-gap:.8rem;padding:.3rem 0;border-bottom:1px solid var(--rule)}
.rf-m th[scope=row],.rf-m th[scope=rowgroup]{grid-column:1/-1;font-weight:600;border:0;padding:.1rem 0}
.rf-m td{display:flex;flex-wrap:wrap;justify-content:flex-end;column-gap:.6rem;border:0;padding:.05rem 0}
.rf-m td::before{content:attr(data-label);margin-right:auto;color:var(--muted);text-align:left;white-space:normal}
.rf-m td:empty,.rf-m td.acct{display:none}
.rf-m .num{display:inline}
.rf-m tr.sum th,.rf-m tr.sum td{border:0}
.rf-m tr.sum{border-top:1.5px solid var(--ink)}
}
@media screen and (max-width:75rem){
.rf-l,.rf-l tbody,.rf-l caption{display:block;width:100%}
.rf-l thead{display:block;position:absolute;width:1px;height:1px;overflow:hidden;clip-path:inset(50%);white-space:nowrap}
.rf-l tr{display:grid;grid-template-columns:repeat(auto-fill,minmax(9.2rem,1fr));column-gap:.8rem;padding:.3rem 0;border-bottom:1px solid var(--rule)}
.rf-l th[scope=row],.rf-l th[scope=rowgroup]{grid-column:1/-1;font-weight:600;border:0;padding:.1rem 0}
.rf-l td{display:flex;flex-wrap:wrap;justify-content:flex-end;column-gap:.6rem;border:0;padding:.05rem 0}
.rf-l td::before{content:attr(data-label);margin-right:auto;color:var(--muted);text-align:left;white-space:normal}
.rf-l td:empty,.rf-l td.acct{display:none}
.rf-l .num{display:inline}
.rf-l tr{grid-template-columns:repeat(auto-fill,minmax(7.5rem,1fr))}
.rf-l td.later{display:none}
.rf-l tr.sum th,.rf-l tr.sum td{border:0}
.rf-l tr.sum{border-top:1.5px solid var(--ink)}
}
@media screen and (max-width:64rem){.rf-m.by3 tr{grid-template-columns:repeat(auto-fill,minmax(max(9.2rem,30%),1fr))}}
@media print{
:root{--inc:#1f5f82;--exp:#b4541a;--gain:#1b6e2a;--loss:#a31515;--ink:#1d232a;--muted:#56616b;--rule:#d3d9de;--bg:#fff;--exp-bg:#f6d2b8;--gain-bg:#cfe8d0;--loss-bg:#f5c6c6;--quick-bg:#cfe3ee;--halo:#fff}
@page{margin:12mm 11mm}
body{max-width:none;padding:0;font-size:9pt}
h1{font-size:15pt}
h2{font-size:11.5pt;margin:.9rem 0 .4rem}
.glance{break-after:page}
.glance h2{margin-top:.4rem}
.glance figure{margin-bottom:.4rem}
svg.wide{width:12.5cm;max-width:100%}
.glance-tables{display:grid;grid-template-columns:1fr 1fr;gap:0 5mm}
.glance .quarters{grid-column:1/-1}
.glance-tables .break{display:none}
.glance-tables table{width:100%}
.glance table{font-size:7.5pt;margin-bottom:.3rem}
.glance th,.glance td{padding:.02rem .2rem}
.glance .ne{margin-left:.2rem}
tr,.bars li,.legend,.total{break-inside:avoid}
thead{display:table-header-group}
.bymonth table,.against table{font-size:6.3pt}
.bymonth th,.bymonth td,.against th,.against td{padding:.04rem .16rem}
.bymonth th[scope=row]{max-width:2.6cm;overflow:hidden}
}
)css";

const char* const kRowKeys[] = {"", "I", "E", "P"};

// A figure cell. Its label names the column where a narrow screen lays the
// row out as a block.
std::string Cell(const std::string& key, double value, const std::string& label, const char* tag = "td",
                 const char* more = "") {
  std::string classes = std::string(Cents(value) < 0 ? "neg" : "") + (*more && Cents(value) < 0 ? " " : "") + more;
  std::string cls = classes.empty() ? "" : " class=\"" + classes + "\"";
  std::string fig = key.empty() ? "" : " data-fig=\"" + key + "\"";
  return "<" + std::string(tag) + cls + " data-label=\"" + label + "\"" + fig + ">" + Amount(value) + "</" + tag +
         ">";
}

std::string Blank(const std::string& label) { return "<td data-label=\"" + label + "\"></td>"; }

std::string ShareCell(const std::string& key, double part, double whole, const std::string& label) {
  const std::string share = html::Share(part, whole);
  if (share.empty()) return "<td data-label=\"" + label + "\">–</td>";
  return "<td" + std::string(share[0] == '-' ? " class=\"neg\"" : "") + " data-label=\"" + label +
         "\" data-fig=\"" + key + "\">" + share + "</td>";
}

std::string Head(const std::vector<std::string>& columns) {
  std::string s = "<thead><tr>";
  for (std::size_t i = 0; i < columns.size(); ++i)
    s += std::string("<th scope=\"col\"") + (i == 0 ? " class=\"l\"" : "") + ">" + columns[i] + "</th>";
  return s + "</tr></thead>";
}

std::string Heading(const YearFigures& f) {
  std::string s = "<header>\n<h1>" + Escaped(f.company.empty() ? "(no company name)" : f.company) + "</h1>\n";
  s += "<p class=\"meta\"><span>Fiscal year beginning " + Escaped(f.monthNames[1]) + " " + Escaped(f.year) +
       "</span> · <span>";
  s += f.lastMonthWithEntries > 0 ? "entries " + Escaped(f.monthNames[1]) + " to " + Escaped(f.lastMonthText)
                                  : std::string("no entries yet");
  s += "</span> · <span>made <time datetime=\"" + Escaped(f.madeOn) + "\">" + Escaped(f.madeOn) + "</time></span>";
  if (f.last) s += " · <span>beside last year, " + Escaped(f.last->year) + " (kept in " + Escaped(f.lastFolder) + "/)</span>";
  s += "</p>\n";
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

bool Later(const YearFigures& f, int m) { return m > f.lastMonthWithEntries; }

std::string MonthHead(const YearFigures& f, int m) {
  return "<th scope=\"row\">" + Escaped(f.monthNames[static_cast<std::size_t>(m)]) +
         (Later(f, m) ? "<span class=\"ne\">no entries yet</span>" : "") + "</th>";
}

std::string Glance(const YearFigures& f) {
  std::string s = "<section class=\"glance\" aria-labelledby=\"h-glance\">\n<h2 id=\"h-glance\">The year at a glance</h2>\n";
  s += "<figure>" + html::MonthsChart(f, false) + html::MonthsChart(f, true) +
       "<figcaption>Each month's income (S/I accounts 1–15), expenses (P/E accounts 1–48) and profit or loss" +
       std::string(f.last ? ", with a mark at last year's figure" : "") +
       ". Payments on P/E accounts 49–60 are not part of profit/loss.</figcaption></figure>\n";
  const std::vector<std::string> cols = {"Income", "Expenses", "Profit/loss", "Margin", "Left after payments"};
  s += "<div class=\"glance-tables\">\n<table class=\"quarters rf-s\"><caption>Quarters and the year</caption>" +
       Head({"Period", cols[0], cols[1], cols[2], cols[3], cols[4]}) + "<tbody>";
  static const char* const kQuarters[] = {"", "1st Qtr", "2nd Qtr", "3rd Qtr", "4th Qtr"};
  for (int q = 1; q <= 4; ++q) {
    const std::size_t qi = static_cast<std::size_t>(q);
    s += "<tr><th scope=\"row\">" + std::string(kQuarters[q]) + " <span class=\"note-text\">(" +
         f.monthNames[static_cast<std::size_t>(3 * q - 2)] + "–" + f.monthNames[static_cast<std::size_t>(3 * q)] +
         ")</span></th>";
    for (int r = 1; r <= 3; ++r)
      s += Cell("pl." + std::string(kRowKeys[r]) + ".q" + std::to_string(q), f.quarter[static_cast<std::size_t>(r)][qi],
                cols[static_cast<std::size_t>(r - 1)]);
    s += ShareCell("pl.M.q" + std::to_string(q), f.quarter[3][qi], f.quarter[1][qi], cols[3]);
    s += Cell("pl.C.q" + std::to_string(q), f.cashQuarter[qi], cols[4]) + "</tr>";
  }
  s += "<tr class=\"sum\"><th scope=\"row\">Full year</th>";
  for (int r = 1; r <= 3; ++r)
    s += Cell("pl." + std::string(kRowKeys[r]) + ".year", f.fullYear[static_cast<std::size_t>(r)],
              cols[static_cast<std::size_t>(r - 1)]);
  s += ShareCell("pl.M.year", f.fullYear[3], f.fullYear[1], cols[3]);
  s += Cell("pl.C.year", f.cashYear, cols[4]) + "</tr></tbody></table>\n<div class=\"break\"></div>\n";

  s += "<table class=\"by-month rf-s\"><caption>Months</caption>" +
       Head({"Month", cols[0], cols[1], cols[2], cols[3], cols[4]}) + "<tbody>";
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

// This year's month or year to date against last year's, with the change.
std::string Against(const YearFigures& f, bool toDate) {
  const YearFigures& l = *f.last;
  const std::string& y = Escaped(f.year);
  const std::string& ly = Escaped(l.year);
  static const char* const kWhat[] = {"", "Income", "Expenses", "Profit/loss"};
  const std::string to = toDate ? " to date" : "";
  std::vector<std::string> head = {"Month"};
  for (int r = 1; r <= 3; ++r) {
    head.push_back(std::string(kWhat[r]) + to + " " + y);
    head.push_back(std::string(kWhat[r]) + to + " " + ly);
    head.push_back(std::string(kWhat[r]) + to + ", change");
  }
  // Laid out as blocks, a row keeps this year, last year and the change
  // of one figure on a line where the screen is wide enough for three.
  std::string s = "<table class=\"rf-m by3\"><caption>" +
                  std::string(toDate ? "The year to date at each month's end" : "Month by month") + ", " + y +
                  " against " + ly + "</caption>" + Head(head) + "<tbody>";
  const char* const period = toDate ? ".d" : ".m";
  for (int m = 1; m <= 12; ++m) {
    const std::size_t mi = static_cast<std::size_t>(m);
    s += std::string(Later(f, m) ? "<tr class=\"later\">" : "<tr>") + MonthHead(f, m);
    for (int r = 1; r <= 3; ++r) {
      const std::size_t ri = static_cast<std::size_t>(r);
      const std::string key = "pl." + std::string(kRowKeys[r]) + period + std::to_string(m);
      const double mine = toDate ? f.toDate[ri][mi] : f.month[ri][mi];
      const double theirs = toDate ? l.toDate[ri][mi] : l.month[ri][mi];
      if (Later(f, m))
        s += Blank(head[3 * ri - 2]);
      else
        s += Cell("", mine, head[3 * ri - 2]);
      s += Cell("ly." + key, theirs, head[3 * ri - 1]);
      if (Later(f, m))
        s += Blank(head[3 * ri]);
      else
        s += Cell("ch." + key, SnapToZero(mine - theirs), head[3 * ri]);
    }
    s += "</tr>";
  }
  if (!toDate) {
    const bool whole = f.lastMonthWithEntries == 12;
    s += "<tr class=\"sum\"><th scope=\"row\">Full year</th>";
    for (int r = 1; r <= 3; ++r) {
      const std::size_t ri = static_cast<std::size_t>(r);
      const std::string key = "pl." + std::string(kRowKeys[r]) + ".year";
      s += whole ? Cell("", f.fullYear[ri], head[3 * ri - 2]) : Blank(head[3 * ri - 2]);
      s += Cell("ly." + key, l.fullYear[ri], head[3 * ri - 1]);
      s += whole ? Cell("ch." + key, SnapToZero(f.fullYear[ri] - l.fullYear[ri]), head[3 * ri]) : Blank(head[3 * ri]);
    }
    s += "</tr>";
  }
  s += "</tbody></table>\n";
  return s;
}

std::string DisplayTitle(const AccountYear& a) { return a.title.empty() ? "(no title)" : Escaped(a.title); }

bool AllZero(const AccountYear& a) {
  bool zero = Cents(a.year) == 0;
  for (int m = 1; m <= 12; ++m) zero = zero && Cents(a.months[static_cast<std::size_t>(m)]) == 0;
  return zero;
}

// A year's months 1..through of one account, added as the running Prior.
double ToDate(const AccountYear& a, int through) {
  double sum = 0;
  for (int m = 1; m <= through; ++m) sum = SnapToZero(sum + a.months[static_cast<std::size_t>(m)]);
  return sum;
}

std::string AccountsAgainst(const YearFigures& f) {
  const YearFigures& l = *f.last;
  const int through = f.lastMonthWithEntries;
  const std::string y = Escaped(f.year), ly = Escaped(l.year);
  const std::string upTo = through == 0 || through == 12 ? ""
                           : ", " + Escaped(f.monthNames[1]) + (through > 1 ? "–" + Escaped(f.monthNames[static_cast<std::size_t>(through)]) : "");
  const std::vector<std::string> head = {"Acct", "Account", y + upTo, ly + upTo, "Change", ly + ", full year"};
  std::string s = "<table class=\"accounts-against rf-s\"><caption>Each account, " + y + " against " + ly +
                  (upTo.empty() ? "" : " over the same months") + "</caption><thead><tr><th scope=\"col\">Acct</th>"
                  "<th scope=\"col\" class=\"l\">Account</th>";
  for (std::size_t c = 2; c < head.size(); ++c) s += "<th scope=\"col\">" + head[c] + "</th>";
  s += "</tr></thead>";
  struct Group {
    const char* title;
    const char* kind;
    const std::vector<AccountYear>* mine;
    const std::vector<AccountYear>* theirs;
    int first, last;
  };
  for (const Group& g : {Group{"Expenses, P/E 1–48", "pe", &f.pe, &l.pe, 1, kPLAccounts},
                         Group{"Payments, P/E 49–60", "pe", &f.pe, &l.pe, kPLAccounts + 1, kPEAccounts},
                         Group{"Income, S/I 1–15", "si", &f.si, &l.si, 1, kSIAccounts}}) {
    s += "<tbody><tr class=\"group\"><th scope=\"rowgroup\" colspan=\"6\">" + std::string(g.title) + "</th></tr>";
    bool any = false;
    for (int a = g.first; a <= g.last; ++a) {
      const AccountYear& mine = (*g.mine)[static_cast<std::size_t>(a - 1)];
      const AccountYear& theirs = (*g.theirs)[static_cast<std::size_t>(a - 1)];
      if (AllZero(mine) && AllZero(theirs)) continue;
      any = true;
      const std::string key = std::string(g.kind) + "." + std::to_string(a);
      const double now = ToDate(mine, through), then = ToDate(theirs, through);
      s += "<tr><td class=\"acct\">" + std::to_string(a) + "</td><th scope=\"row\"><span class=\"num\">" + std::to_string(a) +
           ". </span>" + DisplayTitle(mine) + "</th>" + Cell("", now, head[2]) + Cell("ly." + key + ".td", then, head[3]) +
           Cell("ch." + key + ".td", SnapToZero(now - then), head[4]) + Cell("ly." + key + ".year", theirs.year, head[5]) +
           "</tr>";
    }
    if (!any) s += "<tr><td class=\"acct\"></td><th scope=\"row\" colspan=\"5\" class=\"none\">No figures in either year.</th></tr>";
    s += "</tbody>";
  }
  s += "</table>\n";
  return s;
}

std::string LastYear(const YearFigures& f) {
  if (!f.last) return "";
  std::string s = "<section class=\"against\" aria-labelledby=\"h-against\">\n<h2 id=\"h-against\">This year against "
                  "last</h2>\n";
  s += "<p class=\"note-text\">Last year's figures are those of its books as the new-year set-up kept them in " +
       Escaped(f.lastFolder) + "/. A month without entries yet has no change.</p>\n";
  s += Against(f, false) + Against(f, true) + AccountsAgainst(f);
  s += "</section>\n";
  return s;
}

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

void AccountRow(std::string& s, const std::string& kind, const YearFigures& f, const AccountYear& a) {
  const std::string key = kind + "." + std::to_string(a.number);
  s += "<tr><th scope=\"row\"><span class=\"num\">" + std::to_string(a.number) + ". </span>" + DisplayTitle(a) +
       "</th>";
  for (int m = 1; m <= 12; ++m)
    s += Cell(key + ".m" + std::to_string(m), a.months[static_cast<std::size_t>(m)],
              Escaped(f.monthNames[static_cast<std::size_t>(m)]), "td", Later(f, m) ? "later" : "");
  s += Cell(key + ".year", a.year, "Year") + "</tr>";
}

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
  std::string s;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!s.empty()) s += ", ";
    s += std::to_string(numbers[i]);
    if (j > i) s += (j == i + 1 ? ", " : "–") + std::to_string(numbers[j]);
    i = j + 1;
  }
  return s;
}

std::string ByMonth(const YearFigures& f) {
  bool untitled = false;
  std::vector<int> zeroPE, zeroSI;
  std::string head = "<thead><tr><th scope=\"col\" class=\"l\">Account</th>";
  for (int m = 1; m <= 12; ++m) head += "<th scope=\"col\">" + Escaped(f.monthNames[static_cast<std::size_t>(m)]) + "</th>";
  head += "<th scope=\"col\">Year</th></tr></thead>";

  std::string body;
  body += "<tbody><tr class=\"group\"><th scope=\"rowgroup\" colspan=\"14\">Purchases/expenses (P/E)</th></tr>";
  for (int a = 1; a <= kPEAccounts; ++a) {
    const AccountYear& account = f.pe[static_cast<std::size_t>(a - 1)];
    if (AllZero(account)) {
      zeroPE.push_back(a);
    } else {
      untitled = untitled || !account.titled;
      AccountRow(body, "pe", f, account);
    }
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
  s += "<main>\n" + Glance(f) + LastYear(f) + Accounts(f) + ByMonth(f) + "</main>\n</body>\n</html>\n";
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
