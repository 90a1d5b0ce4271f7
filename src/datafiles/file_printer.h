// The real printer: PRINTER.TXT in the books folder, opened for appending
// for each report. Lines end in CR LF.
#pragma once

#include <cstdio>
#include <filesystem>

#include "books/devices.h"

namespace tallimon {

class FilePrinter : public Printer {
 public:
  explicit FilePrinter(std::filesystem::path file);
  ~FilePrinter() override;
  void PrintLine(std::string_view text) override;
  void EndReport() override;

 private:
  std::filesystem::path file_;
  std::FILE* out_ = nullptr;
};

}  // namespace tallimon
