// Opening the committed part of HISTORY.TXT (see committed_history.h).
#include "history_commands/committed_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "history/history_file.h"

namespace tallimon {

CommittedHistory::CommittedHistory(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / kHistoryFileName;
  // The committed size first: it reads the history's end itself.
  const std::optional<std::uintmax_t> committed = CommittedHistorySize(dir);
  fd_ = OpenNoFollow(file, O_RDONLY, 0);
  if (fd_ < 0) {
    if (errno == ENOENT) return;
    FailOnFile(errno, "cannot read", file);
  }
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int e = errno;
    ::close(fd_);
    fd_ = -1;
    FailOnFile(e, "cannot read", file);
  }
  std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
  if (committed && *committed < size) size = *committed;
  source_ = HistorySource(fd_, size);
}

CommittedHistory::~CommittedHistory() {
  if (fd_ >= 0) ::close(fd_);
}

void FailOnHistory(const std::filesystem::path& dir, int errorNumber) {
  FailOnFile(errorNumber, "cannot read", dir / kHistoryFileName);
}

}  // namespace tallimon
