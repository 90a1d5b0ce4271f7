// The told lines of a change set read into their parts, each number within
// the range the book files hold (see told_lines.h).
#include "history/told_lines.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cmath>
#include <cstring>

#include "books/book_sizes.h"
#include "books/ledger_state.h"
#include "history/history_file.h"
#include "history/history_reader.h"

namespace tallimon {

namespace {

// The program writes no summary or titles line past these, and a month file
// has fewer lines still: a line number beyond them is no line of the books.
constexpr int kSummaryLines = 1 + 12 * (kPEAccounts + kSIAccounts);
constexpr int kTitleLines = kPEAccounts + kSIAccounts;
constexpr int kMostLines = 100000;
// What a book file's amount stays below (the readers refuse larger ones).
constexpr double kAmountBound = 1e10;

int MonthOf(std::string_view name) { return CalendarMonthNumber(name) - 1; }

// The month files' places among kHistoryBookNames follow the titles' and
// the summary's.
constexpr int kTitlesIndex = 0, kSummaryIndex = 1, kFirstMonthIndex = 2;

// Takes the word (known when the program is built: compared in place, as
// the checks of a history do for every line) off the front of text; false
// when it is not there.
template <std::size_t N>
bool Take(std::string_view& text, const char (&prefix)[N]) {
  if (text.size() < N - 1 || std::memcmp(text.data(), prefix, N - 1) != 0) return false;
  text.remove_prefix(N - 1);
  return true;
}

// Takes a whole number up to the stop (taken too).
bool TakeWhole(std::string_view& text, char stop, int lowest, int highest, int& value) {
  {
    // As the writer puts it (up to nine digits, no sign, no leading zero):
    // read in the same pass that finds its end. Anything else, the way
    // below, which refuses it or reads it the same.
    std::size_t end = 0;
    int n = 0;
    for (; end < text.size() && end < 9 && text[end] >= '0' && text[end] <= '9'; ++end) n = n * 10 + (text[end] - '0');
    if (end > 0 && end < text.size() && text[end] == stop && (end == 1 || text[0] != '0') && n >= lowest &&
        n <= highest) {
      value = n;
      text.remove_prefix(end + 1);
      return true;
    }
  }
  // A whole number has at most ten characters: no call to find its end.
  std::size_t end = 0;
  while (end < text.size() && end < 11 && text[end] != stop) ++end;
  if (end == text.size() || text[end] != stop || !ParseWhole(text.substr(0, end), lowest, highest, value)) return false;
  text.remove_prefix(end + 1);
  return true;
}

// Takes " P/E A" or " S/I A" of the kind and account given, then ": ".
bool TakeCell(std::string_view& text, bool pe, int account) {
  int value = 0;
  if (!(pe ? Take(text, " P/E ") : Take(text, " S/I ")) || !TakeWhole(text, ':', 1, 999, value) || value != account)
    return false;
  return Take(text, " ");
}

// "OLD -> NEW", split at the first arrow outside quotes.
bool SplitArrow(std::string_view text, std::string_view& before, std::string_view& after) {
  bool quoted = false;
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && text.substr(i, 4) == " -> ") {
      before = text.substr(0, i);
      after = text.substr(i + 4);
      return true;
    }
  }
  return false;
}

std::string Cell(std::string_view rest, ToldLine& told, bool amounts) {
  if (!SplitArrow(rest, told.before, told.after)) return "a change of a cell without its arrow";
  if (amounts ? !(IsAmountText(told.before) && IsAmountText(told.after))
              : !(IsBookTextForm(told.before) && IsBookTextForm(told.after)))
    return amounts ? "an amount no book file holds" : "a text no book file holds";
  return "";
}

