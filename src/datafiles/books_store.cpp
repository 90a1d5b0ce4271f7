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
//
// A commit that is also told in the history (CommitChange, at the end of
// this file) gives one more line before "end":
//   history HISTORY.TXT <size before> <size after> <check of the bytes added>
// and is decided only when the history holds those bytes too.
#include "datafiles/books_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "datafiles/new_year.h"
#include "history/history_file.h"
#include "books/errors.h"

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

// A change set appended to the history by the commit (CommitChange):
// "history <name> <size before> <size after> <check of the bytes added>".
struct HistoryPromise {
  std::string name;
  std::uintmax_t before = 0;
  std::uintmax_t after = 0;
  std::string check;
};

struct Record {
  bool whole = false;
  bool checked = false;  // the second form, with sizes and checks
  std::vector<RecordLine> lines;
  std::optional<HistoryPromise> history;
};

// The record's text for these temporaries (one per image, in order), and
// the history's line when the commit adds a change set.
std::string RecordText(const std::vector<FileImage>& files, const std::vector<std::string>& temps,
                       const std::string& historyLine = {}) {
  std::string record = std::string(kRecordHeader) + "\n";
  for (std::size_t i = 0; i < files.size(); ++i)
    record += temps[i] + " " + files[i].name + " " + std::to_string(files[i].bytes.size()) + " " +
              CheckText(files[i].bytes) + "\n";
  return record + historyLine + kRecordEnd + "\n";
}

bool ParseHistoryPromise(const std::string& line, Record& record);

