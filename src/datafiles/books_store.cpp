// Commits of several files, and of a change told in the history; their
// recovery at the next start is books_recovery.cpp's.
//
// The commit record, ".tallimon-commit", is a small text file:
//   tallimon commit 3
//   <temporary name> <file name> <size> <check>    one line per file
//   end
// where size and check (the history's own check of bytes, BytesCheck, 16
// hex digits) are those of the file's new bytes: the very checks the
// change set gives the files, worked out once. Names are plain file names
// of the books folder, never paths.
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
// when each is such a regular file; those of the second ("tallimon commit
// 2") as this form, their checks being FNV-1a taken a byte at a time.
//
// A commit that is also told in the history (CommitChange) gives one more
// line before "end":
//   history HISTORY.TXT <size before> <size after> <check of the bytes added>
// and is decided only when the history holds those bytes too. Its steps:
//   1. each new file under its temporary name, flushed;
//   2. a history that does not exist yet is made, empty;
//   3. the record, flushed;
//   4. the folder flushed: the record's name is on disk (and the
//      temporaries' and a new history's) before the history grows;
//   5. the change set written at <size before> of the history and flushed:
//      the commit is decided here;
//   6. to 8. the renames, the folder flushed, the record removed.
// So every change set on disk is either committed or promised by a record
// that stands on disk: a cut before 5 leaves the record, and the next start
// cuts the history back to <size before> (flushed before the record goes)
// and the old files stand. The remains of a change set torn by a cut with
// no record are then only ever the remains of a change that never
// happened, and the next start cuts them off too. A change with no file to
// rename (check --repair's record of a change made outside the program)
// skips 4 and 7: whether the record's name survives or not, the change set
// is then whole (committed) or torn (cut), and nothing else moved.
// doc/durability.md tables which flush guards what; a test keeps it true.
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
#include <utility>

#include "datafiles/commit_record.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "datafiles/new_year.h"
#include "history/history_file.h"
#include "books/errors.h"

