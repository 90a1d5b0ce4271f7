// The new year's thirteen files as one commit, and the kept copy of the
// year they replace.
#include "datafiles/new_year.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "datafiles/books_store.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "shell/errors.h"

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

void WriteNewYearFiles(const LedgerState& fresh, const std::filesystem::path& dir) {
  // The fresh state's month part is empty, so its month file is the empty
  // month every one of the twelve starts as.
  const std::string emptyMonth = MonthFileBytes(fresh);
  std::vector<FileImage> files{FileImage{kSummaryFileName, SummaryFileBytes(fresh)}};
  for (int m = 1; m <= 12; ++m) files.push_back(FileImage{MonthFileName(fresh.MonthNames(m)), emptyMonth});
  CommitFiles(dir, files);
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

std::string KeepYearBooks(const std::filesystem::path& dir, std::string_view year) {
  const std::filesystem::path staging = dir / kKeepStagingName;
  RemoveStaging(staging);
  if (::mkdir(staging.c_str(), 0777) != 0) FailOnFile(errno, "cannot make the folder", staging);
  try {
    for (const std::string& name : YearBookNames())
      WriteDurableFile(staging / name, ReadWholeFile(dir / name));
    SyncFolder(staging);

    const std::string base = KeptFolderName(year);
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
