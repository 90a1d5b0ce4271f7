// Running tallimon-ofx: the statement's bytes are copied to a private
// temporary folder, and the reader is run on the copy (no shell; its path
// is the program's own, beside this one or where make install puts it)
// within a time limit, its output gathered as it comes.
#include "import/import_ofx_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "command/books_access.h"
#include "command/install_paths.h"
#include "datafiles/file_io.h"
#include "import/import_ofx.h"
#include "text/visible_name.h"

extern char** environ;

namespace tallimon {

int OfxTimeLimit() {
  const char* text = std::getenv("TALLIMON_OFX_TIME_LIMIT");
  if (text == nullptr || *text == '\0') return kOfxDefaultSeconds;
  int seconds = 0;
  const char* end = text + std::strlen(text);
  const auto [last, error] = std::from_chars(text, end, seconds);
  if (error != std::errc() || last != end || seconds < 1 || seconds > 86400)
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

// libofx writes temporary files of its own while it reads (under TMPDIR,
// else TMP or TEMP): they go into our folder too. The reader is told who
// runs it and the limit (see ofx_reader.cpp): it ends with this process,
// or on its own a little after the limit, and takes the folder away when
// it ends so, as this process, killed, would not.
std::vector<std::string> ReaderEnvironment(const PrivateFolder& folder, int limit) {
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
  return env;
}

struct RunningReader {
  pid_t pid = 0;
  int output = -1;  // the read end of its standard output
};

// Starts the reader on the copy, its standard output into a pipe, its
// standard input and error on /dev/null.
RunningReader StartReader(const std::string& reader, std::string copy, const std::string& fileName,
                          std::vector<std::string> env) {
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
  return {pid, out[0]};
}

// What the reader writes, up to its end or the deadline (late is then
// set); the output is closed either way.
std::string GatherOutput(int output, const std::string& fileName, int limit, bool& late) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const Clock::time_point deadline = start + std::chrono::seconds(limit);
  bool told = false;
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
    pollfd p{output, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::max<long long>(1, wait.count())));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    const ssize_t n = ::read(output, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(output);
  return text;
}

// Waits for the reader's end (stopping it when late) and throws when it
// did not end well.
void AwaitReader(pid_t pid, bool late, const std::string& fileName, int limit) {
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
}

}  // namespace

std::string RunOfxReader(const std::string& bytes, const std::string& fileName) {
  const int limit = OfxTimeLimit();
  const std::string reader = OfxReaderProgram();
  if (::access(reader.c_str(), X_OK) != 0)
    throw CommandFailure("cannot read the OFX statement " + fileName + ": its reader " + reader + " is not installed");
  PrivateFolder folder("tallimon-ofx");
  std::string copy = (folder.Path() / "statement.ofx").string();
  WritePrivateCopy(copy, bytes);
  const RunningReader running = StartReader(reader, copy, fileName, ReaderEnvironment(folder, limit));
  bool late = false;
  std::string text = GatherOutput(running.output, fileName, limit, late);
  AwaitReader(running.pid, late, fileName, limit);
  return text;
}

}  // namespace tallimon
