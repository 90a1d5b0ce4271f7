// The bytes of a statement or a rules file, from a file, a link, a device,
// a named pipe or standard input: read whole, without ever blocking where
// nobody is told why.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>

#include "command/books_access.h"
#include "import/import_statement.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

// No bank writes a statement near this; a pipe that never ends stops here.
constexpr std::size_t kLargestStatement = std::size_t{256} << 20;

// How long a source may keep the reader waiting before it says so.
constexpr int kQuietMilliseconds = 3000;

class Source {
 public:
  Source(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~Source() { ::close(fd_); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  [[noreturn]] void Fail(int error) const { throw CommandFailure(name_ + ": " + std::strerror(error)); }

  // Reads to the end. A pipe, a device or standard input is waited on with
  // poll, not in read: a named pipe nobody has opened for writing yet (it
  // is opened without waiting for one) shows no end until a writer came
  // and went, and after a few quiet seconds the wait is told on standard
  // error, once.
  std::string ReadAll(bool plainFile) {
    std::string bytes;
    char buffer[65536];
    bool told = false;
    for (;;) {
      if (!plainFile) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, told ? -1 : kQuietMilliseconds);
        if (ready < 0 && errno != EINTR) Fail(errno);
        if (ready == 0) {
          std::cerr << "Waiting for " << VisibleName(name_)
                    << (bytes.empty() ? ": nothing has been written to it yet...\n" : " to go on...\n")
                    << std::flush;
          told = true;
        }
        if (ready <= 0) continue;
      }
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) Fail(errno);
      if (n == 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(n));
      if (bytes.size() > kLargestStatement) throw CommandFailure(name_ + ": more than 256 MB, larger than any statement");
    }
  }

 private:
  int fd_;
  std::string name_;
};

}  // namespace

std::string ReadStatementSource(const std::filesystem::path& file) {
  // A pipe or standard input can be read once, and a preview may be run
  // again on a newer set of the books: what was read is kept.
  static std::map<std::string, std::string> kept;
  if (const auto at = kept.find(file.string()); at != kept.end()) return at->second;
  const std::string name = file == "-" ? "standard input" : file.string();
  // O_NONBLOCK: the open of a named pipe returns at once, writer or not
  // (the reads then wait in poll); a terminal is never taken as the
  // controlling one.
  const int fd = file == "-" ? ::dup(STDIN_FILENO) : ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw CommandFailure(name + ": " + std::strerror(errno));
  Source source(fd, name);
  struct stat st {};
  if (::fstat(fd, &st) != 0) source.Fail(errno);
  if (S_ISDIR(st.st_mode)) throw CommandFailure(name + ": a folder, not a file");
  const bool plainFile = S_ISREG(st.st_mode);
  std::string bytes = source.ReadAll(plainFile);
  if (file == "-" || !plainFile) kept[file.string()] = bytes;
  return bytes;
}

}  // namespace tallimon
