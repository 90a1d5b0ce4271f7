// The printer as a file: PRINTER.TXT is opened for appending by the first
// line of a report and closed when the report ends. Every line is flushed
// at once, so what was printed is on disk even if the program dies. It must
// be a plain file: nothing else in its place is ever written to.
#include "datafiles/file_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "datafiles/file_io.h"
#include "datafiles/printer_line.h"
#include "shell/errors.h"

namespace tallimon {

FilePrinter::FilePrinter(std::filesystem::path file) : file_(std::move(file)) {}

FilePrinter::~FilePrinter() { EndReport(); }

void FilePrinter::PrintLine(std::string_view text) {
  if (out_ == nullptr) {
    // Only a plain file of the books folder is printed to: a link (to a
    // login script, say) is not followed, and a device or a pipe is not
    // written to; either stops the program naming PRINTER.TXT.
    RefuseAllButAFile(file_);
    const int fd = OpenNoFollow(file_, O_WRONLY | O_APPEND | O_CREAT, 0666);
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
