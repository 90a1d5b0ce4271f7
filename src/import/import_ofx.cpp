// The tallimon side of OFX and QFX statements: the lines tallimon-ofx
// writes, written and read back field by field (see import_ofx.h), and the
// statement made of them. Running the reader on a private copy of the
// statement is in import_ofx_process.cpp; choosing among a file's accounts
// in import_ofx_accounts.cpp.
#include "import/import_ofx.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <set>

#include "books/calendar.h"
#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_ofx_process.h"
#include "import/import_text.h"
#include "text/plain_text.h"

namespace tallimon {

namespace {

// The doubled backslash is what makes this reversible: a text holding a backslash and a "t" comes
// back from Unescape as those two characters, not as a tab. Bytes other than the three escaped
// ones go out unchanged.
void AppendEscaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
}

// Undoes AppendEscaped and accepts nothing it would not write: a backslash at the end, or before
// any character but a backslash, "t" or "n", gives false. On false, text holds the part read so
// far, so callers must drop it.
bool Unescape(std::string_view field, std::string& text) {
  text.clear();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      text += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    if (field[i] == '\\')
      text += '\\';
    else if (field[i] == 't')
      text += '\t';
    else if (field[i] == 'n')
      text += '\n';
    else
      return false;
  }
  return true;
}

// Empty fields are kept, so n tabs give n + 1 fields and even an empty line gives one;
// ParseOfxRows may therefore look at fields[0] unasked, and a row with an empty check still counts
// nine. The views point into line and last no longer than its text.
std::vector<std::string_view> SplitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// from_chars takes no leading blank or "+", and the whole text must be used up: "12x" is refused,
// as is a number too large for T. A minus sign passes, so callers check the range.
template <typename T>
bool Number(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The month is tested before DaysInMonth is called with it; keep that order.
bool RealDay(const StatementDate& d) {
  return d.year >= 1000 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

// The length is tested first, so that the fixed positions exist. Number would take "-1" as a
// month; RealDay then refuses it. date may be overwritten even when the result is false.
bool IsoDate(std::string_view text, StatementDate& date) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && Number(text.substr(0, 4), date.year) &&
         Number(text.substr(5, 2), date.month) && Number(text.substr(8, 2), date.day) && RealDay(date);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// UTF-8 as it should be (no overlong forms, no surrogates) and without
// control characters, C0, DEL or C1: a text that may be shown and stored.
bool SaneText(std::string_view s) {
  // The limit counts bytes, not characters.
  if (s.size() > kOfxTextLimit) return false;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) return false;
      ++i;
      continue;
    }
    // The lead byte's top bits tell how many bytes follow: 0xC3 >> 5 is 6, so one; 0xE2 >> 4 is
    // 14, so two; 0xF0 >> 3 is 30, so three. A continuation byte in this place fits none and gives
    // -1.
    const int more = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    // i + more is the sequence's last byte; a sequence cut off by the end of the text is refused
    // here, before the loop below reads past it.
    if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) return false;
    char32_t c = more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= more; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((n >> 6) != 2) return false;
      // Each following byte adds six bits: for C3 A9, 3 << 6 | 0x29 gives 0xE9, "é".
      c = (c << 6) | (n & 0x3F);
    }
    // The least code point that needs 1, 2 or 3 following bytes; a smaller one is an overlong
    // form, as C0 80, which decodes to 0.
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c < 0xA0)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace

// The order matters to ParseOfxRows: it refuses an account after the first row, and a row whose
// account has not come yet. Each line ends in a line end, the last too, so that a missing one
// shows output cut short.
std::string WriteOfxRows(const Statement& statement, const std::string& failure) {
  std::string out;
  for (const StatementAccount& account : statement.accounts) {
    out += "A\t";
    AppendEscaped(out, account.key);
    out += '\t';
    AppendEscaped(out, account.type);
    out += '\t';
    AppendEscaped(out, account.number);
    out += '\n';
  }
  for (const StatementRow& row : statement.rows) {
    out += "R\t" + std::to_string(row.line) + "\t";
    AppendEscaped(out, row.account);
    out += "\t" + std::to_string(row.date.year) + "-" + TwoDigits(row.date.month) + "-" + TwoDigits(row.date.day) +
           "\t" + std::to_string(row.cents) + "\t";
    AppendEscaped(out, row.id);
    // The order here is that of fields 6, 7 and 8 in ParseOfxRows.
    for (const std::string* text : {&row.payee, &row.memo, &row.check}) {
      out += '\t';
      AppendEscaped(out, *text);
    }
    out += '\n';
  }
  if (!failure.empty()) {
    out += "F\t";
    AppendEscaped(out, failure);
    out += '\n';
  }
  return out;
}

