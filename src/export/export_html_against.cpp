// This year against last, from the books the new-year set-up kept: each
// month's and each year to date's income, expenses and profit or loss with
// the change, and each account's months so far against the same months of
// last year. Months not entered yet show last year's figures alone.
#include "command/command_text.h"
#include "books/money.h"
#include "export/export_html_parts.h"

namespace tallimon::html {

namespace {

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

// A year's months 1..through of one account, added as the running Prior.
double ToDate(const AccountYear& a, int through) {
  double sum = 0;
  for (int m = 1; m <= through; ++m) sum = SnapToZero(sum + a.months[static_cast<std::size_t>(m)]);
  return sum;
}

// Each account's months so far against the same months of last year, and
// last year's whole year; before this year has entries, last year's alone.
std::string AccountsAgainst(const YearFigures& f) {
  const YearFigures& l = *f.last;
  const int through = f.lastMonthWithEntries;
  const std::string y = Escaped(f.year), ly = Escaped(l.year);
  const std::string upTo =
      through == 12 ? ""
                    : ", " + Escaped(f.monthNames[1]) +
                          (through > 1 ? "–" + Escaped(f.monthNames[static_cast<std::size_t>(through)]) : "");
  std::vector<std::string> head = {"Acct", "Account"};
  if (through > 0) head.insert(head.end(), {y + upTo, ly + upTo, "Change"});
  head.push_back(ly + ", full year");
  std::string s = "<table class=\"accounts-against rf-s\"><caption>Each account, " +
                  (through > 0 ? y + " against " + ly + (upTo.empty() ? "" : " over the same months")
                               : ly + " (" + y + " has no entries yet)") +
                  "</caption><thead><tr><th scope=\"col\">Acct</th><th scope=\"col\" class=\"l\">Account</th>";
  for (std::size_t c = 2; c < head.size(); ++c) s += "<th scope=\"col\">" + head[c] + "</th>";
  s += "</tr></thead>";
  struct Group {
    const char* title;
    const char* kind;
    const std::vector<AccountYear>* mine;
    const std::vector<AccountYear>* theirs;
    int first, last;
  };
  const std::string columns = std::to_string(head.size());
  for (const Group& g : {Group{"Expenses, P/E 1–48", "pe", &f.pe, &l.pe, 1, kPLAccounts},
                         Group{"Payments, P/E 49–60", "pe", &f.pe, &l.pe, kPLAccounts + 1, kPEAccounts},
                         Group{"Income, S/I 1–15", "si", &f.si, &l.si, 1, kSIAccounts}}) {
    s += "<tbody><tr class=\"group\"><th scope=\"rowgroup\" colspan=\"" + columns + "\">" + g.title + "</th></tr>";
    bool any = false;
    for (int a = g.first; a <= g.last; ++a) {
      const AccountYear& mine = (*g.mine)[static_cast<std::size_t>(a - 1)];
      const AccountYear& theirs = (*g.theirs)[static_cast<std::size_t>(a - 1)];
      if (AllZero(mine) && AllZero(theirs)) continue;
      any = true;
      const std::string key = std::string(g.kind) + "." + std::to_string(a);
      s += "<tr><td class=\"acct\">" + std::to_string(a) + "</td><th scope=\"row\"><span class=\"num\">" +
           std::to_string(a) + ". </span>" + DisplayTitle(mine) + "</th>";
      if (through > 0) {
        const double now = ToDate(mine, through), then = ToDate(theirs, through);
        s += Cell("", now, head[2]) + Cell("ly." + key + ".td", then, head[3]) +
             Cell("ch." + key + ".td", SnapToZero(now - then), head[4]);
      }
      s += Cell("ly." + key + ".year", theirs.year, head.back()) + "</tr>";
    }
    if (!any)
      s += "<tr><td class=\"acct\"></td><th scope=\"row\" colspan=\"" + std::to_string(head.size() - 1) +
           "\" class=\"none\">No figures in either year.</th></tr>";
    s += "</tbody>";
  }
  s += "</table>\n";
  return s;
}

}  // namespace

std::string LastYearSection(const YearFigures& f) {
  if (!f.last) return "";
  std::string s = "<section class=\"against\" aria-labelledby=\"h-against\">\n<h2 id=\"h-against\">This year against "
                  "last</h2>\n";
  s += "<p class=\"note-text\">Last year's figures are those of its books as the new-year set-up kept them in " +
       Escaped(f.lastFolder) + "/. A month without entries yet has no change.</p>\n";
  s += Against(f, false) + Against(f, true) + AccountsAgainst(f);
  s += "</section>\n";
  return s;
}

}  // namespace tallimon::html
