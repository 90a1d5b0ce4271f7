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
// The temporary names carry a random part (file_io.h), so a record left
// standing by a cut after its commit finished never names a later save's
// temporary; and should one share its name all the same, it is renamed in
// only if it holds the promised bytes. A record found in the folder may
// also have come from elsewhere (books copied in, unpacked, planted): a
// name it gives as a temporary must then be a regular file with no other
// name, or nothing; a link, a folder, a pipe or a hard link there stops the
// program with nothing changed (UntrustedCommit), for writers and readers
// alike.
//
// Records of the first form ("tallimon commit 1", no sizes) are still
// carried out as they were, every temporary still there renamed, but only
// when each is such a regular file.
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

bool Exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A name a record may give: one entry of the books folder, in printable
// ASCII (the record separates its words by blanks, and a name from a
// record planted elsewhere may reach a message).
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name)
    if (c <= ' ' || c > '~' || c == '/') return false;
  return true;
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

// The record's text for these temporaries (one per image, in order).
std::string RecordText(const std::vector<FileImage>& files, const std::vector<std::string>& temps) {
  std::string record = std::string(kRecordHeader) + "\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    record += temps[i] + " " + files[i].name + " " + std::to_string(files[i].bytes.size()) + " " +
              CheckText(files[i].bytes) + "\n";
  return record + kRecordEnd + "\n";
}

// A record is whole when it has its header, at least one line and its
// "end" line, and names only plain names: on each line a temporary made
// for the file beside it (".FILE.<...>.tmp"), and a file of the books that
// is neither a temporary nor the record or the lock file.
Record ParseRecord(const std::string& text) {
  Record record;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || (line != kRecordHeader && line != kRecordHeaderV1)) return {};
  record.checked = line == kRecordHeader;
  while (std::getline(in, line)) {
    if (line == kRecordEnd) {
      record.whole = !record.lines.empty();
      return record;
    }
    std::istringstream words(line);
    RecordLine entry;
    if (!(words >> entry.temp >> entry.file)) return {};
    if (record.checked && !(words >> entry.size >> entry.check)) return {};
    std::string more;
    if (words >> more) return {};
    if (!IsPlainName(entry.temp) || !IsPlainName(entry.file) || !IsTempName(entry.temp) || IsTempName(entry.file) ||
        entry.file == kCommitRecordName || entry.file == kWriterLockName ||
        !entry.temp.starts_with("." + entry.file + "."))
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

// A temporary that a save made is a regular file of the books folder with
// no other name; whatever else stands under a recorded temporary's name
// was put there by someone else, and renaming it over a data file would
// put a link, a pipe or another's file in the books. Refused, naming it.
void RefuseAForeignTemporary(const std::string& temp, const std::string& file, const std::string& found) {
  throw UntrustedCommit(std::string("The unfinished save recorded in ") + kCommitRecordName + " would put " + temp +
                        " in the place of " + file + ", but " + temp + " is " + found +
                        ", not a file the program wrote. The program has stopped without changing anything in the "
                        "books folder; if nobody is saving these books, remove " +
                        kCommitRecordName + " to keep the files as they stand.");
}

// How a record's line stands in dir.
struct LineState {
  bool tempStands = false;  // a plain file of the program's making is there
  bool tempPromised = false;  // ... holding the new bytes
  bool filePromised = false;  // the file itself holds them (renamed already)
};

LineState StateOf(const std::filesystem::path& dir, const Record& record, const RecordLine& line) {
  LineState state;
  struct stat st {};
  if (::lstat((dir / line.temp).c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) RefuseAForeignTemporary(line.temp, line.file, KindOfMode(st.st_mode));
    if (st.st_nlink != 1) RefuseAForeignTemporary(line.temp, line.file, "a file with another name (a hard link)");
    state.tempStands = true;
    // A record of the first form gives nothing to check the bytes by.
    state.tempPromised = !record.checked || HoldsNewBytes(dir / line.temp, line);
  } else if (errno != ENOENT) {
    FailOnFile(errno, "cannot look at", dir / line.temp);
  }
  state.filePromised = record.checked ? HoldsNewBytes(dir / line.file, line) : !state.tempStands;
  return state;
}

// What recovery would do with the record in dir: for each file of a
// decided commit whose new bytes still stand under the temporary's name,
// that name (file -> temporary). Empty when there is no record, or one that
// is not whole or not decided. A whole record is decided when every file it
// names stands in its new form, under its temporary name or already
// renamed (see the top). A temporary of the same name holding other bytes
// (another save's) is left alone. Throws UntrustedCommit for a temporary
// no save made (see RefuseAForeignTemporary).
std::vector<std::pair<std::string, std::string>> RenamesToFinish(const std::filesystem::path& dir) {
  const std::filesystem::path recordFile = dir / kCommitRecordName;
  if (!Exists(recordFile)) return {};
  const Record record = ParseRecord(ReadWholeFile(recordFile));
  if (!record.whole) return {};
  std::vector<std::pair<std::string, std::string>> renames;
  bool decided = true;
  for (const RecordLine& line : record.lines) {
    const LineState state = StateOf(dir, record, line);
    if (!state.tempPromised && !state.filePromised) decided = false;
    if (state.tempPromised) renames.emplace_back(line.file, line.temp);
  }
  if (!decided) return {};
  return renames;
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

// Carries out the commit the record in dir decided, if it did, and removes
// the record. True when there was a record.
bool FinishRecordedCommit(const std::filesystem::path& dir) {
  if (!Exists(dir / kCommitRecordName)) return false;
  const auto renames = RenamesToFinish(dir);
  // Every target looked at before the first rename, so that a refusal
  // leaves the commit to be finished whole later.
  for (const auto& [file, temp] : renames) RefuseAllButAFile(dir / file);
  for (const auto& [file, temp] : renames) RenameInto(dir, temp, file);
  if (!renames.empty()) SyncFolder(dir);
  RemoveRecord(dir);
  return true;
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
  try {
    for (const FileImage& image : files) {
      const std::filesystem::path temp = TempFileFor(dir / image.name);
      WriteDurableFile(temp, image.bytes, dir / image.name);
      temps.push_back(temp.filename().string());
    }
    WriteDurableFile(dir / kCommitRecordName, RecordText(files, temps));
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
  // whose files all hold their new bytes and has nothing to do but remove
  // it; a later save's temporaries beside it have names of their own, and
  // even one of the same name is only renamed in when it holds the bytes
  // the record gives. So the removal needs no flush of its own.
  RemoveRecord(dir);
}

void RecoverBooks(const std::filesystem::path& dir) {
  bool removed = FinishRecordedCommit(dir);
  if (RemoveStaleTempFiles(dir)) removed = true;
  // A copy of last year that a killed new-year set-up left half-made; the
  // kept folder itself only ever appears whole.
  std::error_code ec;
  if (std::filesystem::remove_all(dir / kKeepStagingName, ec) > 0 && !ec) removed = true;
  // What was removed is on disk before anything is saved: a record or a
  // temporary brought back by a power cut after a later save could
  // otherwise meet that save's files.
  if (removed) SyncFolder(dir);
}

std::map<std::string, std::string> PromisedTemporaries(const std::filesystem::path& dir) {
  std::map<std::string, std::string> temps;
  for (const auto& [file, temp] : RenamesToFinish(dir)) temps[file] = temp;
  return temps;
}

void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month) {
  CommitFiles(dir, {FileImage{MonthFileName(month), MonthFileBytes(state)},
                    FileImage{kSummaryFileName, SummaryFileBytes(state)}});
}

}  // namespace tallimon
