// A statement's bytes as the import reads them: whole and unchanged from a
// file or a pipe, held once however they come, and a source larger than
// any statement refused by its name before it fills the memory.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "command/books_access.h"
#include "import/import_command.h"
#include "import/import_statement.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::TempDir;

// The process's peak resident memory so far, in bytes.
std::size_t PeakBytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

// Bytes no two blocks of which are alike, so a block lost, doubled or put
// out of order shows.
std::string Numbered(std::size_t size) {
  std::string text;
  text.reserve(size + 16);
  for (std::size_t k = 0; text.size() < size; ++k) text += std::to_string(k) + ",";
  text.resize(size);
  return text;
}

// Writes bytes into a named pipe from a thread of its own: the reader sees
// a pipe, as it sees a shell's "<(...)".
class PipeWriter {
 public:
  PipeWriter(const std::filesystem::path& fifo, std::size_t size, char fill)
      : thread_([fifo, size, fill] {
          const int fd = ::open(fifo.c_str(), O_WRONLY);
          if (fd < 0) return;
          const std::string chunk(std::size_t{1} << 20, fill);
          for (std::size_t sent = 0; sent < size;) {
            const ssize_t n = ::write(fd, chunk.data(), std::min(chunk.size(), size - sent));
            if (n <= 0) break;  // the reader stopped: a pipe with no reader
            sent += static_cast<std::size_t>(n);
          }
          ::close(fd);
        }) {}
  ~PipeWriter() { thread_.join(); }

 private:
  std::thread thread_;
};

TEST(StatementSource, FilesAndPipesGiveTheirBytesWhole) {
  TempDir dir;
  // Empty, one byte, and sizes about the reader's blocks of 1 MiB.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, (std::size_t{1} << 20) - 1, std::size_t{1} << 20,
                                 (std::size_t{3} << 20) + 12345}) {
    const std::string bytes = Numbered(size);
    const std::filesystem::path file = dir.Path() / ("s" + std::to_string(size) + ".csv");
    std::ofstream(file, std::ios::binary) << bytes;
    EXPECT_EQ(*ReadStatementSource(file), bytes) << size;

    const std::filesystem::path fifo = dir.Path() / ("p" + std::to_string(size));
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
      std::ofstream out(fifo, std::ios::binary);
      // Written in pieces of odd sizes, as a program's output comes.
      for (std::size_t at = 0; at < bytes.size(); at += 70001) out << bytes.substr(at, 70001) << std::flush;
    });
    const std::shared_ptr<const std::string> read = ReadStatementSource(fifo);
    writer.join();
    EXPECT_EQ(*read, bytes) << size;
    // A pipe is read once; asked again, the same bytes are given, not a copy.
    EXPECT_EQ(ReadStatementSource(fifo).get(), read.get());
  }
}

TEST(StatementSource, AFileLargerThanAnyStatementIsRefusedUnread) {
  TempDir dir;
  const std::filesystem::path file = dir.Path() / "huge.csv";
  // Sparse: it takes no disk, and reading it would take the memory.
  std::ofstream(file) << "Date,Description,Amount\n";
  std::filesystem::resize_file(file, kLargestStatement + 1);
  const std::size_t before = PeakBytes();
  try {
    ReadStatementSource(file);
    ADD_FAILURE() << "read";
  } catch (const CommandFailure& error) {
    EXPECT_EQ(std::string(error.what()), file.string() + ": more than 256 MB, larger than any statement");
    EXPECT_EQ(error.Status(), exit_status::kFailed);
  }
  EXPECT_LT(PeakBytes() - before, std::size_t{16} << 20);

  // The import says which file, and reads no books for it.
  ImportOptions options;
  options.books = dir.Path() / "no-books";
  options.statement = file;
  std::ostringstream out;
  try {
    ImportStatement(options, out);
    ADD_FAILURE() << "imported";
  } catch (const CommandFailure& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot read the statement: " + file.string() + ": more than 256 MB, larger than any statement");
  }
  EXPECT_EQ(out.str(), "");
}

TEST(StatementSource, APipeThatGoesOnIsCutAtTheLimitHoldingItOnce) {
  TempDir dir;
  const std::filesystem::path fifo = dir.Path() / "endless";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The writer goes on into a pipe whose reader gave up: EPIPE, not death.
  std::signal(SIGPIPE, SIG_IGN);
  const std::size_t before = PeakBytes();
  {
    PipeWriter writer(fifo, kLargestStatement + (std::size_t{8} << 20), 'x');
    try {
      ReadStatementSource(fifo);
      ADD_FAILURE() << "read";
    } catch (const CommandFailure& error) {
      EXPECT_EQ(std::string(error.what()), fifo.string() + ": more than 256 MB, larger than any statement");
    }
    // The writer is left without a reader and ends.
  }
  // What was read is held once while it is read, not again as it grows.
  EXPECT_LT(PeakBytes() - before, kLargestStatement + (kLargestStatement / 4));
}

}  // namespace
}  // namespace tallimon