namespace tallimon {

using namespace commit_record;

std::string commit_record::RecordText(const std::vector<RecordFile>& files, const std::string& historyLine) {
  std::string record = std::string(kRecordHeader) + "\n";
  for (const RecordFile& file : files) {
    record += file.temp;
    record += ' ';
    record += file.name;
    record += ' ';
    record += std::to_string(file.size);
    record += ' ';
    record += CheckHex(file.check);
    record += '\n';
  }
  return record + historyLine + kRecordEnd + "\n";
}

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
  std::vector<RecordFile> recorded;
  bool recordMade = false;
  try {
    for (const FileImage& image : files) {
      const std::filesystem::path file = dir / image.name;
      const std::filesystem::path temp = TempFileFor(file);
      // A history begun here (the new year's) is as private as the books.
      const bool newHistory = image.name == kHistoryFileName && !Exists(file);
      WriteDurableFile(temp, image.bytes, file, newHistory ? dir / kSummaryFileName : std::filesystem::path{});
      temps.push_back(temp.filename().string());
      recorded.push_back({temps.back(), image.name, image.bytes.size(), BytesCheck(image.bytes)});
    }
    WriteDurableFile(dir / kCommitRecordName, RecordText(recorded));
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

namespace {

// A file of a change with the bytes it holds now (none when it does not
// exist), read once for the comparison, the change set's words and the
// check of its old bytes.
struct Change {
  const FileImage* image = nullptr;
  std::optional<std::string> oldBytes;
  std::uint64_t oldCheck = 0;
  std::uint64_t newCheck = 0;
};

// Opens a file of the books that must be a plain file in its own right,
// as ReadWholeFile holds it: -1 when nothing is there; NotAFile for a link
// or anything but a file. What stands there is looked at before it is
// opened (a device is never opened), and what was opened is looked at
// again, into st.
int OpenPlainFile(const std::filesystem::path& file, int flags, const char* what, struct stat& st) {
  RefuseAllButAFile(file);
  const int fd = OpenNoFollow(file, flags, 0, st);
  if (fd < 0 && errno != ENOENT) FailOnFile(errno, what, file);
  return fd;
}

// A book file's bytes as they stand, none when nothing is there.
std::optional<std::string> ReadBookFile(const std::filesystem::path& file) {
  struct stat st {};
  Descriptor in(OpenPlainFile(file, O_RDONLY, "cannot open", st));
  if (in.Get() < 0) return std::nullopt;
  std::string bytes;
  ReadOpenFile(in.Get(), st.st_size, file, bytes);
  return bytes;
}

// The files this process committed last with a change set, by their
// bytes and check: a file that still holds those bytes has that check,
// and is not hashed again at the next save. Its bytes are compared in
// full, so a file changed outside the program in between is hashed as it
// stands.
struct WrittenFile {
  std::filesystem::path dir;
  std::string name;
  std::string bytes;
  std::uint64_t check = 0;
};
std::vector<WrittenFile>& LastWritten() {
  thread_local std::vector<WrittenFile> files;
  return files;
}

std::uint64_t CheckOfOldBytes(const std::filesystem::path& dir, const std::string& name, const std::string& bytes) {
  for (const WrittenFile& file : LastWritten())
    if (file.name == name && file.bytes == bytes && file.dir == dir) return file.check;
  return BytesCheck(bytes);
}

void RememberWritten(const std::filesystem::path& dir, const std::vector<Change>& changes) {
  std::vector<WrittenFile>& files = LastWritten();
  files.resize(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    files[i].dir = dir;
    files[i].name = changes[i].image->name;
    files[i].bytes.assign(changes[i].image->bytes);
    files[i].check = changes[i].newCheck;
  }
}

// The user's login name, looked up once a run: it does not change while
// the program runs, and the lookup reads the whole passwd file.
const std::string& LoginName() {
  static const std::string name = HistoryUser();
  return name;
}

std::uint64_t FromHex(std::string_view hex) {
  std::uint64_t value = 0;
  for (const char c : hex) value = value * 16 + static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
  return value;
}

// Makes the history, empty, with the books' mode; its name reaches the
// disk with the record's.
void MakeHistory(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / kHistoryFileName;
  const mode_t mode = NewHistoryMode(dir);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) FailOnFile(errno, "cannot create", file);
  NoteDiskStep(DiskStep::kCreate, file);
  // The mode exactly, whatever the umask took away.
  const int e = ::fchmod(fd, mode) == 0 ? 0 : errno;
  ::close(fd);
  if (e != 0) {
    ::unlink(file.c_str());
    FailOnFile(e, "cannot set permissions of", file);
  }
}

// Writes bytes at offset of the history open at fd and flushes them; the
// history is cut back to offset when that fails. endsThere: the history
// was seen to end at offset, under the lock, since it was opened; otherwise
// it is cut there first. (A cut to the size a file has already is no
// step a crash can undo, but a file system still books it as a truncation
// that the flush after it must carry.)
void AppendToHistory(const std::filesystem::path& dir, Descriptor& history, std::uintmax_t offset,
                     const std::string& bytes, bool endsThere) {
  const std::filesystem::path file = dir / kHistoryFileName;
  const int fd = history.Get();
  auto fail = [&](int e) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, static_cast<off_t>(offset));
    history.Close();
    FailOnFile(e, "cannot write", file);
  };
  NoteDiskStep(DiskStep::kAppend, file, {}, bytes);
  if (!endsThere && ::ftruncate(fd, static_cast<off_t>(offset)) != 0) fail(errno);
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
  if (const int e = history.Close()) FailOnFile(e, "cannot write", file);
}

