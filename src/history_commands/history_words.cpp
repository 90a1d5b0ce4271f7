// The history's lines told as the screens tell the books (see
// history_words.h).
#include "history_commands/history_words.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "books/book_sizes.h"
#include "books/errors.h"
#include "books/ledger_state.h"
#include "books/money.h"
#include "command/command_text.h"
#include "datafiles/company_files.h"

namespace tallimon {

namespace {

constexpr std::string_view kArrow = " \xE2\x86\x92 ";  // " → "

// The lines are read by hand, never by a pattern engine: HISTORY.TXT is a
// stranger's file, and a listing of a year's history reads every line.
// Each reader below takes a line of exactly one form and nothing else; a
// line of no form is given as it stands.

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
// The blanks of the "C" locale: space, tab, LF, VT, FF, CR.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Takes the text off the front of rest; false, rest as it was, when it is
// not there.
inline bool Take(std::string_view& rest, std::string_view text) {
  if (!rest.starts_with(text)) return false;
  rest.remove_prefix(text.size());
  return true;
}

// Takes one or more digits (after a minus, when allowed) off the front.
inline bool TakeDigits(std::string_view& rest, std::string_view& digits, bool minus = false) {
  std::size_t end = minus && !rest.empty() && rest[0] == '-' ? 1 : 0;
  const std::size_t first = end;
  while (end < rest.size() && IsDigit(rest[end])) ++end;
  if (end == first) return false;
  digits = rest.substr(0, end);
  rest.remove_prefix(end);
  return true;
}

// "MON " at the front: three capitals and a space.
inline bool TakeMonth(std::string_view& rest, std::string_view& month) {
  if (rest.size() < 4 || !IsUpper(rest[0]) || !IsUpper(rest[1]) || !IsUpper(rest[2]) || rest[3] != ' ') return false;
  month = rest.substr(0, 3);
  rest.remove_prefix(4);
  return true;
}

// "P/E " or "S/I " at the front.
inline bool TakeKind(std::string_view& rest, std::string_view& kind) {
  if (!rest.starts_with("P/E ") && !rest.starts_with("S/I ")) return false;
  kind = rest.substr(0, 3);
  rest.remove_prefix(4);
  return true;
}

// A number of digits as the C library's atoi reads it (one past the
// range of a long stops there), so that an account or line number of
// absurd length is named as ever.
int WholeOf(std::string_view digits) {
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.remove_prefix(1);
  const long most = std::numeric_limits<long>::max();
  long value = 0;
  bool over = false;
  for (const char c : digits) {
    if (over) break;
    const int d = c - '0';
    if (value > (most - d) / 10) {
      over = true;
      break;
    }
    value = value * 10 + d;
  }
  if (over) return static_cast<int>(negative ? std::numeric_limits<long>::min() : most);
  return static_cast<int>(negative ? -value : value);
}

// A plain decimal: digits, and a point and digits after it (a minus
// before them); false for any other text.
struct PlainAmount {
  bool negative = false;
  std::string_view whole;     // without leading zeros, "0" for none
  std::string_view fraction;  // the places after the point, if any
  std::size_t significant = 0;  // digits from the first that is not 0
};
bool ReadPlainAmount(std::string_view text, PlainAmount& amount) {
  amount.negative = !text.empty() && text[0] == '-';
  if (amount.negative) text.remove_prefix(1);
  std::size_t end = 0;
  while (end < text.size() && IsDigit(text[end])) ++end;
  if (end == 0) return false;
  std::string_view whole = text.substr(0, end), fraction;
  if (end < text.size()) {
    if (text[end] != '.') return false;
    fraction = text.substr(end + 1);
    if (fraction.empty()) return false;
    for (const char c : fraction)
      if (!IsDigit(c)) return false;
  }
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  amount.significant = whole.size() + fraction.size();
  if (whole[0] == '0') {
    std::size_t zeros = 0;
    while (zeros < fraction.size() && fraction[zeros] == '0') ++zeros;
    amount.significant = fraction.size() - zeros;
  }
  amount.whole = whole;
  amount.fraction = fraction;
  return true;
}

// Whether the cents the books take from the double a plain amount reads
// as can be read off its own digits. Cents rounds the double's shortest
// digits s at the third place, floor(100 s + 0.5). Up to fifteen
// significant digits s is the text itself. Past them s may differ from
// the text, but by less than the double's unit in the last place, under
// 2^-51 of it: the cents are the text's unless a half cent lies that
// close, that is unless the places from the third on, taken to 10^(w-13)
// of a cent (w: the whole's digits), begin 4999... or 5000....
bool CentsReadOffDigits(const PlainAmount& amount) {
  if (amount.significant <= 15) return true;
  const std::size_t w = amount.whole == "0" ? 0 : amount.whole.size();
  if (w >= 13) return false;
  const std::size_t places = 13 - w;
  std::string_view rest = amount.fraction.size() > 2 ? amount.fraction.substr(2) : std::string_view();
  bool below = true, above = true;  // the places so far read 4999... / 5000...
  for (std::size_t i = 0; i < places && (below || above); ++i) {
    const char c = i < rest.size() ? rest[i] : '0';
    below = below && c == (i == 0 ? '4' : '9');
    above = above && c == (i == 0 ? '5' : '0');
  }
  return !below && !above;
}


// A plain amount as GroupedCentsText gives its cents (see
// CentsReadOffDigits): unless the third place rounds it up, its own digits
// in their groups, the two places after them.
void AppendPlainMoney(std::string& out, const PlainAmount& amount) {
  const std::string_view whole = amount.whole, fraction = amount.fraction;
  const char first = fraction.size() > 0 ? fraction[0] : '0', second = fraction.size() > 1 ? fraction[1] : '0';
  if (fraction.size() > 2 && fraction[2] >= '5') {
    long long cents = 0;
    for (const char c : whole) cents = cents * 10 + (c - '0');
    cents = cents * 100 + (first - '0') * 10 + (second - '0') + 1;
    return AppendGroupedCentsText(out, amount.negative ? -cents : cents);
  }
  char text[48];  // twelve or fifteen digits, their commas, a sign and two places
  char* at = text;
  if (amount.negative && (whole != "0" || first != '0' || second != '0')) *at++ = '-';
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i != 0 && (whole.size() - i) % 3 == 0) *at++ = ',';
    *at++ = whole[i];
  }
  *at++ = '.';
  *at++ = first;
  *at++ = second;
  out.append(text, static_cast<std::size_t>(at - text));
}

