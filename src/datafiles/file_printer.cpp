// The printer as a file: PRINTER.TXT is opened for appending by the first
// line of a report and closed when the report ends. Every line is flushed
// at once, so what was printed is on disk even if the program dies.
#include "datafiles/file_printer.h"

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
    out_ = std::fopen(file_.c_str(), "ab");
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