// The change set for the changes over the books in dir, chained to the
// history that stands (open at history, size bytes); "" when nothing
// changes or the history's end is damaged (it is then left as it is).
std::string NextChangeSet(const std::filesystem::path& dir, std::vector<Change>& changes, std::string_view what,
                          ChangeKind kind, bool afresh, int history, std::uintmax_t size) {
  ChangeSetParts parts;
  parts.kind = kind;
  std::uint64_t books = 0;
  for (Change& c : changes) {
    const FileImage& image = *c.image;
    if (image.name == kHistoryFileName) continue;
    c.newCheck = BytesCheck(image.bytes);
    if (c.oldBytes) c.oldCheck = CheckOfOldBytes(dir, image.name, *c.oldBytes);
    const std::vector<std::string> lines = DescribeFileChange(image.name, c.oldBytes, image.bytes);
    if (lines.empty() && !afresh) continue;
    parts.lines.insert(parts.lines.end(), lines.begin(), lines.end());
    if (c.oldBytes) books ^= FileShare(image.name, c.oldCheck);
    books ^= FileShare(image.name, c.newCheck);
    parts.files.push_back({image.name, c.oldBytes ? CheckHex(c.oldCheck) : "-", CheckHex(c.newCheck)});
  }
  if (parts.files.empty()) return "";
  std::string prefix;
  if (size == 0 || afresh) {
    // A history begins with the books as it finds them: every book file
    // this change leaves alone, by its check.
    std::map<std::string, std::uint64_t> newChecks;
    for (const Change& c : changes)
      if (c.image->name != kHistoryFileName) newChecks[c.image->name] = c.newCheck;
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
          bytes = ReadBookFile(dir / name);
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
    const LastChangeSet last = history >= 0 ? LastOfHistory(history, dir / kHistoryFileName, size, base)
                                            : LastOfHistory(dir, size, base);
    if (!last.found) return "";
    parts.number = last.number + 1;
    parts.previous = last.check;
    books ^= FromHex(last.books);
  }
  parts.when = HistoryNow();
  parts.who = LoginName();
  parts.what = std::string(what);
  for (char& c : parts.what)
    if (c == '\n' || c == '\r') c = ' ';
  parts.books = CheckHex(books);
  return prefix + ChangeSetBytes(parts);
}

// The steps at the top, for the changes' files and the change set added
// at size of the history (open at history, and seen to be of that size
// when it was opened, or not open yet).
void CommitWithHistory(const std::filesystem::path& dir, const std::vector<Change>& changes, const std::string& added,
                       Descriptor& history, std::uintmax_t size) {
  std::vector<RecordFile> recorded;
  bool historyMade = false;
  bool recordMade = false;
  bool historyWritten = false;
  try {
    for (const Change& change : changes) {
      const FileImage& image = *change.image;
      const std::filesystem::path temp = TempFileFor(dir / image.name);
      WriteDurableFile(temp, image.bytes, dir / image.name);
      recorded.push_back({temp.filename().string(), image.name, image.bytes.size(), change.newCheck});
    }
    if (history.Get() < 0 && !Exists(dir / kHistoryFileName)) {
      MakeHistory(dir);
      historyMade = true;
    }
    const std::string historyLine = std::string("history ") + kHistoryFileName + " " + std::to_string(size) + " " +
                                    std::to_string(size + added.size()) + " " + CheckHex(BytesCheck(added)) + "\n";
    WriteDurableFile(dir / kCommitRecordName, RecordText(recorded, historyLine));
    recordMade = true;
    if (!changes.empty() || historyMade) SyncFolder(dir);
    historyWritten = true;
    const bool endsThere = history.Get() >= 0;
    if (!endsThere) {
      const std::filesystem::path file = dir / kHistoryFileName;
      history.Reset(OpenNoFollow(file, O_WRONLY, 0));
      if (history.Get() < 0) FailOnFile(errno, "cannot write", file);
    }
    AppendToHistory(dir, history, size, added, endsThere);
    // From here on the commit is decided.
  } catch (...) {
    for (const RecordFile& file : recorded) ::unlink((dir / file.temp).c_str());
    if (historyWritten && size > 0) {
      [[maybe_unused]] const int cut = ::truncate((dir / kHistoryFileName).c_str(), static_cast<off_t>(size));
    }
    if (historyMade || (historyWritten && size == 0)) ::unlink((dir / kHistoryFileName).c_str());
    if (recordMade) ::unlink((dir / kCommitRecordName).c_str());
    throw;
  }
  for (const RecordFile& file : recorded) RenameInto(dir, file.temp, std::string(file.name));
  if (!changes.empty()) SyncFolder(dir);
  RemoveRecord(dir);
}

}  // namespace

