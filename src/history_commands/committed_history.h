// HISTORY.TXT as the committed books have it, open for reading: the part of
// the file a commit still in flight has not promised is left out, and the
// file is opened as a file of the books is (never through a link, never a
// pipe or a device).
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "history/history_reader.h"

namespace tallimon {

class CommittedHistory {
 public:
  // A missing history reads as an empty one.
  explicit CommittedHistory(const std::filesystem::path& dir);
  ~CommittedHistory();
  CommittedHistory(const CommittedHistory&) = delete;
  CommittedHistory& operator=(const CommittedHistory&) = delete;
  const HistorySource& Source() const { return source_; }
  bool Present() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  HistorySource source_{-1, 0};
};

// A failure to read the history, as the books' own file error naming it.
[[noreturn]] void FailOnHistory(const std::filesystem::path& dir, int errorNumber);

// Runs read; a read of the history that fails becomes FailOnHistory.
template <class F>
auto ReadingHistory(const std::filesystem::path& dir, F&& read) {
  try {
    return read();
  } catch (const std::system_error& error) {
    FailOnHistory(dir, error.code().value());
  }
}

}  // namespace tallimon
