// Failures as exceptions. File, disk and printer faults carry the failure
// code the error trap tells apart; ProgramEnd unwinds to main with a message
// and nothing saved.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "text/visible_name.h"

namespace tallimon {

// Failure codes.
namespace failure {
inline constexpr int kDeviceTimeout = 24;  // printer does not answer
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDiskFull = 61;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMedia = 72;
inline constexpr int kOther = 75;       // any other failure of a file or folder step
inline constexpr int kUnexpected = 51;  // a failure inside a menu that is no file's
}  // namespace failure

class FileError : public std::runtime_error {
 public:
  // file: the file the failure was met on, when the step knows it.
  FileError(int code, const std::string& detail, std::filesystem::path file = {})
      : std::runtime_error(detail), code_(code), file_(std::move(file)) {}
  int Code() const { return code_; }
  const std::filesystem::path& File() const { return file_; }

 private:
  int code_;
  std::filesystem::path file_;
};

// Ends the program with a non-zero exit status: the message is shown at the
// top of the screen in white on red and again on the terminal after it is
// restored. The detail, when there is one, is a second line naming the file
// and the folder; what() gives both lines.
class ProgramEnd : public std::runtime_error {
 public:
  explicit ProgramEnd(const std::string& message, const std::string& detail = "")
      : std::runtime_error(message), message_(message) {
    SetDetail(detail);
  }
  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& Message() const { return message_; }
  const std::string& Detail() const { return detail_; }
  void SetDetail(const std::string& detail) {
    detail_ = detail;
    text_ = detail.empty() ? message_ : message_ + "\n" + detail;
  }

 private:
  std::string message_;
  std::string detail_;
  std::string text_;
};

// A data file that cannot be what the program wrote: a count out of range,
// an account outside its table, a file that ends early. Reading it again
// would fail the same way, so the program ends, writing nothing more. The
// message names only that file: a month left for it was already saved, and
// restoring every file from a backup would throw that work away.
class DamagedFile : public ProgramEnd {
 public:
  DamagedFile(const std::string& file, int line, const std::string& what)
      : DamagedFile(VisibleName(file) + " is damaged (line " + std::to_string(line) + ": " + what +
                        "). The program has stopped without changing it; restore that file from a backup.",
                    file, line, what) {}
  const std::string& File() const { return file_; }
  // 0 when the fault lies in no line of the file.
  int Line() const { return line_; }
  // What is wrong, without the file's name or what the program does
  // about it: "a text too long", "a folder".
  const std::string& Fault() const { return fault_; }

 protected:
  DamagedFile(const std::string& message, const std::string& file, int line, const std::string& fault)
      : ProgramEnd(message), file_(file), line_(line), fault_(fault) {}

 private:
  std::string file_;
  int line_;
  std::string fault_;
};

// Something other than a file where a data file belongs: a folder, a pipe,
// a device. Reading or replacing a folder fails the same way every time,
// and a pipe may never end, so the program stops as for a damaged file,
// when the file is first read or written. kind: "a folder", "a pipe", ...
//
// A symbolic link is refused the same way: the program writes only files of
// the books folder itself, never where a link sent from elsewhere points
// (a PRINTER.TXT linked to a login script would run what a report prints).
class NotAFile : public DamagedFile {
 public:
  NotAFile(const std::string& file, const std::string& kind)
      : DamagedFile(VisibleName(file) + " is " + kind +
                        (kind == kLinkKind
                             ? ", not a file of the books folder. The program has stopped without changing it or "
                               "what it points to; put the file itself in its place."
                             : ", not a data file. The program has stopped without changing it; put the file back "
                               "in its place from a backup."),
                    file, 0, kind) {}
  static constexpr const char* kLinkKind = "a symbolic link";
};

// A folder as a message names it: its full path, without "." or a trailing
// "/" (the program works on "." once it is in the books folder, which would
// tell the user nothing); as given when the system cannot say (it may be
// gone). Control characters in it are shown, not sent to the terminal.
inline std::string FolderText(const std::filesystem::path& dir) {
  const std::filesystem::path folder = dir.empty() ? "." : dir;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::canonical(folder, ec);
  if (ec) full = std::filesystem::absolute(folder, ec).lexically_normal();
  if (ec) return VisibleName(folder.string());
  std::string text = full.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return VisibleName(text);
}

// A failure met while reading a file that the step can do without (a kept
// year read only to learn from), as a part of a line: a damaged file's
// fault and line, without the words for a stop that does not come; any
// other failure as it tells itself. Names in it are shown harmlessly.
inline std::string FaultText(const std::exception& error) {
  if (const auto* damaged = dynamic_cast<const DamagedFile*>(&error))
    return damaged->Line() > 0 ? "damaged at line " + std::to_string(damaged->Line()) + ": " + damaged->Fault()
                               : damaged->Fault();
  return VisibleName(error.what());
}

inline const char* const kFileMissingMessage = "File is missing. Refer to manual and check disk.";

}  // namespace tallimon