void CommitChange(const std::filesystem::path& dir, const std::vector<FileImage>& given, std::string_view what,
                  ChangeKind kind) {
  if (given.empty()) return;
  const bool afresh = kind == ChangeKind::kNewYear;
  // A commit decided earlier whose renames failed is finished first.
  struct stat st {};
  if (::lstat((dir / kCommitRecordName).c_str(), &st) == 0) {
    RefuseAllButAFile(dir / kCommitRecordName);
    FinishRecordedCommit(dir);
  }
  // Each file is read once: what stands in its place must be a plain file
  // a rename can replace (refused otherwise, before anything is written),
  // and its bytes serve the comparison and the change set's words.
  std::vector<Change> changes;
  for (const FileImage& image : given) {
    std::optional<std::string> old = ReadBookFile(dir / image.name);
    if (!afresh && old == image.bytes) continue;
    changes.push_back(Change{&image, std::move(old)});
  }
  if (afresh) {
    RefuseAllButAFile(dir / kHistoryFileName);
    if (changes.empty()) return;
    // A history begun anew replaces the old one as one more file.
    const std::string added = NextChangeSet(dir, changes, what, kind, afresh, -1, 0);
    std::vector<FileImage> files;
    for (const Change& change : changes) files.push_back(*change.image);
    if (!added.empty()) files.push_back(FileImage{kHistoryFileName, added});
    CommitFiles(dir, files);
    return;
  }
  // The history stays open from the reading of its end to the writing of
  // the change set after it.
  Descriptor history(OpenPlainFile(dir / kHistoryFileName, O_RDWR, "cannot write", st));
  if (changes.empty()) return;
  const std::uintmax_t size = history.Get() < 0 ? 0 : static_cast<std::uintmax_t>(st.st_size);
  const std::string added = NextChangeSet(dir, changes, what, kind, afresh, history.Get(), size);
  if (added.empty()) {
    history.Close();
    std::vector<FileImage> files;
    for (const Change& change : changes) files.push_back(*change.image);
    CommitFiles(dir, files);
    return;
  }
  CommitWithHistory(dir, changes, added, history, size);
  RememberWritten(dir, changes);
}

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
  std::uint64_t books = FromHex(last.books);
  for (const auto& [name, held] : files) {
    const std::optional<std::string> bytes = ReadBookFile(dir / name);
    const std::string now = bytes ? CheckHex(BytesCheck(*bytes)) : CheckHex(0);
    parts.lines.push_back(name + " changed outside the program");
    if (held != "-") books ^= FileShare(name, FromHex(held));
    books ^= FileShare(name, bytes ? BytesCheck(*bytes) : 0);
    parts.files.push_back({name, held, now});
  }
  parts.when = HistoryNow();
  parts.who = LoginName();
  parts.what = std::string(what);
  parts.kind = ChangeKind::kRepair;
  parts.books = CheckHex(books);
  Descriptor history;
  CommitWithHistory(dir, {}, ChangeSetBytes(parts), history, size);
}

void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month,
                         std::string_view what) {
  CommitChange(dir,
               {FileImage{MonthFileName(month), MonthFileBytes(state)}, FileImage{kSummaryFileName, SummaryFileBytes(state)}},
               what, ChangeKind::kScreen);
}

}  // namespace tallimon
