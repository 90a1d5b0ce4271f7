// Whole-file reads, crash-safe saves and the error-number mapping.
#include "datafiles/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/random.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "datafiles/lent_files.h"
#include "books/errors.h"

namespace tallimon {

// How the system's errors become failure codes (the error trap's messages
// follow from the code):
//   ENOENT                    -> 53 file not found (ends the program)
//   ENOSPC, EDQUOT, EFBIG     -> 61 disk full
//   EMFILE, ENFILE            -> 67 too many files
//   EACCES, EPERM, EROFS      -> 70 permission denied
//   ENXIO, ENODEV, ENOMEDIUM  -> 71 disk not ready
//   EIO                       -> 72 disk-media error
//   anything else             -> failure::kOther
//   the printer: any failure to open or write it -> 25 device fault
int FailureCodeForErrno(int errorNumber) {
  switch (errorNumber) {
    case ENOENT:
      return failure::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return failure::kDiskFull;
    case EMFILE:
    case ENFILE:
      return failure::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
      return failure::kPermissionDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return failure::kDiskNotReady;
    case EIO:
      return failure::kDiskMedia;
    default:
      return failure::kOther;
  }
}

int PrinterFailureCode(int /*errorNumber*/) { return failure::kDeviceFault; }

void FailOnFile(int errorNumber, const std::string& what, const std::filesystem::path& file) {
  throw FileError(FailureCodeForErrno(errorNumber), what + " " + file.string() + ": " + std::strerror(errorNumber),
                  file);
}

std::string KindOfMode(mode_t mode) {
  if (S_ISLNK(mode)) return NotAFile::kLinkKind;
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "no file";
}

namespace {

std::string KindOf(mode_t mode) { return KindOfMode(mode); }


int WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

std::vector<DiskStep>* watchedSteps = nullptr;

int SyncFolderErrno(const std::filesystem::path& dir) {
  NoteDiskStep(DiskStep::kSyncFolder, dir);
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  Descriptor folder(fd);
  // Some file systems cannot flush a folder; the rename stands regardless.
  if (::fsync(fd) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace

void RefuseAllButAFile(const std::filesystem::path& file) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) throw NotAFile(file.filename().string(), KindOf(st.st_mode));
}

int OpenNoFollow(const std::filesystem::path& file, int flags, mode_t mode, struct stat& st) {
  const int fd = ::open(file.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0 && errno == ELOOP) throw NotAFile(file.filename().string(), NotAFile::kLinkKind);
  if (fd < 0) return fd;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    FailOnFile(e, "cannot read", file);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw NotAFile(file.filename().string(), KindOf(st.st_mode));
  }
  // Only opening a pipe could have blocked; O_NONBLOCK stays, since the
  // reads and writes of a regular file do not heed it.
  return fd;
}

int OpenNoFollow(const std::filesystem::path& file, int flags, mode_t mode) {
  struct stat st {};
  return OpenNoFollow(file, flags, mode, st);
}

namespace {

// The file open at fd from its start to its end, read straight into
// bytes, whose room is used again: room for its size and a byte more, so
// the read that finds the end needs no room of its own; a file that grew
// meanwhile is read on to its end all the same. Only the room beyond what
// bytes already held is filled before it is read into.
// knownSize: the file is one a set's reader holds and proves unchanged
// after the read (lent_files.h), so its size is the file's end and the
// read that would find the end is not made.
void ReadToEnd(int fd, off_t size, const std::filesystem::path& file, std::string& bytes, bool knownSize) {
  const std::size_t expected = static_cast<std::size_t>(size > 0 ? size : 0);
  bytes.resize(expected + 1);
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::pread(fd, bytes.data() + used, bytes.size() - used, static_cast<off_t>(used));
    if (n < 0) {
      if (errno == EINTR) continue;
      FailOnFile(errno, "cannot read", file);
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
    if (knownSize && used == expected) break;
  }
  bytes.resize(used);
}

}  // namespace

void ReadWholeFileInto(const std::filesystem::path& file, std::string& bytes) {
  // A file that the reader of a whole set holds open is read from there
  // (see lent_files.h): it was looked at as below when it was opened.
  if (const LentFile* lent = LentFiles::Find(file)) return ReadToEnd(lent->fd, lent->size, file, bytes, true);
  // Only a regular file holds books. A folder in its place fails every read
  // the same way, and a pipe or a device may block or never end, so none is
  // retried: the program stops naming it. A symbolic link is not followed:
  // the file it points to lies outside the books, and the next save would
  // replace the link with a file. It is looked at before the open (opening
  // a pipe would wait for a writer) and again after it, on what was opened.
  RefuseAllButAFile(file);
  struct stat st {};
  const int fd = OpenNoFollow(file, O_RDONLY, 0, st);
  if (fd < 0) FailOnFile(errno, "cannot open", file);
  Descriptor in(fd);
  ReadToEnd(fd, st.st_size, file, bytes, false);
}

void ReadOpenFile(int fd, off_t size, const std::filesystem::path& file, std::string& bytes) {
  ReadToEnd(fd, size, file, bytes, false);
}

std::string ReadWholeFile(const std::filesystem::path& file) {
  std::string bytes;
  ReadWholeFileInto(file, bytes);
  return bytes;
}

namespace {

// 64 random bits as 16 hex digits: from the kernel, or, where it cannot
// give them, from the clock and the count (still apart from any earlier
// run's names, which is what they are for).
std::string fixedRandomPart;

std::string RandomPart(unsigned count) {
  if (!fixedRandomPart.empty()) return fixedRandomPart;
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    bits = (static_cast<std::uint64_t>(now.tv_sec) * 1000000007ull) ^ static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(count) << 48);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

bool IsHexPart(std::string_view text) {
  return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool IsNumber(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// ".NAME.<pid>-<n>-<16 hex>.tmp", as TempFileFor makes it, for any NAME.
bool IsMadeTempName(std::string_view name) {
  if (name.size() < 2 || name[0] != '.' || !name.ends_with(".tmp")) return false;
  name.remove_suffix(4);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot < 2) return false;
  const std::string_view tail = name.substr(dot + 1);
  const std::size_t dash1 = tail.find('-');
  const std::size_t dash2 = tail.rfind('-');
  if (dash1 == std::string_view::npos || dash1 == dash2) return false;
  return IsNumber(tail.substr(0, dash1)) && IsNumber(tail.substr(dash1 + 1, dash2 - dash1 - 1)) &&
         IsHexPart(tail.substr(dash2 + 1));
}

}  // namespace

void FixTempNameRandomPart(const std::string& hex) { fixedRandomPart = hex; }

std::filesystem::path TempFileFor(const std::filesystem::path& file) {
  // Unique per save: the process id and a count keep one run's saves apart,
  // the random part keeps them apart from every other run's, whose record
  // may still stand after a power cut (see books_store.cpp).
  static std::atomic<unsigned> count{0};
  const unsigned n = ++count;
  return file.parent_path() / ("." + file.filename().string() + "." + std::to_string(::getpid()) + "-" +
                               std::to_string(n) + "-" + RandomPart(n) + ".tmp");
}

void WriteDurableFile(const std::filesystem::path& temp, std::string_view bytes, const std::filesystem::path& replacing,
                      const std::filesystem::path& modeOf) {
  // A replaced file keeps its permissions, and its owner where the process
  // may give it one (root saving another user's books).
  mode_t mode = 0666;
  struct stat old {};
  bool keepMode = !replacing.empty() && ::lstat(replacing.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (!keepMode && !modeOf.empty()) keepMode = ::lstat(modeOf.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (keepMode) mode = old.st_mode & 07777;

  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) FailOnFile(errno, "cannot create", temp);
  Descriptor out(fd);
  NoteDiskStep(DiskStep::kCreate, temp, {}, bytes);
  auto failAndRemove = [&](int errorNumber, const char* what) {
    if (out.Get() >= 0) out.Close();
    ::unlink(temp.c_str());
    FailOnFile(errorNumber, what, replacing.empty() ? temp : replacing);
  };
  if (int e = WriteAll(fd, bytes)) failAndRemove(e, "cannot write");
  struct stat made {};
  if (keepMode && ::fstat(fd, &made) == 0 && (made.st_uid != old.st_uid || made.st_gid != old.st_gid)) {
    // Before the mode: a change of owner clears the set-id bits. Where the
    // process may not (another user's file), the file becomes its own as
    // any new file would.
    [[maybe_unused]] const int kept = ::fchown(fd, old.st_uid, old.st_gid);
  }
  if (keepMode && ::fchmod(fd, mode) != 0) failAndRemove(errno, "cannot set permissions of");
  if (::fsync(fd) != 0) failAndRemove(errno, "cannot flush");
  NoteDiskStep(DiskStep::kSyncFile, temp);
  if (int e = out.Close()) failAndRemove(e, "cannot close");
}

void SyncFolder(const std::filesystem::path& dir) {
  if (int e = SyncFolderErrno(dir)) FailOnFile(e, "cannot flush the folder", dir.empty() ? "." : dir);
}

void SaveFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
  // The rename would replace a link (or a pipe) with a file, and fails over
  // a folder the same way at every retry: refused, named, before anything
  // is written.
  RefuseAllButAFile(file);
  const std::filesystem::path temp = TempFileFor(file);
  WriteDurableFile(temp, bytes, file);
  NoteDiskStep(DiskStep::kRename, temp, file);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    FailOnFile(e, "cannot replace", file);
  }
  SyncFolder(file.parent_path());
}

void WatchDiskSteps(std::vector<DiskStep>* steps) { watchedSteps = steps; }

void NoteDiskStep(DiskStep::Kind kind, const std::filesystem::path& name, const std::filesystem::path& to,
                  std::string_view bytes) {
  if (watchedSteps != nullptr)
    watchedSteps->push_back(DiskStep{kind, name.filename().string(), to.filename().string(), std::string(bytes)});
}

bool IsTempName(const std::string& name) {
  // Any file's ".NAME.<pid>-<n>-<random>.tmp"; and from older saves
  // ".NAME.TMD.tmp", ".NAME.TMD.<pid>-<n>.tmp" and the commit record's own
  // ".tallimon-commit.<pid>-<n>.tmp".
  if (IsMadeTempName(name)) return true;
  if (name.size() < 6 || name[0] != '.' || !name.ends_with(".tmp")) return false;
  return name.find(".TMD.") != std::string::npos || name.starts_with(".tallimon-commit.") ||
         name.starts_with(".HISTORY.TXT.");
}

PrivateFolder::PrivateFolder(const std::string& prefix) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) FailOnFile(errno, "cannot create", pattern);
  path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

bool RemoveStaleTempFiles(const std::filesystem::path& dir) {
  bool removed = false;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::error_code ignored;
    if (IsTempName(it->path().filename().string()) && it->is_regular_file(ignored) &&
        std::filesystem::remove(it->path(), ignored)) {
      NoteDiskStep(DiskStep::kRemove, it->path());
      removed = true;
    }
  }
  return removed;
}

}  // namespace tallimon
