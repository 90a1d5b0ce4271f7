// The bytes of a statement or a rules file, from a file, a link, a device,
// a named pipe or standard input: read whole, without ever blocking where
// nobody is told why, and never held twice.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "command/books_access.h"
#include "import/import_statement.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

// How long a source may keep the reader waiting before it says so.
constexpr int kQuietMilliseconds = 3000;

// A source of unknown length is read in blocks of this size, and the
// blocks are joined once it ended: the bytes are never held twice over, as
// a string doubled as it grows would hold them.
constexpr std::size_t kBlock = std::size_t{1} << 20;

class Source {
 public:
  Source(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~Source() { ::close(fd_); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;

  [[noreturn]] void Fail(int error) const { throw CommandFailure(name_ + ": " + std::strerror(error)); }
  [[noreturn]] void TooLarge() const {
    throw CommandFailure(name_ + ": more than " + std::to_string(kLargestStatement >> 20) +
                         " MB, larger than any statement");
  }

  // Reads to the end into blocks and joins them. A pipe, a device or
  // standard input is waited on with poll, not in read: a named pipe
  // nobody has opened for writing yet (it is opened without waiting for
  // one) shows no end until a writer came and went, and after a few quiet
  // seconds the wait is told on standard error, once. sizeHint, the size a
  // regular file had when opened, makes the first block: such a file is
  // read into the one string it ends in.
  std::string ReadAll(bool plainFile, std::size_t sizeHint) {
    std::vector<std::string> blocks;
    std::size_t total = 0;
    bool told = false;
    char buffer[65536];
    for (;;) {
      if (!plainFile) {
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, told ? -1 : kQuietMilliseconds);
        if (ready < 0 && errno != EINTR) Fail(errno);
        if (ready == 0) {
          std::cerr << "Waiting for " << VisibleName(name_)
                    << (total == 0 ? ": nothing has been written to it yet...\n" : " to go on...\n") << std::flush;
          told = true;
        }
        if (ready <= 0) continue;
      }
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n < 0) Fail(errno);
      if (n == 0) break;
      total += static_cast<std::size_t>(n);
      if (total > kLargestStatement) TooLarge();
      std::string_view got(buffer, static_cast<std::size_t>(n));
      while (!got.empty()) {
        if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
          blocks.emplace_back();
          // One byte more than the file's size, so that its end is read
          // into the same block.
          blocks.back().reserve(blocks.size() == 1 && sizeHint > 0 ? sizeHint + 1 : kBlock);
        }
        std::string& block = blocks.back();
        const std::size_t part = std::min(got.size(), block.capacity() - block.size());
        block.append(got.substr(0, part));
        got.remove_prefix(part);
      }
    }
    if (blocks.size() == 1) return std::move(blocks.front());
    std::string bytes;
    bytes.reserve(total);
    for (std::string& block : blocks) {
      bytes += block;
      std::string().swap(block);
    }
    return bytes;
  }

 private:
  int fd_;
  std::string name_;
};

}  // namespace

std::shared_ptr<const std::string> ReadStatementSource(const std::filesystem::path& file) {
  // A pipe or standard input can be read once, and an import may read it
  // again (the tests run several on one process): what was read is kept.
  static std::map<std::string, std::shared_ptr<const std::string>> kept;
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
  // A file too large is refused before a byte of it is read.
  if (plainFile && static_cast<unsigned long long>(st.st_size) > kLargestStatement) source.TooLarge();
  auto bytes = std::make_shared<const std::string>(
      source.ReadAll(plainFile, plainFile ? static_cast<std::size_t>(st.st_size) : 0));
  if (file == "-" || !plainFile) kept[file.string()] = bytes;
  return bytes;
}

}  // namespace tallimon
