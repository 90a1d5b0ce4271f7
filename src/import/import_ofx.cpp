// The tallimon side of OFX and QFX statements: the statement's bytes are
// copied to a private temporary folder, tallimon-ofx is run on the copy
// (no shell; its path is the program's own, beside this one or where make
// install puts it) within a time limit, and its lines are read back and
// checked field by field (see import_ofx.h).
#include "import/import_ofx.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "command/books_access.h"
#include "datafiles/file_io.h"
#include "command/command_text.h"
#include "command/install_paths.h"
#include "import/import_text.h"
#include "text/visible_name.h"
#include "text/plain_text.h"

extern char** environ;

namespace tallimon {

namespace {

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

template <typename T>
bool Number(std::string_view text, T& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool RealDay(const StatementDate& d) {
  return d.year >= 1000 && d.year <= 9999 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
         d.day <= DaysInMonth(d.year, d.month);
}

bool IsoDate(std::string_view text, StatementDate& date) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && Number(text.substr(0, 4), date.year) &&
         Number(text.substr(5, 2), date.month) && Number(text.substr(8, 2), date.day) && RealDay(date);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// UTF-8 as it should be (no overlong forms, no surrogates) and without
// control characters, C0, DEL or C1: a text that may be shown and stored.
bool SaneText(std::string_view s) {
  if (s.size() > kOfxTextLimit) return false;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F) return false;
      ++i;
      continue;
    }
    const int more = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) return false;
    char32_t c = more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= more; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      if ((n >> 6) != 2) return false;
      c = (c << 6) | (n & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (c < kLeast[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0x80 && c < 0xA0)) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

}  // namespace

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

Statement ParseOfxRows(std::string_view text, const std::string& fileName) {
  Statement statement;
  statement.where = "transaction";
  const std::string cannot = "libofx cannot read " + fileName + " as an OFX statement";
  int lineNumber = 0;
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
    if (fields[0] == "F" && fields.size() == 2) {
      std::string failure;
      if (!Unescape(fields[1], failure)) throw wrongLine();
      throw CommandFailure(failure);
    }
    if (fields[0] == "A" && fields.size() == 4) {
      if (!statement.rows.empty()) throw wrongLine();
      StatementAccount account;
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

std::vector<OfxWritten> ScanOfxTransactions(std::string_view bytes) {
  std::vector<OfxWritten> found;
  bool inside = false;
  std::size_t at = 0;
  const auto skipPast = [&](std::string_view close) {
    const std::size_t end = bytes.find(close, at);
    at = end == std::string_view::npos ? bytes.size() : end + close.size();
  };
  while ((at = bytes.find('<', at)) != std::string_view::npos) {
    const std::string_view rest = bytes.substr(at);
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
      if (name == "BANKTRANLIST") inside = false;
      continue;
    }
    std::string OfxWritten::*field = name == "DTPOSTED" ? &OfxWritten::posted
                                     : name == "TRNAMT" ? &OfxWritten::amount
                                     : name == "FITID"  ? &OfxWritten::fitid
                                                        : nullptr;
    if (field == nullptr) continue;
    const std::size_t textEnd = bytes.find('<', at);
    // The element's text, without the white space around it (an XML
    // file may put it on lines of its own).
    std::string_view text = bytes.substr(at, textEnd == std::string_view::npos ? std::string_view::npos : textEnd - at);
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
    std::string value(text);
    OfxWritten& t = found.back();
    if (!(t.*field).empty() && t.*field != value) t.twice = true;
    t.*field = std::move(value);
  }
  return found;
}

bool OfxPostedDate(std::string_view text, StatementDate& date) {
  text = TrimBlanks(text);
  if (text.size() < 8 || !std::all_of(text.begin(), text.begin() + 8, [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  // What follows the date is a time, a fraction and a zone, or nothing.
  if (text.size() > 8 && !std::isdigit(static_cast<unsigned char>(text[8])) && text[8] != '[' && text[8] != '.')
    return false;
  date = {std::stoi(std::string(text.substr(0, 4))), std::stoi(std::string(text.substr(4, 2))),
          std::stoi(std::string(text.substr(6, 2)))};
  return RealDay(date);
}

bool OfxAmountCents(std::string_view text, long long& cents) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t mark = text.find_first_of(".,");
  std::string_view whole = text.substr(0, mark);
  std::string_view places = mark == std::string_view::npos ? std::string_view() : text.substr(mark + 1);
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if ((whole.empty() && places.empty()) || !digits(whole) || !digits(places)) return false;
  while (places.size() > 2 && places.back() == '0') places.remove_suffix(1);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  if (places.size() > 2 || whole.size() > 11) return false;
  std::string all = std::string(whole.empty() ? "0" : whole) + std::string(places) + std::string(2 - places.size(), '0');
  cents = std::stoll(all);
  if (negative) cents = -cents;
  return true;
}

int OfxTimeLimit() {
  const char* text = std::getenv("TALLIMON_OFX_TIME_LIMIT");
  if (text == nullptr || *text == '\0') return kOfxDefaultSeconds;
  int seconds = 0;
  if (!Number(std::string_view(text), seconds) || seconds < 1 || seconds > 86400)
    throw CommandFailure(std::string("TALLIMON_OFX_TIME_LIMIT must be a number of seconds from 1 to 86400, not '") +
                         text + "'");
  return seconds;
}

namespace {

void WritePrivateCopy(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw CommandFailure(std::string("cannot copy the statement for the OFX reader: ") + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = errno;
      ::close(fd);
      throw CommandFailure(std::string("cannot copy the statement for the OFX reader: ") + std::strerror(error));
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

// Runs tallimon-ofx on the copy and returns what it wrote, or throws when
// it fails or takes longer than the time limit (then it is stopped). Its
// messages to standard error go nowhere, as its lines say what matters.
std::string RunReader(const std::string& bytes, const std::string& fileName) {
  const int limit = OfxTimeLimit();
  const std::string reader = OfxReaderProgram();
  if (::access(reader.c_str(), X_OK) != 0)
    throw CommandFailure("cannot read the OFX statement " + fileName + ": its reader " + reader + " is not installed");
  PrivateFolder folder("tallimon-ofx");
  std::string copy = (folder.Path() / "statement.ofx").string();
  WritePrivateCopy(copy, bytes);

  // libofx writes temporary files of its own while it reads (under
  // TMPDIR, else TMP or TEMP): they go into our folder too. The reader is
  // told who runs it and the limit (see ofx_reader.cpp): it ends with this
  // process, or on its own a little after the limit, and takes the folder
  // away when it ends so, as this process, killed, would not.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view v(*e);
    if (!v.starts_with("TMPDIR=") && !v.starts_with("TMP=") && !v.starts_with("TEMP=") &&
        !v.starts_with("TALLIMON_OFX_TIME_LIMIT=") && !v.starts_with("TALLIMON_OFX_PARENT="))
      env.emplace_back(v);
  }
  env.push_back("TMPDIR=" + folder.Path().string());
  env.push_back("TALLIMON_OFX_TIME_LIMIT=" + std::to_string(limit));
  env.push_back("TALLIMON_OFX_PARENT=" + std::to_string(::getpid()));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw CommandFailure(std::string("cannot start the OFX reader: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  std::string shownName = fileName;  // the name its messages use
  char* argv[] = {const_cast<char*>(reader.c_str()), copy.data(), shownName.data(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, reader.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw CommandFailure("cannot start the OFX reader " + reader + ": " + std::strerror(spawned));
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(limit);
  bool told = false, late = false;
  std::string text;
  char buffer[65536];
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) {
      late = true;
      break;
    }
    // A word of what is going on once it takes a while.
    if (!told && now - start >= std::chrono::seconds(3)) {
      std::cerr << "Reading " << VisibleName(fileName) << " with libofx (it is given " << limit << " s)...\n" << std::flush;
      told = true;
    }
    const Clock::time_point wake = told ? deadline : std::min(deadline, start + std::chrono::seconds(3));
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now);
    pollfd p{out[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(1, wait.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  if (late) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Status 3: the reader met its own limit first (this process was held
  // up past its deadline).
  if (!late && WIFEXITED(status) && WEXITSTATUS(status) == 3) late = true;
  if (late)
    throw CommandFailure("libofx did not finish reading " + fileName + " in " + std::to_string(limit) +
                         " s, and was stopped; nothing was written. It slows down with the length of a statement: "
                         "import it in parts of a few months, or give it longer with TALLIMON_OFX_TIME_LIMIT=SECONDS");
  // Status 1 is a statement it could not read, told in its output.
  // 128 + N: the reader ended itself on signal N, its folder taken away.
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
    const int signal = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status) > 128 ? WEXITSTATUS(status) - 128 : 0;
    throw CommandFailure("libofx cannot read " + fileName + " as an OFX statement (its reader stopped" +
                         (signal > 0 ? " on signal " + std::to_string(signal) : std::string()) + ")");
  }
  return text;
}

// The last four characters of the number, which is what a statement or a
// card shows of it.
std::string LastDigits(const std::string& number) {
  return number.size() <= 4 ? number : number.substr(number.size() - 4);
}

long DayNumber(const StatementDate& d) {
  int y = d.year;
  const int m = d.month;
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d.day - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// How far apart the two sides of a transfer between two accounts of one
// bank may be posted.
constexpr long kTransferDays = 3;

// Marks the rows of the chosen account that are one side of a transfer
// to or from another account of the same file: the same amount the other
// way round, posted within kTransferDays; each row is one side of at
// most one transfer, the nearest dates first.
void MarkTransfers(Statement& statement, const std::string& key) {
  std::map<long long, std::vector<std::size_t>> others;  // cents -> rows of other accounts
  for (std::size_t r = 0; r < statement.rows.size(); ++r)
    if (statement.rows[r].account != key && statement.rows[r].cents != 0)
      others[statement.rows[r].cents].push_back(r);
  struct Pair {
    long distance;
    std::size_t row, other;
  };
  std::vector<Pair> pairs;
  for (std::size_t r = 0; r < statement.rows.size(); ++r) {
    const StatementRow& row = statement.rows[r];
    if (row.account != key || row.cents == 0) continue;
    const auto at = others.find(-row.cents);
    if (at == others.end()) continue;
    for (const std::size_t o : at->second) {
      const long distance = std::labs(DayNumber(row.date) - DayNumber(statement.rows[o].date));
      if (distance <= kTransferDays) pairs.push_back({distance, r, o});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
    return std::tie(a.distance, a.row, a.other) < std::tie(b.distance, b.row, b.other);
  });
  std::set<std::size_t> taken;
  for (const Pair& p : pairs) {
    if (taken.count(p.row) || taken.count(p.other)) continue;
    taken.insert(p.row);
    taken.insert(p.other);
    const StatementRow& other = statement.rows[p.other];
    const auto account = std::find_if(statement.accounts.begin(), statement.accounts.end(),
                                      [&](const StatementAccount& a) { return a.key == other.account; });
    // Short, for the preview's column: "transfer to SAVINGS ...4321".
    const std::string name = account->type.empty() ? "account" : account->type;
    statement.rows[p.row].leaveOut = std::string("transfer ") + (statement.rows[p.row].cents < 0 ? "to " : "from ") +
                                     name + (account->number.empty() ? "" : " ..." + LastDigits(account->number));
  }
}

}  // namespace

std::string OfxAccountName(const StatementAccount& account) {
  const std::string type = account.type.empty() ? "account" : account.type;
  return account.number.empty() ? type : type + " ending " + LastDigits(account.number);
}

void ChooseOfxAccount(Statement& statement, const std::optional<std::string>& choice, const std::string& fileName) {
  // "CHECKING ending 6789 (3 transactions)"
  const auto Named = [&](const StatementAccount& a) {
    const long n = std::count_if(statement.rows.begin(), statement.rows.end(),
                                 [&](const StatementRow& r) { return r.account == a.key; });
    return OfxAccountName(a) + " (" + std::to_string(n) + (n == 1 ? " transaction)" : " transactions)");
  };
  const auto listed = [&]() {
    std::string list;
    for (const StatementAccount& a : statement.accounts) list += (list.empty() ? "" : ", ") + Named(a);
    return list;
  };
  // The account's kind, as the statement gives it (CCSTMTRS against
  // STMTRS): OFX writes every amount as the holder sees it, a card's
  // charges below 0 as a bank account's money out, so the kind is shown,
  // and the signs stay as written.
  const auto kind = [&](const StatementAccount& a) {
    if (UpperAscii(a.type) == "CREDITCARD")
      statement.description.push_back("signs: a credit card's statement: its charges are the negative amounts, "
                                      "payments and refunds the positive, as OFX writes them");
  };
  if (!choice && statement.accounts.size() <= 1) {
    if (statement.accounts.size() == 1) {
      statement.description.push_back("Account: " + Named(statement.accounts[0]));
      kind(statement.accounts[0]);
    }
    return;
  }
  if (statement.accounts.empty())
    throw CommandFailure("--account chooses one of the accounts of an OFX statement, and " + fileName +
                         " names none");
  std::vector<const StatementAccount*> matches;
  if (!choice) {
    // No choice to make when only one of them has transactions.
    for (const StatementAccount& a : statement.accounts)
      if (std::any_of(statement.rows.begin(), statement.rows.end(),
                      [&](const StatementRow& r) { return r.account == a.key; }))
        matches.push_back(&a);
    if (matches.size() != 1)
      throw CommandFailure(fileName + " holds " + std::to_string(statement.accounts.size()) + " accounts: " +
                           listed() + "; import one at a time with --account and the last digits of its number "
                           "(--account " + LastDigits(statement.accounts[0].number) + ")");
  } else {
    const std::string wanted = UpperAscii(TrimBlanks(*choice));
    for (const StatementAccount& a : statement.accounts) {
      const std::string number = UpperAscii(a.number);
      if (!wanted.empty() && number.size() >= wanted.size() &&
          number.compare(number.size() - wanted.size(), wanted.size(), wanted) == 0)
        matches.push_back(&a);
    }
    if (matches.empty())
      for (const StatementAccount& a : statement.accounts)
        if (!wanted.empty() && UpperAscii(a.type) == wanted) matches.push_back(&a);
    if (matches.size() != 1)
      throw CommandFailure("--account " + *choice + (matches.empty() ? " names none" : " names more than one") +
                           " of the accounts of " + fileName + ": " + listed());
  }
  const StatementAccount chosen = *matches[0];
  if (statement.accounts.size() > 1) MarkTransfers(statement, chosen.key);
  std::string others;
  for (const StatementAccount& a : statement.accounts)
    if (a.key != chosen.key) others += (others.empty() ? "" : ", ") + Named(a);
  statement.description.push_back("Account: " + Named(chosen));
  kind(chosen);
  if (!others.empty()) statement.description.push_back("Other accounts of the file, left out: " + others);
  std::erase_if(statement.rows, [&](const StatementRow& r) { return r.account != chosen.key; });
}

Statement ReadOfxStatement(const std::string& bytes, const std::string& fileName) {
  Statement statement = ParseOfxRows(RunReader(bytes, fileName), fileName);
  statement.description.insert(statement.description.begin(), "OFX, read by libofx");
  return statement;
}

}  // namespace tallimon
