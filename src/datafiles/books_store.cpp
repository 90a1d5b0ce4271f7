// Commits of several files and their recovery at start-up.
//
// The commit record, ".tallimon-commit", is a small text file:
//   tallimon commit 2
//   <temporary name> <file name> <size> <check>    one line per file
//   end
// where size and check (FNV-1a, 16 hex digits) are those of the file's new
// bytes. Names are plain file names of the books folder, never paths.
//
// The steps of a commit and what each flush makes sure of:
//   1. each new file is written under its temporary name and flushed: its
//      bytes are on disk (not yet its name);
//   2. the record is written under its own name and flushed: its bytes are
//      on disk;
//   3. the folder is flushed: the temporaries' names and the record's are on
//      disk. The commit is decided here: a crash from now on leaves the
//      record and every temporary the renames have not yet taken;
//   4. the temporaries are renamed over the files;
//   5. the folder is flushed: the renames are on disk;
//   6. the record is removed.
// Before step 3 a crash may keep the record and lose some temporaries'
// names (a file system may put a folder's entries on disk in any order).
// So the next start carries the record out only when every file it names is
// there in its new form, under its temporary name or, renamed already,
// under its own; otherwise nothing had been renamed yet (that waits for
// step 3) and the old files stand. A record that is not whole is dropped.
// That is n + 3 flushes for n files, the fewest for these guarantees: each
// file's bytes, then the decision, then the renames before the record goes.
//
// Records of the first form ("tallimon commit 1", no sizes) are still
// carried out as they were: every temporary still there is renamed.
#include "datafiles/books_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "shell/errors.h"

namespace tallimon {

namespace {

constexpr const char* kRecordHeaderV1 = "tallimon commit 1";
constexpr const char* kRecordHeader = "tallimon commit 2";
constexpr const char* kRecordEnd = "end";

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// FNV-1a, 64 bits: enough to tell a file's new bytes from its old ones.
std::uint64_t Check(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string CheckText(std::string_view bytes) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(Check(bytes)));
  return text;
}

struct RecordLine {
  std::string temp;
  std::string file;
  // Empty in a record of the first form.
  std::string size;
  std::string check;
};

struct Record {
  bool whole = false;
  bool checked = false;  // the second form, with sizes and checks
  std::vector<RecordLine> lines;
};

// A record is whole when it has its header and its "end" line and names
// only plain names, temporary ones first.
Record ParseRecord(const std::string& text) {
  Record record;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || (line != kRecordHeader && line != kRecordHeaderV1)) return {};
  record.checked = line == kRecordHeader;
  while (std::getline(in, line)) {
    if (line == kRecordEnd) {
      record.whole = true;
      return record;
    }
    std::istringstream words(line);
    RecordLine entry;
    if (!(words >> entry.temp >> entry.file)) return {};
    if (record.checked && !(words >> entry.size >> entry.check)) return {};
    std::string more;
    if (words >> more) return {};
    if (!IsPlainName(entry.temp) || !IsPlainName(entry.file) || !IsTempName(entry.temp) || IsTempName(entry.file))
      return {};
    record.lines.push_back(std::move(entry));
  }
  return {};
}

// The file holds the bytes the record gives for it. Anything but a regular
// file does not.
bool HoldsNewBytes(const std::filesystem::path& file, const RecordLine& line) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::to_string(st.st_size) != line.size)
    return false;
  return CheckText(ReadWholeFile(file)) == line.check;
}

void RenameInto(const std::filesystem::path& dir, const std::string& temp, const std::string& file) {
  NoteDiskStep(DiskStep::kRename, temp, file);
  if (::rename((dir / temp).c_str(), (dir / file).c_str()) != 0) FailOnFile(errno, "cannot replace", dir / file);
}

void RemoveRecord(const std::filesystem::path& dir) {
  const std::filesystem::path record = dir / kCommitRecordName;
  NoteDiskStep(DiskStep::kRemove, record);
  if (::unlink(record.c_str()) != 0 && errno != ENOENT) FailOnFile(errno, "cannot remove", record);
}

bool Exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A whole record decided its commit when every file it names stands in its
// new form, under its temporary name or already renamed (see the top).
bool Decided(const std::filesystem::path& dir, const Record& record) {
  if (!record.checked) return true;
  for (const RecordLine& line : record.lines)
    if (!HoldsNewBytes(dir / line.temp, line) && !HoldsNewBytes(dir / line.file, line)) return false;
  return true;
}

