// The tallimon side of OFX and QFX statements: tallimon-ofx is run on the
// statement (no shell; its path is the program's own, beside this one or
// where make install puts it) and its rows are read back (see import_ofx.h).
#include "import/import_ofx.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "command/books_access.h"
#include "command/install_paths.h"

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

bool Date(std::string_view text, StatementDate& date) {
  return text.size() == 10 && text[4] == '-' && text[7] == '-' && Number(text.substr(0, 4), date.year) &&
         Number(text.substr(5, 2), date.month) && Number(text.substr(8, 2), date.day);
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Runs tallimon-ofx on the file and returns what it wrote; its messages
// to standard error go nowhere, as the rows say what matters.
std::string RunReader(const std::filesystem::path& file) {
  const std::string reader = OfxReaderProgram();
  if (::access(reader.c_str(), X_OK) != 0)
    throw CommandFailure("cannot read the OFX statement " + file.string() + ": its reader " + reader +
                         " is not installed");
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw CommandFailure(std::string("cannot start the OFX reader: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  const std::string fileArg = file.string();
  char* argv[] = {const_cast<char*>(reader.c_str()), const_cast<char*>(fileArg.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, reader.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw CommandFailure("cannot start the OFX reader " + reader + ": " + std::strerror(spawned));
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(out[0], buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(out[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Status 1 is a statement it could not read, told in its output.
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1))
    throw CommandFailure("libofx cannot read " + file.string() + " as an OFX statement (its reader stopped" +
                         (WIFSIGNALED(status) ? " on signal " + std::to_string(WTERMSIG(status)) : std::string()) +
                         ")");
  return text;
}

}  // namespace

std::string WriteOfxRows(const std::vector<StatementRow>& rows, const std::string& failure) {
  std::string out;
  for (const StatementRow& row : rows) {
    out += "R\t" + std::to_string(row.line) + "\t" + std::to_string(row.date.year) + "-" +
           TwoDigits(row.date.month) + "-" + TwoDigits(row.date.day) + "\t" + std::to_string(row.cents) + "\t";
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

std::vector<StatementRow> ParseOfxRows(std::string_view text, const std::string& fileName) {
  std::vector<StatementRow> rows;
  const auto wrong = [&]() { return CommandFailure("libofx cannot read " + fileName + " as an OFX statement"); };
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) throw wrong();  // cut short
    const std::vector<std::string_view> fields = SplitTabs(text.substr(0, end));
    text.remove_prefix(end + 1);
    if (fields[0] == "F" && fields.size() == 2) {
      std::string failure;
      if (!Unescape(fields[1], failure)) throw wrong();
      throw CommandFailure(failure);
    }
    StatementRow row;
    if (fields[0] != "R" || fields.size() != 8 || !Number(fields[1], row.line) || !Date(fields[2], row.date) ||
        !Number(fields[3], row.cents) || !Unescape(fields[4], row.id) || !Unescape(fields[5], row.payee) ||
        !Unescape(fields[6], row.memo) || !Unescape(fields[7], row.check))
      throw wrong();
    rows.push_back(std::move(row));
  }
  return rows;
}

Statement ReadOfxStatement(const std::filesystem::path& file) {
  Statement statement;
  statement.where = "transaction";
  statement.description.push_back("OFX, read by libofx");
  statement.rows = ParseOfxRows(RunReader(file), file.string());
  return statement;
}

}  // namespace tallimon