// An amount as the books' reports show it ("1,240.00"); a text that is no
// number is given as it stands.
void AppendMoney(std::string& out, std::string_view text) {
  if (PlainAmount plain; ReadPlainAmount(text, plain) && CentsReadOffDigits(plain)) return AppendPlainMoney(out, plain);
  std::string number(text);
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'E';  // the files' own exponent letter
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(number.c_str(), &end);
  if (number.empty() || end != number.c_str() + number.size() || errno == ERANGE || value != value) {
    out += text;
    return;
  }
  out += GroupedCentsText(Cents(SnapToZero(value)));
}

// A field text of a file line without its quotes and padding.
std::string_view Unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view OrBlank(std::string_view text) { return text.empty() ? std::string_view("(blank)") : text; }

void AppendNumber(std::string& out, long long number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

// "OLD -> NEW", cut at the arrow that stands outside the quotes.
bool OldAndNew(std::string_view text, std::string_view& before, std::string_view& after) {
  std::size_t quotes = 0, counted = 0;
  for (std::size_t at = text.find(" -> "); at != std::string_view::npos; at = text.find(" -> ", at + 1)) {
    quotes += static_cast<std::size_t>(std::count(text.begin() + counted, text.begin() + at, '"'));
    counted = at;
    if (quotes % 2 == 0) {
      before = text.substr(0, at);
      after = text.substr(at + 4);
      return true;
    }
  }
  return false;
}

// An entry in the history's form: DAY "PAID TO" "COMMENT" "CHECK" ACCOUNT
// AMOUNT (texts without padding); false for a "raw" line or any other.
struct Entry {
  std::string_view day, paidTo, comment, check, account, amount;
};
bool ReadEntry(std::string_view form, Entry& e) {
  if (!TakeDigits(form, e.day, true)) return false;
  for (std::string_view* text : {&e.paidTo, &e.comment, &e.check}) {
    if (!Take(form, " \"")) return false;
    const std::size_t close = form.find('"');
    if (close == std::string_view::npos) return false;
    *text = form.substr(0, close);
    form.remove_prefix(close + 1);
  }
  if (!Take(form, " ") || !TakeDigits(form, e.account, true) || !Take(form, " ") || form.empty()) return false;
  for (const char c : form)
    if (IsBlank(c)) return false;
  e.amount = form;
  return true;
}

void AppendAccountWords(std::string& out, const AccountTitles& titles, bool pe, std::string_view account) {
  out += "account ";
  out += account;
  if (const std::string_view title = titles.Of(pe, WholeOf(account)); !title.empty()) {
    out += ' ';
    out += title;
  }
}

// "26 MAR, MONTHLY SERVICE FEE (comment), check 1203, account 15 Bank
// Charges, 2.00", the parts an entry leaves blank left out; where in out
// its amount begins.
std::size_t AppendEntryWords(std::string& out, const Entry& e, std::string_view month, bool pe,
                             const AccountTitles& titles) {
  out += e.day;
  out += ' ';
  out += month;
  if (!e.paidTo.empty()) (out += ", ") += e.paidTo;
  if (!e.comment.empty()) ((out += e.paidTo.empty() ? ", (" : " (") += e.comment) += ')';
  if (!e.check.empty()) (out += ", check ") += e.check;
  out += ", ";
  AppendAccountWords(out, titles, pe, e.account);
  out += ", ";
  const std::size_t amountAt = out.size();
  AppendMoney(out, e.amount);
  return amountAt;
}

// An edit: the entry as it was, then each field it changed.
void AppendEditWords(std::string& out, const Entry& was, const Entry& now, std::string_view month, bool pe,
                     const AccountTitles& titles) {
  const std::size_t amountAt = AppendEntryWords(out, was, month, pe, titles);
  const std::size_t amountSize = out.size() - amountAt;
  bool changed = false;
  auto next = [&] {
    out += changed ? ", " : "; ";
    changed = true;
  };
  auto field = [&](std::string_view name, std::string_view a, std::string_view b) {
    if (a == b) return;
    next();
    ((((out += name) += ' ') += a) += kArrow) += b;
  };
  field("day", was.day, now.day);
  field("paid to", OrBlank(was.paidTo), OrBlank(now.paidTo));
  field("comment", OrBlank(was.comment), OrBlank(now.comment));
  field("check", OrBlank(was.check), OrBlank(now.check));
  if (was.account != now.account) {
    next();
    AppendAccountWords(out, titles, pe, was.account);
    out += kArrow;
    AppendAccountWords(out, titles, pe, now.account);
  }
  // Amounts compared as they are shown: 5 and 5.00 are no change. The
  // old one stands in out already.
  std::string after;
  AppendMoney(after, now.amount);
  if (out.compare(amountAt, amountSize, after) != 0) {
    next();
    out += "amount ";
    out.append(out, amountAt, amountSize);
    (out += kArrow) += after;
  }
  if (!changed) out += "; unchanged";
}

// The summary's first line, "NAME",M,"YEAR", as "NAME, year from MON YEAR".
void AppendCompanyWords(std::string& out, std::string_view line) {
  std::string_view rest = line, name, month, year;
  auto quoted = [&](std::string_view& text) {
    if (!Take(rest, "\"")) return false;
    const std::size_t close = rest.find('"');
    if (close == std::string_view::npos) return false;
    text = rest.substr(0, close);
    rest.remove_prefix(close + 1);
    return true;
  };
  auto blanks = [&] {
    while (!rest.empty() && IsBlank(rest[0])) rest.remove_prefix(1);
  };
  bool whole = quoted(name) && Take(rest, ",");
  if (whole) {
    blanks();
    whole = TakeDigits(rest, month);
  }
  if (whole) {
    blanks();
    whole = Take(rest, ",") && quoted(year) && rest.empty();
  }
  if (!whole) {
    out += line;
    return;
  }
  const int m = WholeOf(month);
  ((out += OrBlank(Unquoted(name))) += ", year from ");
  if (m >= 1 && m <= 12)
    out += kCalendarMonths[m - 1];
  else
    (out += "month ") += month;
  year = Unquoted(year);
  if (!year.empty()) (out += ' ') += year;
}

void AppendTextValue(std::string& out, std::string_view text) { out += OrBlank(Unquoted(text)); }

// ": OLD → NEW" after a cell's label, each told by value; false when the
// change is no "OLD -> NEW".
bool AppendCell(std::string& out, std::string_view change, void (*value)(std::string&, std::string_view)) {
  std::string_view before, after;
  if (!OldAndNew(change, before, after)) return false;
  out += ": ";
  value(out, before);
  out += kArrow;
  value(out, after);
  return true;
}

// MON P/E|S/I entry N HOW: FORM, of the hows given; number: N's digits.
bool EntryLineParts(std::string_view line, std::initializer_list<std::string_view> hows, std::string_view& month,
                    std::string_view& kind, std::string_view& number, std::string_view& how, std::string_view& form) {
  if (!TakeMonth(line, month) || !TakeKind(line, kind) || !Take(line, "entry ") || !TakeDigits(line, number) ||
      !Take(line, " "))
    return false;
  for (const std::string_view h : hows) {
    if (line.size() > h.size() + 1 && line.starts_with(h) && line[h.size()] == ':' && line[h.size() + 1] == ' ') {
      how = h;
      form = line.substr(h.size() + 2);
      return true;
    }
  }
  return false;
}

// The words of a line known to hold no CR or LF, of any form but an
// entry's (see AppendItemWords), appended; false, with some of them perhaps
// appended, when it is of no form known here.
bool AppendLineWords(std::string& out, std::string_view line, const AccountTitles& titles) {
  std::string_view rest = line, month, kind, digits;
  if (TakeMonth(rest, month)) {
    std::string_view first, last, account;
    if (TakeKind(rest, kind)) {
      // MON P/E|S/I entries N to M sorted|back in the order they had, and
      // no letter or digit straight after.
      if (!Take(rest, "entries ")) return false;
      const std::string_view run = rest;
      if (!TakeDigits(rest, first) || !Take(rest, " to ") || !TakeDigits(rest, last) || !Take(rest, " ")) return false;
      const std::string_view span = run.substr(0, run.size() - rest.size() - 1);
      std::string_view done;
      for (const std::string_view word : {std::string_view("sorted"), std::string_view("back in the order they had")})
        if (rest.starts_with(word)) done = word;
      if (done.empty()) return false;
      if (rest.size() > done.size()) {
        const char next = rest[done.size()];
        if (IsDigit(next) || IsUpper(next) || (next >= 'a' && next <= 'z') || next == '_') return false;
      }
      (((((out += kind) += " entries ") += span) += " of ") += month) += ' ';
      out += done;
      return true;
    }
    if (Take(rest, "quick day ")) {
      std::string_view day;
      if (!TakeDigits(rest, day) || !Take(rest, " S/I ") || !TakeDigits(rest, account) || !Take(rest, ": "))
        return false;
      ((((out += "Quick S/I, ") += day) += ' ') += month) += ", ";
      AppendAccountWords(out, titles, false, account);
      return AppendCell(out, rest, AppendMoney);
    }
    if (Take(rest, "comment day ")) {
      std::string_view day;
      if (!TakeDigits(rest, day) || !Take(rest, ": ")) return false;
      (((out += "Daily comment, ") += day) += ' ') += month;
      return AppendCell(out, rest, AppendTextValue);
    }
    return false;
  }
  if (Take(rest, "SUMMARY line ")) {
    // SUMMARY line L, CELL KIND A: OLD -> NEW, the cell's name running to
    // the last " KIND A: " there is.
    if (!TakeDigits(rest, digits) || !Take(rest, ", ")) return false;
    // Each candidate's space stands two before the slash of its kind.
    for (std::size_t slash = rest.rfind('/'); slash != std::string_view::npos && slash >= 3;
         slash = rest.rfind('/', slash - 1)) {
      const std::size_t at = slash - 2;
      if (rest[at] != ' ') continue;
      std::string_view tail = rest.substr(at + 1), account;
      if (!TakeKind(tail, kind) || !TakeDigits(tail, account) || !Take(tail, ": ")) continue;
      out += rest.substr(0, rest.size() - tail.size() - 2);
      if (const std::string_view name = titles.Of(kind == "P/E", WholeOf(account)); !name.empty())
        ((out += " (") += name) += ')';
      return AppendCell(out, tail, AppendMoney);
    }
    return false;
  }
  if (Take(rest, "SUMMARY first line: ")) {
    out += "Company and year";
    return AppendCell(out, rest, AppendCompanyWords);
  }
  if (Take(rest, "ACCTNAME line ")) {
    // ACCTNAME line L[, P/E|S/I A]: OLD -> NEW
    if (!TakeDigits(rest, digits)) return false;
    std::string_view named = rest, account;
    if (Take(named, ", ") && TakeKind(named, kind) && TakeDigits(named, account) && named.starts_with(": "))
      rest = named;
    if (!Take(rest, ": ")) return false;
    const int n = WholeOf(digits);
    const bool pe = n <= kPEAccounts;
    ((out += "Title of ") += pe ? "P/E" : "S/I") += " account ";
    AppendNumber(out, pe ? n : n - kPEAccounts);
    return AppendCell(out, rest, AppendTextValue);
  }
  return false;
}

// No form of the words spans a CR or LF.
bool OnOneLine(std::string_view line) {
  return line.find('\n') == std::string_view::npos && line.find('\r') == std::string_view::npos;
}

// The words of the item that begins at lines[i] appended, an edit's "was"
// and "now" pair told as one, a line of no form known here as it stands;
// the count of lines it took.
std::size_t AppendItemWords(std::string& out, std::span<const std::string_view> lines, std::size_t i,
                            const AccountTitles& titles) {
  const std::string_view line = lines[i];
  const std::size_t start = out.size();
  if (OnOneLine(line)) {
    std::string_view month, kind, number, how, form;
    if (EntryLineParts(line, {"added", "deleted", "removed", "put back", "back to", "was"}, month, kind, number, how,
                       form)) {
      Entry e;
      if (how != "was") {
        if (ReadEntry(form, e)) {
          (((out += kind) += " entry ") += how) += ": ";
          AppendEntryWords(out, e, month, kind == "P/E", titles);
          return 1;
        }
      } else if (i + 1 < lines.size() && OnOneLine(lines[i + 1])) {
        std::string_view nowMonth, nowKind, nowNumber, nowForm;
        Entry now;
        if (EntryLineParts(lines[i + 1], {"now"}, nowMonth, nowKind, nowNumber, how, nowForm) && month == nowMonth &&
            kind == nowKind && number == nowNumber && ReadEntry(form, e) && ReadEntry(nowForm, now)) {
          (out += kind) += " entry changed: ";
          AppendEditWords(out, e, now, month, kind == "P/E", titles);
          return 2;
        }
      }
    } else if (AppendLineWords(out, line, titles)) {
      return 1;
    }
  }
  out.resize(start);
  out += line;
  return 1;
}

}  // namespace

