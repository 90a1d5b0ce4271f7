// The new year's thirteen files as one commit, and the kept copy of the
// year they replace.
#include "datafiles/new_year.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "history/history_file.h"
#include "books/errors.h"

namespace tallimon {

namespace {

constexpr std::size_t kKeptNameLimit = 16;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsSafe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

void RemoveStaging(const std::filesystem::path& staging) {
  std::error_code ignored;
  std::filesystem::remove_all(staging, ignored);
}

// Renames the staging folder to name unless something of that name exists
// already. False when the name is taken.
bool RenameIfFree(const std::filesystem::path& staging, const std::filesystem::path& target) {
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST || errno == ENOTEMPTY) return false;
  if (errno != EINVAL && errno != ENOSYS) FailOnFile(errno, "cannot name the kept year", target);
  // A file system without RENAME_NOREPLACE. Under the books' lock nobody
  // else makes folders here, so looking first is enough; a plain rename
  // would also replace an empty folder of that name.
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0) return false;
  if (::rename(staging.c_str(), target.c_str()) != 0) FailOnFile(errno, "cannot name the kept year", target);
  return true;
}

}  // namespace

std::vector<std::string> YearBookNames() {
  std::vector<std::string> names{kTitlesFileName, kSummaryFileName};
  for (const char* month : kCalendarMonths) names.push_back(MonthFileName(month));
  return names;
}

LedgerState FreshYear(const LedgerState& old, const std::string& company, const std::string& year) {
  LedgerState fresh = old;
  fresh.CompanyName = company;
  fresh.CurrentYear = year;
  fresh.StartMonth = 1;
  ClearMonthData(fresh);
  fresh.PETotals.Fill(0.0);
  fresh.SITotals.Fill(0.0);
  fresh.PLByMonth.Fill(0.0);
  fresh.PLByQuarter.Fill(0.0);
  return fresh;
}

void WriteNewYearFiles(const LedgerState& fresh, const std::filesystem::path& dir, std::string_view what) {
  // The fresh state's month part is empty, so its month file is the empty
  // month every one of the twelve starts as.
  const std::string emptyMonth = MonthFileBytes(fresh);
  std::vector<FileImage> files{FileImage{kSummaryFileName, SummaryFileBytes(fresh)}};
  for (int m = 1; m <= 12; ++m) files.push_back(FileImage{MonthFileName(fresh.MonthNames(m)), emptyMonth});
  CommitChange(dir, files, what, ChangeKind::kNewYear);
}

std::string KeptFolderName(std::string_view year) {
  std::size_t first = 0;
  std::size_t last = year.size();
  while (first < last && IsBlank(year[first])) ++first;
  while (last > first && IsBlank(year[last - 1])) --last;
  std::string name;
  for (std::size_t i = first; i < last && name.size() < kKeptNameLimit; ++i)
    name.push_back(IsSafe(year[i]) ? year[i] : '_');
  return name.empty() ? "year" : name;
}

namespace {

// The folder at path is a copy of the books as they stand: a real folder
// (no link) whose fourteen files are plain files holding the same bytes.
bool IsSameCopy(const std::filesystem::path& folder, const std::vector<std::string>& names,
                const std::vector<std::string>& books) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::filesystem::path file = folder / names[i];
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) != books[i].size())
      return false;
    try {
      if (ReadWholeFile(file) != books[i]) return false;
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string KeepYearBooks(const std::filesystem::path& dir, std::string_view year) {
  const std::filesystem::path staging = dir / kKeepStagingName;
  RemoveStaging(staging);
  const std::vector<std::string> names = YearBookNames();
  std::vector<std::string> books;
  for (const std::string& name : names) books.push_back(ReadWholeFile(dir / name));
  // Last year's history goes with it, when the books have one.
  std::vector<std::string> kept = names;
  struct stat history {};
  if (::lstat((dir / kHistoryFileName).c_str(), &history) == 0) {
    kept.push_back(kHistoryFileName);
    books.push_back(ReadWholeFile(dir / kHistoryFileName));
  }

  // A set-up killed after it kept last year but before the new year was in
  // place left a copy of the books as they still stand: that copy is the
  // one this set-up would make, and is taken as made.
  const std::string base = KeptFolderName(year);
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    struct stat st {};
    if (::lstat((dir / name).c_str(), &st) != 0) break;
    if (IsSameCopy(dir / name, kept, books)) {
      SyncFolder(dir);
      return name;
    }
  }

  // The kept folder and its files are as private as the books: the folder
  // takes the books folder's mode, and each file the mode (and, where the
  // process may, the owner) of the file it copies.
  struct stat folder {};
  const mode_t mode = ::stat(dir.empty() ? "." : dir.c_str(), &folder) == 0 ? (folder.st_mode & 07777) : 0700;
  if (::mkdir(staging.c_str(), 0700) != 0) FailOnFile(errno, "cannot make the folder", staging);
  try {
    if (::chmod(staging.c_str(), mode) != 0) FailOnFile(errno, "cannot set permissions of", staging);
    if (::geteuid() == 0) {
      [[maybe_unused]] const int owned = ::chown(staging.c_str(), folder.st_uid, folder.st_gid);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) WriteDurableFile(staging / kept[i], books[i], dir / kept[i]);
    SyncFolder(staging);

    std::string name = base;
    for (int n = 2; !RenameIfFree(staging, dir / name); ++n) name = base + "-" + std::to_string(n);
    SyncFolder(dir);
    return name;
  } catch (...) {
    RemoveStaging(staging);
    throw;
  }
}

}  // namespace tallimon
