// The printer as a file: PRINTER.TXT is opened for appending by the first
// line of a report and closed when the report ends. Every line is flushed
// at once, so what was printed is on disk even if the program dies. It must
// be a plain file, or a named pipe that a print spooler reads: nothing else
// in its place (a link, a device, a folder) is ever written to.
#include "datafiles/file_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "datafiles/file_io.h"
#include "datafiles/printer_line.h"
#include "books/errors.h"

namespace tallimon {

namespace {

// A named pipe is a spooler's: written to as it reads, never created. One
// nobody reads fails to open at once (ENXIO), as a printer that is off;
// one whose reader goes away fails the write (EPIPE; the screens ignore
// SIGPIPE). Both are the printer's fault, "Please check printer/paper.".
int OpenSpooler(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) throw NotAFile(file.filename().string(), NotAFile::kLinkKind);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
    // Replaced since it was looked at: judged again as whatever it is now.
    ::close(fd);
    RefuseAllButAFile(file);
    errno = EAGAIN;
    return -1;
  }
  // A spooler that is slow to read holds the report up, as a printer does.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// PRINTER.TXT opened for the report's lines: -1 with errno set when it
// cannot be; NotAFile for a link, a device, a folder or a socket.
int OpenPrinter(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) return OpenSpooler(file);
  RefuseAllButAFile(file);
  return OpenNoFollow(file, O_WRONLY | O_APPEND | O_CREAT, 0666);
}

}  // namespace

FilePrinter::FilePrinter(std::filesystem::path file) : file_(std::move(file)) {}

FilePrinter::~FilePrinter() { EndReport(); }

void FilePrinter::PrintLine(std::string_view text) {
  if (out_ == nullptr) {
    // Only a plain file of the books folder, or a spooler's pipe, is
    // printed to: a link (to a login script, say) is not followed, and a
    // device is not written to; either stops the program naming PRINTER.TXT.
    const int fd = OpenPrinter(file_);
    if (fd >= 0) {
      out_ = ::fdopen(fd, "ab");
      if (out_ == nullptr) ::close(fd);
    }
    if (out_ == nullptr) {
      const int e = errno;
      throw FileError(PrinterFailureCode(e), "cannot open the printer file " + file_.string() + ": " + std::strerror(e));
    }
  }
  const std::string line = PrinterLineBytes(text);
  errno = 0;
  const bool written = std::fwrite(line.data(), 1, line.size(), out_) == line.size() &&
                       std::fwrite("\r\n", 1, 2, out_) == 2 && std::fflush(out_) == 0;
  if (!written) {
    const int e = errno;
    // Let go of the file; the next line sent opens it afresh.
    EndReport();
    throw FileError(PrinterFailureCode(e), "cannot write the printer file " + file_.string() + ": " + std::strerror(e));
  }
}

void FilePrinter::EndReport() {
  if (out_ != nullptr) {
    std::fclose(out_);
    out_ = nullptr;
  }
}

}  // namespace tallimon