// Yields a whole statement or throws: one bad line discards the rows before it. Empty text gives a
// statement without accounts or rows.
Statement ParseOfxRows(std::string_view text, const std::string& fileName) {
  Statement statement;
  statement.where = "transaction";
  const std::string cannot = "libofx cannot read " + fileName + " as an OFX statement";
  int lineNumber = 0;
  // The account keys listed so far, used both to refuse a key given twice and to check the account
  // each row names.
  std::set<std::string> keys;
  while (!text.empty()) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    const auto wrongLine = [&]() {
      return CommandFailure(cannot + ": line " + std::to_string(lineNumber) + " of its reader's output is not of its form");
    };
    if (end == std::string_view::npos) throw wrongLine();  // cut short
    const std::vector<std::string_view> fields = SplitTabs(text.substr(0, end));
    text.remove_prefix(end + 1);
    // The failure is thrown in the reader's own words, whatever rows came before it. An "F" line
    // with another number of fields falls through to the form check below.
    if (fields[0] == "F" && fields.size() == 2) {
      std::string failure;
      if (!Unescape(fields[1], failure)) throw wrongLine();
      throw CommandFailure(failure);
    }
    if (fields[0] == "A" && fields.size() == 4) {
      if (!statement.rows.empty()) throw wrongLine();
      StatementAccount account;
      // Texts are unescaped before SaneText sees them, so an escaped tab or line end counts as the
      // control character it stands for and is refused. The insert stands last: a key is entered
      // only when all else about the account holds.
      if (!Unescape(fields[1], account.key) || !Unescape(fields[2], account.type) ||
          !Unescape(fields[3], account.number) || account.key.empty() || !SaneText(account.key) ||
          !SaneText(account.type) || !SaneText(account.number) || !keys.insert(account.key).second)
        throw wrongLine();
      statement.accounts.push_back(std::move(account));
      continue;
    }
    if (fields[0] != "R" || fields.size() != 9) throw wrongLine();
    StatementRow row;
    // Rows are numbered 1, 2, ... in the file's order; any other number
    // is a line the reader did not write.
    if (!Number(fields[1], row.line) || row.line != static_cast<int>(statement.rows.size()) + 1) throw wrongLine();
    // The row's number is known to be right from here on, so messages can name the transaction
    // instead of the output's line.
    const std::string where = fileName + ", transaction " + std::to_string(row.line) + ": ";
    const auto wrong = [&](const std::string& what) {
      return CommandFailure(where + "its reader sent " + what + "; libofx cannot have read it right");
    };
    if (!Unescape(fields[2], row.account) || !keys.count(row.account)) throw wrong("an account the file does not list");
    if (!IsoDate(fields[3], row.date)) throw wrong("no calendar day (" + std::string(fields[3]) + ")");
    if (!Number(fields[4], row.cents) || row.cents <= -kStatementCentsLimit || row.cents >= kStatementCentsLimit)
      throw wrong("an amount no statement holds (" + std::string(fields[4].substr(0, 40)) + ")");
    if (!Unescape(fields[5], row.id) || !Unescape(fields[6], row.payee) || !Unescape(fields[7], row.memo) ||
        !Unescape(fields[8], row.check) || !SaneText(row.id) || !SaneText(row.payee) || !SaneText(row.memo) ||
        !SaneText(row.check))
      throw wrong("a text that is not plain UTF-8 of at most " + std::to_string(kOfxTextLimit) + " bytes");
    statement.rows.push_back(std::move(row));
  }
  return statement;
}

