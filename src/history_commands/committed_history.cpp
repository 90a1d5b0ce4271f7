// Opening the committed part of HISTORY.TXT (see committed_history.h).
#include "history_commands/committed_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "history/history_file.h"

namespace tallimon {

CommittedHistory::CommittedHistory(const std::filesystem::path& dir) {
  // A new year's history still under its temporary name when a decided
  // record stands; the committed size first: it reads the history's end.
  const std::filesystem::path file = CommittedHistoryPath(dir);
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
  // A history of no change (nothing, or its header alone) says nothing.
  const std::string_view header = kHistoryHeader;
  std::string start(header.size(), '\0');
  if (size == 0 || (size == header.size() && ::pread(fd_, start.data(), start.size(), 0) ==
                                                 static_cast<ssize_t>(start.size()) && start == header)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  source_ = HistorySource(fd_, size);
}

CommittedHistory::~CommittedHistory() {
  if (fd_ >= 0) ::close(fd_);
}

void FailOnHistory(const std::filesystem::path& dir, int errorNumber) {
  FailOnFile(errorNumber, "cannot read", dir / kHistoryFileName);
}

}  // namespace tallimon
