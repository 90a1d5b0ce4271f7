// Files a reader already holds open, lent to ReadWholeFile on this thread
// while a LentFiles lives: a read of one of those paths reads the open
// descriptor (from its start) instead of looking the name up and opening
// it again.
//
// The one lender is ReadCommittedSet (books_lock.cpp): it opens every file
// of the set (only once lstat shows a plain file, and without following a
// link) and holds it while it reads, and after the read it makes sure that
// every name still stands for the very file it holds. A read through the
// descriptor therefore reads what a read by the name would have read, or
// the reading is thrown away and made again; the held files' second
// lookup, open and checks cost more system calls than the reading itself.
// For the same reason a lent file is read up to the size it had when it
// was opened, with no further read to find its end: a file that grew or
// shrank since shows another size, or time of change, when its name is
// looked at again, and the reading is made again.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tallimon {

struct LentFile {
  std::filesystem::path path;  // as the reader will name it
  int fd = -1;                 // open for reading, a regular file
  off_t size = 0;              // its size when it was opened
};

class LentFiles {
 public:
  explicit LentFiles(const std::vector<LentFile>& files) : previous_(current_) {
    files_ = &files;
    current_ = this;
  }
  ~LentFiles() { current_ = previous_; }
  LentFiles(const LentFiles&) = delete;
  LentFiles& operator=(const LentFiles&) = delete;

  // The file lent under exactly this path, or null.
  static const LentFile* Find(const std::filesystem::path& path) {
    for (const LentFiles* lent = current_; lent != nullptr; lent = lent->previous_)
      for (const LentFile& file : *lent->files_)
        if (file.path.native() == path.native()) return &file;
    return nullptr;
  }

 private:
  static inline thread_local const LentFiles* current_ = nullptr;
  const std::vector<LentFile>* files_ = nullptr;
  const LentFiles* previous_;
};

}  // namespace tallimon
