// Commits of several files and their recovery at start-up.
//
// The commit record, ".tallimon-commit", is a small text file:
//   tallimon commit 1
//   <temporary name> <file name>      one line per file
//   end
// It is itself written under a temporary name, flushed and renamed into
// place, so it is either absent or whole; the "end" line is checked all the
// same. Names are plain file names of the books folder, never paths.
#include "datafiles/books_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "shell/errors.h"

namespace tallimon {

namespace {

constexpr const char* kRecordHeader = "tallimon commit 1";
constexpr const char* kRecordEnd = "end";

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The pairs (temporary, file) of a whole record; empty when the record is
// not whole or names anything but plain names with temporary ones first.
std::vector<std::pair<std::string, std::string>> ParseRecord(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kRecordHeader) return {};
  while (std::getline(in, line)) {
    if (line == kRecordEnd) return pairs;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) return {};
    std::string temp = line.substr(0, space);
    std::string file = line.substr(space + 1);
    if (!IsPlainName(temp) || !IsPlainName(file) || !IsTempName(temp) || IsTempName(file)) return {};
    pairs.emplace_back(std::move(temp), std::move(file));
  }
  return {};
}

void RenameInto(const std::filesystem::path& dir, const std::string& temp, const std::string& file) {
  if (::rename((dir / temp).c_str(), (dir / file).c_str()) != 0) FailOnFile(errno, "cannot replace", dir / file);
}

void RemoveRecord(const std::filesystem::path& dir) {
  const std::filesystem::path record = dir / kCommitRecordName;
  if (::unlink(record.c_str()) != 0 && errno != ENOENT) FailOnFile(errno, "cannot remove", record);
}

}  // namespace

void CommitFiles(const std::filesystem::path& dir, const std::vector<FileImage>& files) {
  if (files.empty()) return;
  if (files.size() == 1) {
    // One file needs no record: its rename is already one step.
    SaveFileAtomically(dir / files[0].name, files[0].bytes);
    return;
  }
  // Whatever stands in a file's place must be a file that a rename can
  // replace; found out now, before the commit is decided, not half-way.
  for (const FileImage& image : files) {
    struct stat st {};
    const std::filesystem::path target = dir / image.name;
    if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
      FailOnFile(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "cannot replace what is not a file:", target);
  }
  std::vector<std::string> temps;
  auto dropTemps = [&] {
    for (const std::string& temp : temps) ::unlink((dir / temp).c_str());
  };
  std::string record = std::string(kRecordHeader) + "\n";
  // ".tallimon-commit.<pid>-<n>.tmp", a temporary name like any other.
  const std::filesystem::path recordTemp = TempFileFor(dir / (kCommitRecordName + 1));
  try {
    for (const FileImage& image : files) {
      const std::filesystem::path temp = TempFileFor(dir / image.name);
      WriteDurableFile(temp, image.bytes, dir / image.name);
      temps.push_back(temp.filename().string());
      record += temps.back() + " " + image.name + "\n";
    }
    record += std::string(kRecordEnd) + "\n";
    // The record goes in place by a rename of its own, so a kill can never
    // leave half a record: from here on the commit is decided.
    WriteDurableFile(recordTemp, record);
    RenameInto(dir, recordTemp.filename().string(), kCommitRecordName);
  } catch (...) {
    dropTemps();
    ::unlink(recordTemp.c_str());
    throw;
  }
  SyncFolder(dir);
  for (std::size_t i = 0; i < files.size(); ++i) RenameInto(dir, temps[i], files[i].name);
  SyncFolder(dir);
  // Should the removal not reach the disk, the next start finds a record
  // whose temporaries are gone and has nothing to do but remove it.
  RemoveRecord(dir);
}

void RecoverBooks(const std::filesystem::path& dir) {
  const std::filesystem::path record = dir / kCommitRecordName;
  std::error_code ec;
  if (std::filesystem::exists(record, ec)) {
    const auto pairs = ParseRecord(ReadWholeFile(record));
    // A temporary already renamed is gone; the rest are still to go.
    for (const auto& [temp, file] : pairs)
      if (std::filesystem::exists(dir / temp, ec)) RenameInto(dir, temp, file);
    SyncFolder(dir);
    RemoveRecord(dir);
  }
  RemoveStaleTempFiles(dir);
  // A copy of last year that a killed new-year set-up left half-made; the
  // kept folder itself only ever appears whole.
  std::filesystem::remove_all(dir / kKeepStagingName, ec);
}

std::vector<std::pair<std::string, std::string>> CommitRecordPairs(const std::string& text) {
  return ParseRecord(text);
}

void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  CommitFiles(dir, {FileImage{MonthFileName(month), MonthFileBytes(state)},
                    FileImage{kSummaryFileName, SummaryFileBytes(state)}});
}

}  // namespace tallimon