// Walks from tag to tag without building a tree, since OFX in its SGML form may leave out an
// element's closing tag: a value is simply the text up to the next "<". Each opening STMTTRN adds
// one entry, even if none of the three fields follows.
std::vector<OfxWritten> ScanOfxTransactions(std::string_view bytes) {
  std::vector<OfxWritten> found;
  bool inside = false;
  std::size_t at = 0;
  // An unclosed section moves at to the end of the bytes, which ends the loop.
  const auto skipPast = [&](std::string_view close) {
    const std::size_t end = bytes.find(close, at);
    at = end == std::string_view::npos ? bytes.size() : end + close.size();
  };
  while ((at = bytes.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
    // Comments and CDATA must be tested before the general "<!" below, which stops at the first
    // ">": in "<!-- a > b -->" it would go on reading inside the comment.
    if (rest.starts_with("<!--")) {
      skipPast("-->");
      continue;
    }
    if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
      continue;
    }
    if (rest.starts_with("<?") || rest.starts_with("<!")) {
      skipPast(">");
      continue;
    }
    std::size_t i = 1;
    const bool closing = i < rest.size() && rest[i] == '/';
    if (closing) ++i;
    std::string name;
    while (i < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[i])) || rest[i] == '.' || rest[i] == '_'))
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i++])));
    const std::size_t close = rest.find('>', i);
    if (close == std::string_view::npos) break;
    at += close + 1;
    if (name == "STMTTRN") {
      inside = !closing;
      if (inside) found.emplace_back();
      continue;
    }
    if (closing || !inside) {
      // Ends a transaction whose own closing tag is left out, so that elements after the list are
      // not written into its last entry.
      if (name == "BANKTRANLIST") inside = false;
      continue;
    }
    std::string OfxWritten::*field = name == "DTPOSTED" ? &OfxWritten::posted
                                     : name == "TRNAMT" ? &OfxWritten::amount
                                     : name == "FITID"  ? &OfxWritten::fitid
                                                        : nullptr;
    if (field == nullptr) continue;
    // at stays before the text; the next search finds the "<" that ends it.
    const std::size_t textEnd = bytes.find('<', at);
    // The element's text, without the white space around it (an XML
    // file may put it on lines of its own).
    std::string_view text = bytes.substr(at, textEnd == std::string_view::npos ? std::string_view::npos : textEnd - at);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::string value(text);
    OfxWritten& t = found.back();
    // The same text given again does not set twice; a different one does, and the later text is
    // kept.
    if (!(t.*field).empty() && t.*field != value) t.twice = true;
    t.*field = std::move(value);
  }
  return found;
}

// "20240131120000[-5:EST]" gives 2024-01-31, with no shift for the zone; "2024-01-31" is refused,
// as its first eight characters are not all digits. date is set even when the digits are no real
// day, as in 20240231.
bool OfxPostedDate(std::string_view text, StatementDate& date) {
  text = TrimBlanks(text);
  if (text.size() < 8 || !AllAsciiDigits(text.substr(0, 8))) return false;
  // What follows the date is a time, a fraction and a zone, or nothing.
  if (text.size() > 8 && !std::isdigit(static_cast<unsigned char>(text[8])) && text[8] != '[' && text[8] != '.')
    return false;
  date = {std::stoi(std::string(text.substr(0, 4))), std::stoi(std::string(text.substr(4, 2))),
          std::stoi(std::string(text.substr(6, 2)))};
  return RealDay(date);
}

// Works on the digits alone, so nothing is rounded: "-12.5" has the places "5", filled up to "50",
// and "1250" becomes -1250. cents is left alone on false.
bool OfxAmountCents(std::string_view text, long long& cents) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The first mark is taken as the decimal one, never as a thousands separator: "1,234" has three
  // places and "1,234.56" a second mark, so both are refused, while "1.500" loses a zero and gives
  // 150.
  const std::size_t mark = text.find_first_of(".,");
  std::string_view whole = text.substr(0, mark);
  std::string_view places = mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
  if ((whole.empty() && places.empty()) || !AllAsciiDigits(whole) || !AllAsciiDigits(places)) return false;
  while (places.size() > 2 && places.back() == '0') places.remove_suffix(1);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  // Eleven digits and two places make at most thirteen, which stoll holds in a long long. Leading
  // zeros are gone by now and do not count.
  if (places.size() > 2 || whole.size() > 11) return false;
  std::string all = std::string(whole.empty() ? "0" : whole) + std::string(places) + std::string(2 - places.size(), '0');
  cents = std::stoll(all);
  if (negative) cents = -cents;
  return true;
}

// A failure line makes ParseOfxRows throw, so the description is added only to a statement read to
// its end. ChooseOfxAccount appends its own lines after this one.
Statement ReadOfxStatement(const std::string& bytes, const std::string& fileName) {
  Statement statement = ParseOfxRows(RunOfxReader(bytes, fileName), fileName);
  statement.description.insert(statement.description.begin(), "OFX, read by libofx");
  return statement;
}

}  // namespace tallimon
