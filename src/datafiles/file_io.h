// Whole-file reads and crash-safe saves of the data files, and the one
// mapping of the system's error numbers onto the program's failure codes.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallimon {

// A descriptor closed when it goes out of scope (-1: none).
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }
  int Release() { return std::exchange(fd_, -1); }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now; the close's own failure as errno (0 for none).
  int Close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The failure code for a system error number (errno) met on a data file.
int FailureCodeForErrno(int errorNumber);
// The failure code for any failure to open or write the printer.
int PrinterFailureCode(int errorNumber);

// Throws FileError for a system error met on the file: the mapped code,
// "what <file>: <the system's words>", and the file named for the trap.
[[noreturn]] void FailOnFile(int errorNumber, const std::string& what, const std::filesystem::path& file);

// Throws NotAFile when something other than a regular file stands at file
// (a symbolic link, a folder, a pipe, a device); nothing there is fine.
// Before a read, and before a save replaces the file or a report appends
// to it: none of these is a fault a retry could get past.
void RefuseAllButAFile(const std::filesystem::path& file);

// open(2) of a file that must be a regular file in its own right: a
// symbolic link at the name, or anything but a file opened there, throws
// NotAFile; other failures return -1 with errno set. Never waits on a pipe.
int OpenNoFollow(const std::filesystem::path& file, int flags, mode_t mode);
// The same, with what was opened looked at into st.
int OpenNoFollow(const std::filesystem::path& file, int flags, mode_t mode, struct stat& st);
// The file open at fd from its start to its end (size: what fstat gave),
// into bytes; FailOnFile names file when a read fails.
void ReadOpenFile(int fd, off_t size, const std::filesystem::path& file, std::string& bytes);

// The whole file as bytes. Throws FileError: 53 when it does not exist,
// otherwise the mapped code, with the file named; NotAFile when a folder, a
// pipe, a device or a symbolic link stands in its place.
std::string ReadWholeFile(const std::filesystem::path& file);
// The same into bytes, whose room is used again: a reader of many files
// in a row fills its buffer's room once, not once a file.
void ReadWholeFileInto(const std::filesystem::path& file, std::string& bytes);

// Replaces the file with the bytes so that, whatever fails, the file is
// either the old one whole or the new one whole: the bytes go to a
// temporary file beside it (TempFileFor), are flushed to disk and renamed
// over the old name, and the folder is flushed. On failure the temporary
// file is removed and FileError with the mapped code is thrown.
void SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// A fresh temporary name beside the file, unique to this save:
// ".NAME.<pid>-<n>-<16 random hex digits>.tmp". The random part keeps two
// processes from ever sharing a name, even when they have the same process
// id (two runs in a row inside one container).
std::filesystem::path TempFileFor(const std::filesystem::path& file);
// For tests that must know the next names: every name from here on takes
// these 16 hex digits as its random part; empty goes back to random ones.
void FixTempNameRandomPart(const std::string& hex);

// Creates temp (which must not exist yet) holding the bytes, flushed to
// disk. replacing, when given, is the file temp will replace: its
// permissions are kept and failures are reported under its name.
// modeOf, when given, is the file whose permissions (and owner) a temp
// that replaces nothing yet takes. On failure temp is removed and
// FileError thrown.
void WriteDurableFile(const std::filesystem::path& temp, std::string_view bytes,
                      const std::filesystem::path& replacing = {}, const std::filesystem::path& modeOf = {});

// Flushes the folder's entries (renames, removals) to disk; FileError when
// that fails.
void SyncFolder(const std::filesystem::path& dir);

// True for the name of a temporary file a save makes (see TempFileFor and
// the commit record of books_store.h).
bool IsTempName(const std::string& name);

// What a file's mode says stands there, for a message: "a symbolic link",
// "a folder", "a pipe", "a socket", "a device", or "no file".
std::string KindOfMode(mode_t mode);

// What a save does to the folder, step by step, as a test that replays a
// crash after every step needs to know it. name and to are file names in
// the folder that was flushed or written in.
struct DiskStep {
  // kAppend: bytes written at the end of name (the history); kTruncate:
  // name cut back to the size in bytes.
  enum Kind { kCreate, kSyncFile, kSyncFolder, kRename, kRemove, kAppend, kTruncate } kind;
  std::string name;
  std::string to;     // kRename: the new name
  std::string bytes;  // kCreate: what was written
};
// Steps are appended to *steps while it is set; null (the program's own
// setting) records nothing.
void WatchDiskSteps(std::vector<DiskStep>* steps);
void NoteDiskStep(DiskStep::Kind kind, const std::filesystem::path& name, const std::filesystem::path& to = {},
                  std::string_view bytes = {});

// A folder of the program's own under $TMPDIR (or /tmp when that is not an
// absolute path), made with mode 0700 as "<prefix>.XXXXXX" and removed with
// everything in it at the end. Throws FileError when it cannot be made.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& prefix);
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Removes temporary files left in the folder by a save that was killed
// half-way. The real files beside them are untouched. True when it removed
// any (the caller flushes the folder then).
bool RemoveStaleTempFiles(const std::filesystem::path& dir);

}  // namespace tallimon