// Carries out the commit the record in dir decided, if it did, and removes
// the record.
void FinishRecordedCommit(const std::filesystem::path& dir) {
  const std::filesystem::path recordFile = dir / kCommitRecordName;
  if (!Exists(recordFile)) return;
  const Record record = ParseRecord(ReadWholeFile(recordFile));
  if (record.whole && Decided(dir, record)) {
    // A temporary already renamed is gone; the rest are still to go, each
    // over a plain file or none (looked at before the first rename, so that
    // a refusal leaves the commit to be finished whole later).
    for (const RecordLine& line : record.lines)
      if (Exists(dir / line.temp)) RefuseAllButAFile(dir / line.file);
    for (const RecordLine& line : record.lines)
      if (Exists(dir / line.temp)) RenameInto(dir, line.temp, line.file);
    SyncFolder(dir);
  }
  RemoveRecord(dir);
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
  // replace; found out now, before the commit is decided, not half-way. A
  // link or a pipe there would be replaced, a folder would fail the rename
  // at every retry: the program stops, naming it. The record's own name is
  // held to the same, as the next start would be.
  for (const FileImage& image : files) RefuseAllButAFile(dir / image.name);
  // A commit decided earlier whose renames failed (and were reported) is
  // finished first, so that its record is never removed half carried out.
  RefuseAllButAFile(dir / kCommitRecordName);
  FinishRecordedCommit(dir);
  std::vector<std::string> temps;
  bool recordMade = false;
  std::string record = std::string(kRecordHeader) + "\n";
  try {
    for (const FileImage& image : files) {
      const std::filesystem::path temp = TempFileFor(dir / image.name);
      WriteDurableFile(temp, image.bytes, dir / image.name);
      temps.push_back(temp.filename().string());
      record += temps.back() + " " + image.name + " " + std::to_string(image.bytes.size()) + " " +
                CheckText(image.bytes) + "\n";
    }
    record += std::string(kRecordEnd) + "\n";
    WriteDurableFile(dir / kCommitRecordName, record);
    recordMade = true;
    // From here on the commit is decided.
    SyncFolder(dir);
  } catch (...) {
    for (const std::string& temp : temps) ::unlink((dir / temp).c_str());
    if (recordMade) ::unlink((dir / kCommitRecordName).c_str());
    throw;
  }
  for (std::size_t i = 0; i < files.size(); ++i) RenameInto(dir, temps[i], files[i].name);
  SyncFolder(dir);
  // Should the removal not reach the disk, the next start finds a record
  // whose files are all in place and has nothing to do but remove it.
  RemoveRecord(dir);
}

void RecoverBooks(const std::filesystem::path& dir) {
  FinishRecordedCommit(dir);
  RemoveStaleTempFiles(dir);
  // A copy of last year that a killed new-year set-up left half-made; the
  // kept folder itself only ever appears whole.
  std::error_code ec;
  std::filesystem::remove_all(dir / kKeepStagingName, ec);
}

std::map<std::string, std::string> PromisedTemporaries(const std::filesystem::path& dir) {
  std::map<std::string, std::string> temps;
  const std::filesystem::path recordFile = dir / kCommitRecordName;
  if (!Exists(recordFile)) return temps;
  const Record record = ParseRecord(ReadWholeFile(recordFile));
  if (!record.whole || !Decided(dir, record)) return temps;
  for (const RecordLine& line : record.lines)
    if (Exists(dir / line.temp)) temps[line.file] = line.temp;
  return temps;
}

std::vector<FileImage> ChangedFiles(const std::filesystem::path& dir, std::vector<FileImage> files) {
  std::erase_if(files, [&](const FileImage& image) {
    try {
      return ReadWholeFile(dir / image.name) == image.bytes;
    } catch (const std::exception&) {
      return false;  // missing, or no file: the commit says what is wrong
    }
  });
  return files;
}

void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  const std::vector<FileImage> changed = ChangedFiles(
      dir, {FileImage{MonthFileName(month), MonthFileBytes(state)}, FileImage{kSummaryFileName, SummaryFileBytes(state)}});
  if (!changed.empty()) CommitFiles(dir, changed);
}

}  // namespace tallimon
