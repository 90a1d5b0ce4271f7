// The year page's table cells and row heads.
#include "command/command_text.h"
#include "export/export_html_parts.h"

namespace tallimon::html {

// Slot 0 is a blank, so the P/L row numbers 1 to 3 index the array directly. The header's extern
// declaration gives this const array its external linkage.
const char* const kRowKeys[4] = {"", "I", "E", "P"};

std::string Cell(const std::string& key, double value, const std::string& label, const char* tag,
                 const char* more) {
  // The sign is taken in whole cents, as Amount prints it, so class and text agree.
  std::string classes = Cents(value) < 0 ? "neg" : "";
  // more must not be null; empty adds nothing. A negative value with "later" gives "neg later".
  if (*more) {
    if (!classes.empty()) classes += ' ';
    classes += more;
  }
  std::string s = "<";
  s += tag;
  if (!classes.empty()) s += " class=\"" + classes + "\"";
  s += " data-label=\"" + label + "\"";
  if (!key.empty()) s += " data-fig=\"" + key + "\"";
  s += '>';
  s += Amount(value);
  s += "</";
  s += tag;
  s += '>';
  return s;
}

// Nothing may stand between the tags: the reflow rules hide a cell by td:empty.
std::string Blank(const std::string& label) { return "<td data-label=\"" + label + "\"></td>"; }

std::string ShareCell(const std::string& key, double part, double whole, const std::string& label) {
  const std::string share = Share(part, whole);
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

// Without entries lastMonthWithEntries is 0, so every month is later; an empty month before the
// last one with entries is not.
bool Later(const YearFigures& f, int m) { return m > f.lastMonthWithEntries; }

std::string MonthHead(const YearFigures& f, int m) {
  return "<th scope=\"row\">" + Escaped(f.monthNames[static_cast<std::size_t>(m)]) +
         (Later(f, m) ? "<span class=\"ne\">no entries yet</span>" : "") + "</th>";
}

std::string DisplayTitle(const AccountYear& a) { return a.title.empty() ? "(no title)" : Escaped(a.title); }

bool AllZero(const AccountYear& a) {
  // Months of 100.00 and -100.00 can leave the year at 0.00, so the months are checked too.
  bool zero = Cents(a.year) == 0;
  for (int m = 1; m <= 12; ++m) zero = zero && Cents(a.months[static_cast<std::size_t>(m)]) == 0;
  return zero;
}

}  // namespace tallimon::html