// A record is whole when it has its header, at least one line (a file's
// or the history's) and its "end" line, and names only plain names: on each
// line a temporary made for the file beside it (".FILE.<...>.tmp"), and a
// file of the books that is neither a temporary nor the record or the lock
// file.
Record ParseRecord(const std::string& text) {
  Record record;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || (line != kRecordHeader && line != kRecordHeaderV1)) return {};
  record.checked = line == kRecordHeader;
  while (std::getline(in, line)) {
    if (line == kRecordEnd) {
      record.whole = !record.lines.empty() || record.history.has_value();
      return record;
    }
    if (record.checked && line.starts_with("history ")) {
      if (!ParseHistoryPromise(line, record)) return {};
      continue;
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

bool HoldsPromisedHistory(const std::filesystem::path& dir, const HistoryPromise& promise);

// What recovery would do with the record in dir.
struct Decision {
  bool recordStands = false;
  Record record;
  bool decided = false;
  // For each file of a decided commit whose new bytes still stand under the
  // temporary's name, that name (file -> temporary).
  std::vector<std::pair<std::string, std::string>> renames;
};

// A whole record is decided when every file it names stands in its new
// form, under its temporary name or already renamed (see the top), and the
// history holds the change set it promises. A temporary of the same name
// holding other bytes (another save's) is left alone. Throws
// UntrustedCommit for a temporary no save made (see
// RefuseAForeignTemporary).
Decision DecideRecord(const std::filesystem::path& dir) {
  Decision decision;
  const std::filesystem::path recordFile = dir / kCommitRecordName;
  if (!Exists(recordFile)) return decision;
  decision.recordStands = true;
  decision.record = ParseRecord(ReadWholeFile(recordFile));
  const Record& record = decision.record;
  if (!record.whole) return decision;
  bool decided = true;
  for (const RecordLine& line : record.lines) {
    const LineState state = StateOf(dir, record, line);
    if (!state.tempPromised && !state.filePromised) decided = false;
    if (state.tempPromised) decision.renames.emplace_back(line.file, line.temp);
  }
  if (decided && record.history && !HoldsPromisedHistory(dir, *record.history)) decided = false;
  decision.decided = decided;
  if (!decided) decision.renames.clear();
  return decision;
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

void CutHistoryBack(const std::filesystem::path& dir, const HistoryPromise& promise);

// Carries out the commit the record in dir decided, if it did, and removes
// the record; a change set it promised the history and never decided is
// cut off again. True when there was a record.
bool FinishRecordedCommit(const std::filesystem::path& dir) {
  const Decision decision = DecideRecord(dir);
  if (!decision.recordStands) return false;
  // Every target looked at before the first rename, so that a refusal
  // leaves the commit to be finished whole later.
  for (const auto& [file, temp] : decision.renames) RefuseAllButAFile(dir / file);
  for (const auto& [file, temp] : decision.renames) RenameInto(dir, temp, file);
  if (!decision.renames.empty()) SyncFolder(dir);
  if (!decision.decided && decision.record.whole && decision.record.history)
    CutHistoryBack(dir, *decision.record.history);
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

void CutUndoneHistory(const std::filesystem::path& dir);

void RecoverBooks(const std::filesystem::path& dir) {
  bool removed = FinishRecordedCommit(dir);
  CutUndoneHistory(dir);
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
  for (const auto& [file, temp] : DecideRecord(dir).renames) temps[file] = temp;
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

// The history's part of a commit (CommitChange): the change set told from
// the files' old and new bytes, appended to HISTORY.TXT between the record
// and the decision, and promised in the record so that recovery keeps it
// exactly when it keeps the new files.
//
// The steps, as CommitFiles's with one more:
//   1. each new file under its temporary name, flushed;
//   2. the record, now also "history HISTORY.TXT <before> <after> <check>",
//      flushed;
//   3. the change set written at <before> of the history and flushed (the
//      one flush the history costs);
//   4. the folder flushed: decided, when every file and the history hold
//      what the record promises;
//   5. to 7. the renames, the folder flushed, the record removed.
// A cut before 4 leaves the old files, and the next start cuts the history
// back to <before>; a cut after it leaves the record, and the next start
// finishes the renames, the change set being there already.
namespace tallimon {

namespace {

bool ParseHistoryPromise(const std::string& line, Record& record) {
  std::istringstream words(line.substr(8));
  HistoryPromise promise;
  std::string more;
  if (!(words >> promise.name >> promise.before >> promise.after >> promise.check) || (words >> more) ||
      promise.name != kHistoryFileName || promise.after <= promise.before || record.history)
    return false;
  record.history = promise;
  return true;
}

// The bytes of the history from offset on, at most limit of them; "" when
// there is no history.
std::string ReadHistoryPart(const std::filesystem::path& dir, std::uintmax_t offset, std::uintmax_t limit) {
  const std::filesystem::path file = dir / kHistoryFileName;
  const int fd = OpenNoFollow(file, O_RDONLY, 0);
  if (fd < 0) {
    if (errno == ENOENT) return "";
    FailOnFile(errno, "cannot read", file);
  }
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buffer, limit - bytes.size()));
    const ssize_t got = ::pread(fd, buffer, want, static_cast<off_t>(offset + bytes.size()));
    if (got < 0) {
      const int e = errno;
      ::close(fd);
      FailOnFile(e, "cannot read", file);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::uintmax_t HistorySize(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat((dir / kHistoryFileName).c_str(), &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

bool HoldsPromisedHistory(const std::filesystem::path& dir, const HistoryPromise& promise) {
  if (HistorySize(dir) < promise.after) return false;
  const std::string added = ReadHistoryPart(dir, promise.before, promise.after - promise.before);
  return added.size() == promise.after - promise.before && CheckText(added) == promise.check;
}

void CutHistoryBack(const std::filesystem::path& dir, const HistoryPromise& promise) {
  const std::filesystem::path file = dir / kHistoryFileName;
  if (HistorySize(dir) <= promise.before) return;
  NoteDiskStep(DiskStep::kTruncate, file, {}, std::to_string(promise.before));
  if (::truncate(file.c_str(), static_cast<off_t>(promise.before)) != 0) FailOnFile(errno, "cannot cut back", file);
}

// Writes bytes at offset of the history (made if missing) and flushes them.
void AppendToHistory(const std::filesystem::path& dir, std::uintmax_t offset, const std::string& bytes) {
  const std::filesystem::path file = dir / kHistoryFileName;
  const int fd = OpenNoFollow(file, O_WRONLY | O_CREAT, 0644);
  if (fd < 0) FailOnFile(errno, "cannot write", file);
  auto fail = [&](int e) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(offset));
    ::close(fd);
    FailOnFile(e, "cannot write", file);
  };
  NoteDiskStep(DiskStep::kAppend, file, {}, bytes);
  if (::ftruncate(fd, static_cast<off_t>(offset)) != 0) fail(errno);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (put < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(put);
  }
  NoteDiskStep(DiskStep::kSyncFile, file);
  if (::fdatasync(fd) != 0) fail(errno);
  if (::close(fd) != 0) FailOnFile(errno, "cannot write", file);
}

// The last change set of a history of size bytes, read from its end in
// growing pieces (a change set is mostly well under a few kilobytes); base
// is where the piece it was found in begins.
LastChangeSet LastOfHistory(const std::filesystem::path& dir, std::uintmax_t size, std::uintmax_t& base) {
  for (std::uintmax_t piece = 4096;; piece *= 16) {
    base = size > piece ? size - piece : 0;
    const LastChangeSet last = FindLastChangeSet(ReadHistoryPart(dir, base, size - base));
    if (last.found || base == 0) return last;
  }
}

std::optional<std::string> OldBytes(const std::filesystem::path& file) {
  if (!Exists(file)) return std::nullopt;
  return ReadWholeFile(file);
}

// The change set for files over the books in dir, chained to the history
// that stands; "" when nothing changes or the history's end is damaged
// (it is then left as it is). size is the history's size.
void CommitWithHistory(const std::filesystem::path& dir, const std::vector<FileImage>& files, const std::string& added,
                       std::uintmax_t size);

std::string NextChangeSet(const std::filesystem::path& dir, const std::vector<FileImage>& files, std::string_view what,
                          ChangeKind kind, bool afresh, std::uintmax_t size) {
  ChangeSetParts parts;
  parts.kind = kind;
  std::uint64_t books = 0;
  std::map<std::string, std::uint64_t> newChecks;
  for (const FileImage& image : files) {
    if (image.name == kHistoryFileName) continue;
    FileChange change{image.name, OldBytes(dir / image.name), image.bytes};
    const std::vector<std::string> lines = DescribeFileChange(change);
    const std::uint64_t after = BytesCheck(image.bytes);
    newChecks[image.name] = after;
    if (lines.empty() && !afresh) continue;
    parts.lines.insert(parts.lines.end(), lines.begin(), lines.end());
    const std::string before = change.oldBytes ? CheckHex(BytesCheck(*change.oldBytes)) : "-";
    if (change.oldBytes) books ^= FileShare(image.name, BytesCheck(*change.oldBytes));
    books ^= FileShare(image.name, after);
    parts.files.push_back({image.name, before, CheckHex(after)});
  }
  if (parts.files.empty()) return "";
  std::string prefix;
  if (size == 0 || afresh) {
    // A history begins with the books as it finds them: every book file
    // this change leaves alone, by its check.
    prefix = kHistoryHeader;
    books = 0;
    for (const ChangeSet::File& file : parts.files) books ^= FileShare(file.name, newChecks[file.name]);
    for (const std::string& name : YearBookNames()) {
      bool told = false;
      for (const ChangeSet::File& file : parts.files) told = told || file.name == name;
      if (told) continue;
      const auto known = newChecks.find(name);
      std::uint64_t check = 0;
      if (known != newChecks.end()) {
        check = known->second;
      } else {
        // A file the program could not read now (it stops when it comes
        // to it) is left out of the start, not made to stop this save.
        std::optional<std::string> bytes;
        try {
          bytes = OldBytes(dir / name);
        } catch (const std::exception&) {
        }
        if (!bytes) continue;
        check = BytesCheck(*bytes);
      }
      parts.book[name] = CheckHex(check);
      books ^= FileShare(name, check);
    }
    parts.previous = CheckHex(0);
  } else {
    // The last change set is read from the end of the file; one larger
    // than the tail read first is read whole.
    std::uintmax_t base = 0;
    const LastChangeSet last = LastOfHistory(dir, size, base);
    if (!last.found) return "";
    parts.number = last.number + 1;
    parts.previous = last.check;
    std::uint64_t before = 0;
    for (const char c : last.books) before = before * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    books ^= before;
  }
  parts.when = HistoryNow();
  parts.who = HistoryUser();
  parts.what = std::string(what);
  for (char& c : parts.what)
    if (c == '\n' || c == '\r') c = ' ';
  parts.books = CheckHex(books);
  return prefix + ChangeSetBytes(parts);
}

}  // namespace

void CommitChange(const std::filesystem::path& dir, const std::vector<FileImage>& given, std::string_view what,
                  ChangeKind kind) {
  if (given.empty()) return;
  const bool afresh = kind == ChangeKind::kNewYear;
  for (const FileImage& image : given) RefuseAllButAFile(dir / image.name);
  RefuseAllButAFile(dir / kCommitRecordName);
  RefuseAllButAFile(dir / kHistoryFileName);
  FinishRecordedCommit(dir);
  // A file whose bytes on disk are already the new ones is not written
  // again (quitting with nothing changed writes nothing); a history begun
  // afresh writes its whole set.
  const std::vector<FileImage> files = afresh ? given : ChangedFiles(dir, given);
  if (files.empty()) return;
  const std::uintmax_t size = afresh ? 0 : HistorySize(dir);
  const std::string added = NextChangeSet(dir, files, what, kind, afresh, size);
  if (afresh) {
    // A history begun anew replaces the old one as one more file.
    std::vector<FileImage> all = files;
    if (!added.empty()) all.push_back(FileImage{kHistoryFileName, added});
    CommitFiles(dir, all);
    return;
  }
  if (added.empty()) {
    CommitFiles(dir, files);
    return;
  }
  CommitWithHistory(dir, files, added, size);
}

namespace {

// The steps above, for files and the change set added at size.
void CommitWithHistory(const std::filesystem::path& dir, const std::vector<FileImage>& files, const std::string& added,
                       std::uintmax_t size) {
  std::vector<std::string> temps;
  bool recordMade = false;
  bool historyWritten = false;
  try {
    for (const FileImage& image : files) {
      const std::filesystem::path temp = TempFileFor(dir / image.name);
      WriteDurableFile(temp, image.bytes, dir / image.name);
      temps.push_back(temp.filename().string());
    }
    const std::string historyLine = std::string("history ") + kHistoryFileName + " " + std::to_string(size) + " " +
                                    std::to_string(size + added.size()) + " " + CheckText(added) + "\n";
    WriteDurableFile(dir / kCommitRecordName, RecordText(files, temps, historyLine));
    recordMade = true;
    historyWritten = true;
    AppendToHistory(dir, size, added);
    // From here on the commit is decided.
    SyncFolder(dir);
  } catch (...) {
    for (const std::string& temp : temps) ::unlink((dir / temp).c_str());
    if (historyWritten) {
      [[maybe_unused]] const int cut = ::truncate((dir / kHistoryFileName).c_str(), static_cast<off_t>(size));
      if (size == 0) ::unlink((dir / kHistoryFileName).c_str());
    }
    if (recordMade) ::unlink((dir / kCommitRecordName).c_str());
    throw;
  }
  for (std::size_t i = 0; i < files.size(); ++i) RenameInto(dir, temps[i], files[i].name);
  SyncFolder(dir);
  RemoveRecord(dir);
}

}  // namespace

void RecordOutsideChanges(const std::filesystem::path& dir, const std::vector<std::pair<std::string, std::string>>& files,
                          std::string_view what) {
  if (files.empty()) return;
  RefuseAllButAFile(dir / kCommitRecordName);
  RefuseAllButAFile(dir / kHistoryFileName);
  FinishRecordedCommit(dir);
  const std::uintmax_t size = HistorySize(dir);
  std::uintmax_t base = 0;
  const LastChangeSet last = LastOfHistory(dir, size, base);
  if (!last.found) return;
  ChangeSetParts parts;
  parts.number = last.number + 1;
  parts.previous = last.check;
  std::uint64_t books = 0;
  for (const char c : last.books) books = books * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  for (const auto& [name, held] : files) {
    const std::optional<std::string> bytes = OldBytes(dir / name);
    const std::string now = bytes ? CheckHex(BytesCheck(*bytes)) : CheckHex(0);
    parts.lines.push_back(name + " changed outside the program");
    std::uint64_t heldCheck = 0;
    for (const char c : held) heldCheck = heldCheck * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    if (held != "-") books ^= FileShare(name, heldCheck);
    books ^= FileShare(name, bytes ? BytesCheck(*bytes) : 0);
    parts.files.push_back({name, held, now});
  }
  parts.when = HistoryNow();
  parts.who = HistoryUser();
  parts.what = std::string(what);
  parts.kind = ChangeKind::kRepair;
  parts.books = CheckHex(books);
  CommitWithHistory(dir, {}, ChangeSetBytes(parts), size);
}

void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month,
                         std::string_view what) {
  CommitChange(dir,
               {FileImage{MonthFileName(month), MonthFileBytes(state)}, FileImage{kSummaryFileName, SummaryFileBytes(state)}},
               what, ChangeKind::kScreen);
}

namespace {

// Where a change set on the end of the history begins that its commit
// never carried out: every file it names still holds its old bytes. The
// history's bytes are flushed before the folder's entry of the record that
// promises them is, so a cut can leave them with no record.
std::optional<std::uintmax_t> UndoneTail(const std::filesystem::path& dir) {
  const std::uintmax_t size = HistorySize(dir);
  if (size == 0) return std::nullopt;
  std::uintmax_t base = 0;
  const LastChangeSet last = LastOfHistory(dir, size, base);
  if (!last.found) return std::nullopt;
  bool moved = false;
  for (const ChangeSet::File& file : last.files) {
    std::string now = "-";
    try {
      if (const std::optional<std::string> bytes = OldBytes(dir / file.name)) now = CheckHex(BytesCheck(*bytes));
    } catch (const std::exception&) {
      return std::nullopt;
    }
    if (now != file.oldCheck) return std::nullopt;
    moved = moved || file.oldCheck != file.newCheck;
  }
  if (!moved) return std::nullopt;
  return base + last.start;
}

}  // namespace

void CutUndoneHistory(const std::filesystem::path& dir) {
  if (const std::optional<std::uintmax_t> at = UndoneTail(dir)) {
    const std::filesystem::path file = dir / kHistoryFileName;
    NoteDiskStep(DiskStep::kTruncate, file, {}, std::to_string(*at));
    if (::truncate(file.c_str(), static_cast<off_t>(*at)) != 0) FailOnFile(errno, "cannot cut back", file);
  }
}

std::optional<std::uintmax_t> CommittedHistorySize(const std::filesystem::path& dir) {
  const Decision decision = DecideRecord(dir);
  if (!decision.recordStands) return UndoneTail(dir);
  const Record& record = decision.record;
  if (!record.whole || !record.history) return std::nullopt;
  if (decision.decided) return record.history->after;
  return record.history->before;
}

}  // namespace tallimon