AccountTitles AccountTitles::Read(const std::filesystem::path& dir) {
  AccountTitles titles;
  try {
    LedgerState state;
    ReadTitlesFile(state, dir);
    for (int a = 1; a <= kPEAccounts; ++a) titles.pe.push_back(Utf8FromCp437(TrimBlanks(state.PETitles(a))));
    for (int a = 1; a <= kSIAccounts; ++a) titles.si.push_back(Utf8FromCp437(TrimBlanks(state.SITitles(a))));
  } catch (const std::exception&) {
    // Missing or damaged: the words name the accounts by number (check
    // says what is wrong with the file).
    return {};
  }
  return titles;
}

std::string_view AccountTitles::Of(bool pe, int account) const {
  const std::vector<std::string>& list = pe ? this->pe : si;
  if (account < 1 || static_cast<std::size_t>(account) > list.size()) return {};
  return list[static_cast<std::size_t>(account) - 1];
}

void AppendInWords(std::string& out, std::string_view line, const AccountTitles& titles) {
  AppendItemWords(out, std::span<const std::string_view>(&line, 1), 0, titles);
}

std::string InWords(const std::string& line, const AccountTitles& titles) {
  std::string words;
  AppendInWords(words, line, titles);
  return words;
}

void AppendChangeInWords(std::string& out, std::span<const std::string_view> lines, const AccountTitles& titles,
                         std::string_view indent) {
  for (std::size_t i = 0; i < lines.size();) {
    out += indent;
    i += AppendItemWords(out, lines, i, titles);
    out += '\n';
  }
}

std::vector<std::string> ChangeInWords(const std::vector<std::string>& lines, const AccountTitles& titles) {
  const std::vector<std::string_view> views(lines.begin(), lines.end());
  std::vector<std::string> out;
  for (std::size_t i = 0; i < views.size();) {
    std::string words;
    i += AppendItemWords(words, views, i, titles);
    out.push_back(std::move(words));
  }
  return out;
}

}  // namespace tallimon