// MON P/E|S/I entry ... or entries ..., MON quick ..., MON comment ...
std::string MonthLine(std::string_view line, std::string_view rest, int month, ToldLine& told) {
  told.file = kFirstMonthIndex + month;
  const bool pe = Take(rest, "P/E ");
  if (pe || Take(rest, "S/I ")) {
    told.part = pe ? FilePart::kPE : FilePart::kSI;
    const int accounts = pe ? kPEAccounts : kSIAccounts;
    if (Take(rest, "entry ")) {
      told.kind = ToldLine::kEntry;
      if (!TakeWhole(rest, ' ', 1, kEntrySlots, told.number)) return "an entry number outside 1 to 200";
      if (Take(rest, "added: "))
        told.how = ToldLine::kAdded;
      else if (Take(rest, "deleted: "))
        told.how = ToldLine::kDeleted;
      else if (Take(rest, "was: "))
        told.how = ToldLine::kWas;
      else if (Take(rest, "now: "))
        told.how = ToldLine::kNow;
      else
        return "an entry line of no kind the program writes";
      told.form = rest;
      if (!IsEntryForm(rest, accounts)) return "an entry no entry list holds";
      return "";
    }
    if (Take(rest, "entries ")) {
      told.kind = ToldLine::kSorted;
      if (!TakeWhole(rest, ' ', 1, kEntrySlots, told.number) || !Take(rest, "to ") ||
          !TakeWhole(rest, ' ', told.number + 1, kEntrySlots, told.last) || !Take(rest, "sorted:"))
        return "a sort of entries outside 1 to 200";
      told.order = rest;
      // Each entry of the run in one new place exactly.
      std::bitset<kEntrySlots + 1> seen;
      int count = 0;
      while (!rest.empty()) {
        int place = 0;
        if (!Take(rest, " ")) return "a sort that is not an order of its entries";
        const std::size_t end = rest.find(' ');
        if (!ParseWhole(rest.substr(0, end), told.number, told.last, place) || seen[static_cast<std::size_t>(place)])
          return "a sort that is not an order of its entries";
        seen[static_cast<std::size_t>(place)] = true;
        ++count;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
      }
      if (count != told.last - told.number + 1) return "a sort that is not an order of its entries";
      return "";
    }
    return "an entry line of no kind the program writes";
  }
  if (Take(rest, "quick day ")) {
    told.kind = ToldLine::kQuick;
    if (!TakeWhole(rest, ' ', 1, kDays, told.number) || !Take(rest, "S/I ") ||
        !TakeWhole(rest, ':', 1, kSIAccounts, told.account) || !Take(rest, " "))
      return "a quick amount outside days 1 to 31 and S/I accounts 1 to 15";
    told.label = line.substr(0, line.size() - rest.size() - 2);
    return Cell(rest, told, true);
  }
  if (Take(rest, "comment day ")) {
    told.kind = ToldLine::kComment;
    if (!TakeWhole(rest, ':', 1, kDays, told.number) || !Take(rest, " ")) return "a comment outside days 1 to 31";
    told.label = line.substr(0, line.size() - rest.size() - 2);
    return Cell(rest, told, false);
  }
  return "a line of no kind the program writes";
}

// SUMMARY first line: ..., SUMMARY line L, CELL: ..., SUMMARY line L: ...
std::string SummaryLine(std::string_view line, std::string_view rest, ToldLine& told) {
  told.kind = ToldLine::kSummary;
  told.file = kSummaryIndex;
  if (Take(rest, "first line: ")) {
    told.number = 1;
    told.label = line.substr(0, line.size() - rest.size() - 2);
    return Cell(rest, told, false);
  }
  const std::size_t colon = rest.find(": ");
  const std::size_t comma = rest.find(", ");
  if (!Take(rest, "line ") || colon == std::string_view::npos) return "a summary line of no kind the program writes";
  if (comma != std::string_view::npos && comma < colon) {
    if (!TakeWhole(rest, ',', 2, kSummaryLines, told.number)) return "a summary line outside the summary";
    // The cell the line number names: its kind and account, and a month.
    const int i = told.number - 2;
    const bool pe = i < 12 * kPEAccounts;
    const int perMonth = pe ? kPEAccounts : kSIAccounts;
    const int j = pe ? i : i - 12 * kPEAccounts;
    std::string_view after = rest;
    bool named = false;
    if (after.size() > 4 && after[0] == ' ' && MonthOf(after.substr(1, 3)) >= 0) {
      after.remove_prefix(4);
      named = true;
    } else if (Take(after, " month ")) {
      // A summary whose first line gives no starting month.
      const std::size_t space = std::min(after.find(' '), after.size());
      int month = 0;
      named = ParseWhole(after.substr(0, space), 1, 12, month) && month == j / perMonth + 1;
      after.remove_prefix(space);
    }
    if (!named || !TakeCell(after, pe, j % perMonth + 1)) return "a summary line named for a cell it is not";
    told.label = line.substr(0, line.size() - after.size() - 2);
    return Cell(after, told, true);
  }
  if (!TakeWhole(rest, ':', kSummaryLines + 1, kMostLines, told.number) || !Take(rest, " "))
    return "a summary line outside the summary";
  told.label = line.substr(0, line.size() - rest.size() - 2);
  return Cell(rest, told, false);
}

// ACCTNAME line L, P/E|S/I A: OLD -> NEW
std::string TitleLine(std::string_view line, std::string_view rest, ToldLine& told) {
  told.kind = ToldLine::kTitle;
  told.file = kTitlesIndex;
  if (!TakeWhole(rest, ',', 1, kTitleLines, told.number)) return "a title line outside the titles";
  told.label = line.substr(0, line.size() - rest.size() - 1);
  const bool pe = told.number <= kPEAccounts;
  if (!TakeCell(rest, pe, pe ? told.number : told.number - kPEAccounts))
    return "a title line named for an account it is not";
  return Cell(rest, told, false);
}

