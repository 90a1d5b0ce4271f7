// The commit record read back and carried out: what a record left by a
// killed writer decides, the recovery a writer makes at its start, and
// the view a reader takes of the books meanwhile, the same as the
// recovery will leave. The record's format and the commit's steps are
// told at the top of books_store.cpp, where it is written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <utility>

#include "books/errors.h"
#include "datafiles/books_store.h"
#include "datafiles/commit_record.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "history/history_file.h"

namespace tallimon {

namespace commit_record {

bool Exists(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string CheckText(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

namespace {

// A name a record may give: one entry of the books folder, in printable
// ASCII (the record separates its words by blanks, and a name from a
// record planted elsewhere may reach a message).
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name)
    if (c <= ' ' || c > '~' || c == '/') return false;
  return true;
}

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

}  // namespace

// A record is whole when it has its header, at least one line (a file's
// or the history's) and its "end" line, and names only plain names: on each
// line a temporary made for the file beside it (".FILE.<...>.tmp"), and a
// file of the books that is neither a temporary nor the record or the lock
// file.
Record ParseRecord(const std::string& text) {
  Record record;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || (line != kRecordHeader && line != kRecordHeaderV2 && line != kRecordHeaderV1))
    return {};
  record.checked = line != kRecordHeaderV1;
  record.historyChecks = line == kRecordHeader;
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

std::string RecordCheck(const Record& record, std::string_view bytes) {
  return record.historyChecks ? CheckHex(BytesCheck(bytes)) : CheckText(bytes);
}

namespace {

// The file holds the bytes the record gives for it. Anything but a regular
// file does not.
bool HoldsNewBytes(const std::filesystem::path& file, const Record& record, const RecordLine& line) {
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || std::to_string(st.st_size) != line.size)
    return false;
  return RecordCheck(record, ReadWholeFile(file)) == line.check;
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
    state.tempPromised = !record.checked || HoldsNewBytes(dir / line.temp, record, line);
  } else if (errno != ENOENT) {
    FailOnFile(errno, "cannot look at", dir / line.temp);
  }
  state.filePromised = record.checked ? HoldsNewBytes(dir / line.file, record, line) : !state.tempStands;
  return state;
}

}  // namespace

std::string ReadHistoryPart(int fd, const std::filesystem::path& file, std::uintmax_t offset, std::uintmax_t limit) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(sizeof buffer, limit - bytes.size()));
    const ssize_t got = ::pread(fd, buffer, want, static_cast<off_t>(offset + bytes.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      FailOnFile(errno, "cannot read", file);
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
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
  try {
    std::string bytes = ReadHistoryPart(fd, file, offset, limit);
    ::close(fd);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

std::uintmax_t HistorySize(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat((dir / kHistoryFileName).c_str(), &st) != 0) return 0;
  return S_ISREG(st.st_mode) ? static_cast<std::uintmax_t>(st.st_size) : 0;
}

bool HoldsPromisedHistory(const std::filesystem::path& dir, const Record& record, const HistoryPromise& promise) {
  if (HistorySize(dir) < promise.after) return false;
  const std::string added = ReadHistoryPart(dir, promise.before, promise.after - promise.before);
  return added.size() == promise.after - promise.before && RecordCheck(record, added) == promise.check;
}

// A whole record is decided when every file it names stands in its new
// form, under its temporary name or already renamed (books_store.cpp), and the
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
  if (decided && record.history && !HoldsPromisedHistory(dir, record, *record.history)) decided = false;
  decision.decided = decided;
  if (!decided) decision.renames.clear();
  return decision;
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

LastChangeSet LastOfHistory(int fd, const std::filesystem::path& file, std::uintmax_t size, std::uintmax_t& base) {
  for (std::uintmax_t piece = 4096;; piece *= 16) {
    base = size > piece ? size - piece : 0;
    const LastChangeSet last = FindLastChangeSet(ReadHistoryPart(fd, file, base, size - base));
    if (last.found || base == 0) return last;
  }
}

namespace {

// The remains of a change set that was being written when the cut came:
// the start of one ("change 7 2027-..."), or, at the file's start, the
// header and the start of the first; NUL bytes where a file system had
// grown the file before its data reached the disk.
bool LooksLikeRemains(std::string_view rest, bool atFileStart) {
  while (!rest.empty() && rest.back() == '\0') rest.remove_suffix(1);
  auto compatible = [](std::string_view text, std::string_view start) {
    return text.size() <= start.size() ? start.starts_with(text) : text.starts_with(start);
  };
  if (atFileStart) {
    const std::string_view header = kHistoryHeader;
    if (!compatible(rest, header)) return false;
    rest.remove_prefix(std::min(rest.size(), header.size()));
  }
  return compatible(rest, "change ");
}

enum class Tail { kWhole, kTorn, kReadMore };

// tail: the history's last bytes, from base of the file on.
Tail TornTail(std::string_view tail, std::uintmax_t base, std::uintmax_t& at) {
  const std::size_t end = tail.rfind("\n\n");
  if (end == std::string_view::npos && base > 0) return Tail::kReadMore;
  const std::size_t from = end == std::string_view::npos ? 0 : end + 2;
  if (from == tail.size()) return Tail::kWhole;
  if (!LooksLikeRemains(tail.substr(from), base == 0 && from == 0)) return Tail::kWhole;
  // What comes before the remains must end in a whole change set: anything
  // else is damage for check to name, not a cut's remains.
  if (from > 0 && !FindLastChangeSet(tail.substr(0, from)).found) return base > 0 ? Tail::kReadMore : Tail::kWhole;
  at = base + from;
  return Tail::kTorn;
}

}  // namespace

std::optional<std::uintmax_t> TornTailStartIn(std::string_view wholeFile) {
  std::uintmax_t at = 0;
  if (TornTail(wholeFile, 0, at) == Tail::kTorn) return at;
  return std::nullopt;
}

std::optional<std::uintmax_t> TornTailStart(const std::filesystem::path& dir) {
  const std::uintmax_t size = HistorySize(dir);
  if (size == 0) return std::nullopt;
  for (std::uintmax_t piece = 4096;; piece *= 16) {
    const std::uintmax_t base = size > piece ? size - piece : 0;
    std::uintmax_t at = 0;
    const Tail tail = TornTail(ReadHistoryPart(dir, base, size - base), base, at);
    if (tail == Tail::kTorn) return at;
    if (tail == Tail::kWhole || base == 0) return std::nullopt;
  }
}

void CutHistoryTo(const std::filesystem::path& dir, std::uintmax_t size) {
  const std::filesystem::path file = dir / kHistoryFileName;
  if (HistorySize(dir) <= size) return;
  if (size == 0) {
    // Nothing of it was ever committed: no history, as before the change.
    NoteDiskStep(DiskStep::kRemove, file);
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) FailOnFile(errno, "cannot cut back", file);
    return;
  }
  const int fd = OpenNoFollow(file, O_WRONLY, 0);
  if (fd < 0) FailOnFile(errno, "cannot cut back", file);
  NoteDiskStep(DiskStep::kTruncate, file, {}, std::to_string(size));
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    const int e = errno;
    ::close(fd);
    FailOnFile(e, "cannot cut back", file);
  }
  NoteDiskStep(DiskStep::kSyncFile, file);
  if (::fdatasync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    FailOnFile(e, "cannot flush", file);
  }
  ::close(fd);
}

