// The history's lines told as the screens tell the books (see
// history_words.h), and the pager.
#include "history_commands/history_words.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <regex>

#include "books/errors.h"
#include "books/ledger_state.h"
#include "books/money.h"
#include "command/command_text.h"
#include "datafiles/company_files.h"

namespace tallimon {

namespace {

const char* const kArrow = " \xE2\x86\x92 ";  // " → "

// An amount as the books' reports show it ("1,240.00"); a text that is no
// number is given as it stands.
std::string Money(const std::string& text) {
  std::string number = text;
  for (char& c : number)
    if (c == 'D' || c == 'd') c = 'E';  // the files' own exponent letter
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(number.c_str(), &end);
  if (number.empty() || end != number.c_str() + number.size() || errno == ERANGE || value != value) return text;
  return GroupedCentsText(Cents(SnapToZero(value)));
}

// A field text of a file line without its quotes and padding.
std::string Unquoted(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string OrBlank(const std::string& text) { return text.empty() ? "(blank)" : text; }

// "OLD -> NEW", cut at the arrow that stands outside the quotes.
std::optional<std::pair<std::string, std::string>> OldAndNew(const std::string& text) {
  std::size_t quotes = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '"') ++quotes;
    if (quotes % 2 == 0 && text.compare(at, 4, " -> ") == 0) return std::make_pair(text.substr(0, at), text.substr(at + 4));
  }
  return std::nullopt;
}

// An entry in the history's form: DAY "PAID TO" "COMMENT" "CHECK" ACCOUNT
// AMOUNT (texts without padding); none for a "raw" line.
struct Entry {
  std::string day, paidTo, comment, check, account, amount;
};
std::optional<Entry> ReadEntry(const std::string& form) {
  static const std::regex fields(R"re(^(-?\d+) "([^"]*)" "([^"]*)" "([^"]*)" (-?\d+) (\S+)$)re");
  std::smatch m;
  if (!std::regex_match(form, m, fields)) return std::nullopt;
  return Entry{m[1], m[2], m[3], m[4], m[5], m[6]};
}

std::string AccountWords(const AccountTitles& titles, bool pe, const std::string& account) {
  const std::string title = titles.Of(pe, std::atoi(account.c_str()));
  return "account " + account + (title.empty() ? "" : " " + title);
}

// "26 MAR, MONTHLY SERVICE FEE (comment), check 1203, account 15 Bank
// Charges, 2.00", the parts an entry leaves blank left out.
std::string EntryWords(const Entry& e, const std::string& month, bool pe, const AccountTitles& titles) {
  std::string text = e.day + " " + month;
  if (!e.paidTo.empty()) text += ", " + e.paidTo;
  if (!e.comment.empty()) text += (e.paidTo.empty() ? ", " : " ") + ("(" + e.comment + ")");
  if (!e.check.empty()) text += ", check " + e.check;
  return text + ", " + AccountWords(titles, pe, e.account) + ", " + Money(e.amount);
}

// An edit: the entry as it was, then each field it changed.
std::string EditWords(const Entry& was, const Entry& now, const std::string& month, bool pe,
                      const AccountTitles& titles) {
  std::string text = EntryWords(was, month, pe, titles);
  std::string changed;
  auto field = [&](const char* name, const std::string& a, const std::string& b) {
    if (a == b) return;
    changed += std::string(changed.empty() ? "; " : ", ") + name + " " + a + kArrow + b;
  };
  field("day", was.day, now.day);
  field("paid to", OrBlank(was.paidTo), OrBlank(now.paidTo));
  field("comment", OrBlank(was.comment), OrBlank(now.comment));
  field("check", OrBlank(was.check), OrBlank(now.check));
  if (was.account != now.account)
    changed += std::string(changed.empty() ? "; " : ", ") + AccountWords(titles, pe, was.account) + kArrow +
               AccountWords(titles, pe, now.account);
  field("amount", Money(was.amount), Money(now.amount));
  return text + (changed.empty() ? "; unchanged" : changed);
}

// The summary's first line, "NAME",M,"YEAR", as "NAME, year from MON YEAR".
std::string CompanyWords(const std::string& line) {
  static const std::regex parts(R"re(^"([^"]*)",\s*(\d+)\s*,"([^"]*)"$)re");
  static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  std::smatch m;
  if (!std::regex_match(line, m, parts)) return line;
  const int month = std::atoi(m[2].str().c_str());
  std::string year = Unquoted("\"" + m[3].str() + "\"");
  const std::string from = month >= 1 && month <= 12 ? kMonths[month - 1] : "month " + m[2].str();
  return OrBlank(Unquoted("\"" + m[1].str() + "\"")) + ", year from " + from + (year.empty() ? "" : " " + year);
}

std::string CellWords(const std::string& label, const std::string& change, std::string (*value)(const std::string&)) {
  const auto pair = OldAndNew(change);
  if (!pair) return "";
  return label + ": " + value(pair->first) + kArrow + value(pair->second);
}

std::string TextValue(const std::string& text) { return OrBlank(Unquoted(text)); }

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

std::string AccountTitles::Of(bool pe, int account) const {
  const std::vector<std::string>& list = pe ? this->pe : si;
  if (account < 1 || static_cast<std::size_t>(account) > list.size()) return "";
  return list[static_cast<std::size_t>(account) - 1];
}

std::string InWords(const std::string& line, const AccountTitles& titles) {
  static const std::regex entry(R"(^([A-Z]{3}) (P/E|S/I) entry \d+ (added|deleted|removed|put back|back to): (.*)$)");
  static const std::regex run(R"(^([A-Z]{3}) (P/E|S/I) entries (\d+ to \d+) (sorted|back in the order they had)\b.*$)");
  static const std::regex quick(R"(^([A-Z]{3}) quick day (\d+) S/I (\d+): (.*)$)");
  static const std::regex comment(R"(^([A-Z]{3}) comment day (\d+): (.*)$)");
  static const std::regex cell(R"(^SUMMARY line \d+, (.+ (P/E|S/I) (\d+)): (.*)$)");
  static const std::regex company(R"(^SUMMARY first line: (.*)$)");
  static const std::regex title(R"(^ACCTNAME line (\d+)(, (P/E|S/I) \d+)?: (.*)$)");
  std::smatch m;
  std::string words;
  if (std::regex_match(line, m, entry)) {
    if (const std::optional<Entry> e = ReadEntry(m[4]))
      words = m[2].str() + " entry " + m[3].str() + ": " + EntryWords(*e, m[1], m[2] == "P/E", titles);
  } else if (std::regex_match(line, m, run)) {
    words = m[2].str() + " entries " + m[3].str() + " of " + m[1].str() + " " + m[4].str();
  } else if (std::regex_match(line, m, quick)) {
    words = CellWords("Quick S/I, " + m[2].str() + " " + m[1].str() + ", " + AccountWords(titles, false, m[3]), m[4],
                      Money);
  } else if (std::regex_match(line, m, comment)) {
    words = CellWords("Daily comment, " + m[2].str() + " " + m[1].str(), m[3], TextValue);
  } else if (std::regex_match(line, m, cell)) {
    const std::string name = titles.Of(m[2] == "P/E", std::atoi(m[3].str().c_str()));
    words = CellWords(m[1].str() + (name.empty() ? "" : " (" + name + ")"), m[4], Money);
  } else if (std::regex_match(line, m, company)) {
    words = CellWords("Company and year", m[1], CompanyWords);
  } else if (std::regex_match(line, m, title)) {
    const int n = std::atoi(m[1].str().c_str());
    const bool pe = n <= kPEAccounts;
    words = CellWords(std::string("Title of ") + (pe ? "P/E" : "S/I") + " account " +
                          std::to_string(pe ? n : n - kPEAccounts),
                      m[4], TextValue);
  }
  return words.empty() ? line : words;
}

std::vector<std::string> ChangeInWords(const std::vector<std::string>& lines, const AccountTitles& titles) {
  static const std::regex was(R"(^([A-Z]{3}) (P/E|S/I) entry (\d+) was: (.*)$)");
  static const std::regex now(R"(^([A-Z]{3}) (P/E|S/I) entry (\d+) now: (.*)$)");
  std::vector<std::string> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch a, b;
    if (i + 1 < lines.size() && std::regex_match(lines[i], a, was) && std::regex_match(lines[i + 1], b, now) &&
        a[1] == b[1] && a[2] == b[2] && a[3] == b[3]) {
      const std::optional<Entry> before = ReadEntry(a[4]);
      const std::optional<Entry> after = ReadEntry(b[4]);
      if (before && after) {
        out.push_back(a[2].str() + " entry changed: " + EditWords(*before, *after, a[1], a[2] == "P/E", titles));
        ++i;
        continue;
      }
    }
    out.push_back(InWords(lines[i], titles));
  }
  return out;
}

namespace {

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool ShowThroughPager(std::ostream& out, std::string_view text) {
  if (&out != &std::cout || !::isatty(STDOUT_FILENO)) return false;
  std::string pager;
  if (const char* chosen = std::getenv("PAGER")) {
    pager = chosen;
    if (pager.empty() || pager == "cat") return false;  // asked for none
  } else {
    if (!OnPath("less")) return false;
    pager = "less -FRX";
  }
  int pipe[2];
  if (::pipe2(pipe, O_CLOEXEC) != 0) return false;
  FlushOutput(out);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe[0]);
    ::close(pipe[1]);
    return false;
  }
  if (child == 0) {
    ::dup2(pipe[0], STDIN_FILENO);
    ::setenv("LESS", "FRX", 0);  // as git leaves it for a bare "less"
    ::execl("/bin/sh", "sh", "-c", pager.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe[0]);
  // A pager quit before the end (q in less) closes its end: the rest is
  // not wanted, which is no failure.
  struct sigaction ignore = {}, old = {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = ::write(pipe[1], text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<std::size_t>(n);
  }
  ::close(pipe[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace tallimon