// NAME line L removed|added: TEXT, NAME changed outside the program,
// NAME replaced
std::string FileLine(std::string_view rest, ToldLine& told) {
  const std::size_t space = rest.find(' ');
  told.file = HistoryBookIndex(rest.substr(0, space));
  if (space == std::string_view::npos || told.file < 0) return "a line of no kind the program writes";
  rest.remove_prefix(space + 1);
  if (rest == "changed outside the program") {
    told.kind = ToldLine::kOutside;
    return "";
  }
  if (rest == "replaced") {
    told.kind = ToldLine::kReplaced;
    return "";
  }
  told.kind = ToldLine::kFileLine;
  if (!Take(rest, "line ") || !TakeWhole(rest, ' ', 1, kMostLines, told.number))
    return "a line number outside the books' files";
  if (Take(rest, "removed: "))
    told.how = ToldLine::kRemoved;
  else if (Take(rest, "added: "))
    told.how = ToldLine::kAdded;
  else
    return "a line of no kind the program writes";
  told.form = rest;
  if (!IsBookTextForm(rest)) return "a text no book file holds";
  return "";
}

}  // namespace

bool ParseWhole(std::string_view text, int lowest, int highest, int& value, bool leadingZeros) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = negative ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 9 || (negative && lowest >= 0)) return false;
  if (!leadingZeros && digits.size() > 1 && digits[0] == '0') return false;
  int n = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (negative) n = -n;
  if (n < lowest || n > highest) return false;
  value = n;
  return true;
}

bool IsAmountText(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 40) return false;
  {
    // The amounts the writer puts (a sign, fewer than ten digits before
    // the point, no exponent) are below the bound whatever their digits:
    // told so without the copy the other forms need.
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const std::size_t wholeFrom = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    const std::size_t whole = i - wholeFrom;
    std::size_t fraction = 0;
    if (i < text.size() && text[i] == '.')
      for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++fraction;
    if (i == text.size() && whole < 10 && whole + fraction > 0) return true;
  }
  char number[41];
  std::size_t n = 0, digits = 0;
  std::size_t i = 0;
  if (text[i] == '-' || text[i] == '+') {
    if (text[i] == '-') number[n++] = '-';
    ++i;
  }
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) number[n++] = text[i];
  if (i < text.size() && text[i] == '.')
    for (number[n++] = text[i++]; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
      number[n++] = text[i];
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    number[n++] = 'e';
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) number[n++] = text[i++];
    const std::size_t start = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) number[n++] = text[i];
    if (i == start) return false;
  }
  if (i != text.size()) return false;
  // Fewer than ten digits before the point and no exponent: below the
  // bound whatever they are.
  const std::size_t point = std::string_view(number, n).find('.');
  const std::size_t whole = (point == std::string_view::npos ? n : point) - (number[0] == '-' ? 1 : 0);
  if (whole < 10 && std::string_view(number, n).find('e') == std::string_view::npos) return true;
  double value = 0;
  const auto [end, ec] = std::from_chars(number, number + n, value);
  return ec == std::errc() && end == number + n && std::isfinite(value) && std::fabs(value) < kAmountBound;
}

bool IsBookTextForm(std::string_view text, std::size_t width) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127 && c != '\\') {
      // Plain ASCII, nearly every byte of a told text.
      ++i;
      continue;
    }
    const int byte = NextBookByte(text, i);
    if (byte < 0 || byte == '\r' || byte == '\n') return false;
  }
  return count <= width;
}

bool IsEntryForm(std::string_view form, int accounts) {
  if (Take(form, "raw ")) return IsBookTextForm(form);
  int day = 0, account = 0;
  if (!TakeWhole(form, ' ', 1, kDays, day)) return false;
  for (const std::size_t width : {std::size_t{kPaidToWidth}, std::size_t{kCommentWidth}, std::size_t{kCheckWidth}}) {
    if (!Take(form, "\"")) return false;
    const std::size_t close = form.find('"');
    if (close == std::string_view::npos || !IsBookTextForm(form.substr(0, close), width)) return false;
    form.remove_prefix(close + 1);
    if (!Take(form, " ")) return false;
  }
  if (!TakeWhole(form, ' ', 1, accounts, account)) return false;
  return form.find_first_of(" \"") == std::string_view::npos && IsAmountText(form);
}

std::string ParseToldLine(std::string_view line, ToldLine& told) {
  told = ToldLine{};
  if (line.size() > 4 && line[3] == ' ') {
    const int month = MonthOf(line.substr(0, 3));
    if (month >= 0) return MonthLine(line, line.substr(4), month, told);
  }
  std::string_view rest = line;
  if (Take(rest, "SUMMARY ")) return SummaryLine(line, rest, told);
  if (Take(rest, "ACCTNAME line ")) return TitleLine(line, rest, told);
  return FileLine(rest, told);
}

std::string ToldLineCheck(std::string_view line, int& file) {
  if (line.size() > kLongestToldLine) return "a line longer than any the program writes";
  ToldLine told;
  std::string why = ParseToldLine(line, told);
  file = told.file;
  return why;
}

}  // namespace tallimon