mode_t NewHistoryMode(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat((dir / kSummaryFileName).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0666;
  return 0644;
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

bool FinishRecordedCommit(const std::filesystem::path& dir) {
  const Decision decision = DecideRecord(dir);
  if (!decision.recordStands) return false;
  // Every target looked at before the first rename, so that a refusal
  // leaves the commit to be finished whole later.
  for (const auto& [file, temp] : decision.renames) RefuseAllButAFile(dir / file);
  for (const auto& [file, temp] : decision.renames) RenameInto(dir, temp, file);
  if (!decision.renames.empty()) SyncFolder(dir);
  // An undecided change set is cut off, and the cut is on disk before the
  // record that proves it unfinished goes: otherwise a second cut could
  // keep the removal and lose the cut, leaving the change set's remains
  // with nothing to tell them from a committed change.
  if (!decision.decided && decision.record.whole && decision.record.history)
    CutHistoryTo(dir, decision.record.history->before);
  RemoveRecord(dir);
  return true;
}

}  // namespace commit_record

using namespace commit_record;

void RecoverBooks(const std::filesystem::path& dir) {
  bool removed = FinishRecordedCommit(dir);
  // The torn remains of a change set with no record: its commit never got
  // as far as its decision (the record is on disk before the history
  // grows), so the change never happened.
  if (const std::optional<std::uintmax_t> at = TornTailStart(dir)) CutHistoryTo(dir, *at);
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

namespace {

// The history a decided record puts in HISTORY.TXT's place, still under
// its temporary name; empty when there is none.
std::filesystem::path PromisedHistory(const Decision& decision, const std::filesystem::path& dir) {
  for (const auto& [name, temp] : decision.renames)
    if (name == kHistoryFileName) return dir / temp;
  return {};
}

// How much of the committed history's file the books' set holds (see
// CommittedHistorySize), for a decision already made.
std::optional<std::uintmax_t> CommittedSize(const Decision& decision, const std::filesystem::path& dir) {
  if (!PromisedHistory(decision, dir).empty()) return std::nullopt;  // written whole, then flushed
  if (decision.recordStands && decision.record.whole && decision.record.history)
    return decision.decided ? decision.record.history->after : decision.record.history->before;
  return TornTailStart(dir);
}

}  // namespace

std::optional<std::uintmax_t> CommittedHistorySize(const std::filesystem::path& dir) {
  return CommittedSize(DecideRecord(dir), dir);
}

std::filesystem::path CommittedHistoryPath(const std::filesystem::path& dir) {
  const std::filesystem::path promised = PromisedHistory(DecideRecord(dir), dir);
  return promised.empty() ? dir / kHistoryFileName : promised;
}

std::string CommittedHistoryBytes(const std::filesystem::path& dir) {
  const Decision decision = DecideRecord(dir);
  const std::filesystem::path promised = PromisedHistory(decision, dir);
  std::string bytes;
  try {
    bytes = ReadWholeFile(promised.empty() ? dir / kHistoryFileName : promised);
  } catch (const FileError& error) {
    if (error.Code() != failure::kFileNotFound) throw;
    return "";
  }
  if (const std::optional<std::uintmax_t> size = CommittedSize(decision, dir); size && *size < bytes.size())
    bytes.resize(static_cast<std::size_t>(*size));
  // A history of no change says nothing.
  if (bytes == kHistoryHeader) return "";
  return bytes;
}

}  // namespace tallimon
