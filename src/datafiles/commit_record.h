// The commit record and the history's part in it, shared by the commit
// (books_store.cpp) and its recovery (books_recovery.cpp); not for use
// outside the datafiles room. The record's format and the order of a
// commit's steps are described at the top of books_store.cpp.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafiles/books_store.h"
#include "history/history_file.h"

namespace tallimon::commit_record {

inline constexpr const char* kRecordHeaderV1 = "tallimon commit 1";
inline constexpr const char* kRecordHeaderV2 = "tallimon commit 2";
// The third form checks bytes as the history does (BytesCheck), so that a
// save gives the record the checks its change set already holds.
inline constexpr const char* kRecordHeader = "tallimon commit 3";
inline constexpr const char* kRecordEnd = "end";

bool Exists(const std::filesystem::path& path);

// FNV-1a of the bytes, a byte at a time, 16 hex digits: the check of a
// record of the second form, enough to tell a file's new bytes from its
// old ones.
std::string CheckText(std::string_view bytes);

struct RecordLine {
  std::string temp;
  std::string file;
  // Empty in a record of the first form.
  std::string size;
  std::string check;
};

// A change set appended to the history by the commit:
// "history <name> <size before> <size after> <check of the bytes added>".
struct HistoryPromise {
  std::string name;
  std::uintmax_t before = 0;
  std::uintmax_t after = 0;
  std::string check;
};

struct Record {
  bool whole = false;
  bool checked = false;  // the second form or the third, with sizes and checks
  bool historyChecks = false;  // the third: checks by BytesCheck
  std::vector<RecordLine> lines;
  std::optional<HistoryPromise> history;
};

// One file of a record: its temporary, its name, and its new bytes' size
// and BytesCheck.
struct RecordFile {
  std::string temp;
  std::string_view name;
  std::size_t size = 0;
  std::uint64_t check = 0;
};
// The record's text for these files, and the history's line when the
// commit adds a change set.
std::string RecordText(const std::vector<RecordFile>& files, const std::string& historyLine = {});
Record ParseRecord(const std::string& text);
// The check of bytes as the record gives its checks.
std::string RecordCheck(const Record& record, std::string_view bytes);

// What recovery would do with the record in dir.
struct Decision {
  bool recordStands = false;
  Record record;
  bool decided = false;
  // For each file of a decided commit whose new bytes still stand under the
  // temporary's name, that name (file -> temporary).
  std::vector<std::pair<std::string, std::string>> renames;
};
Decision DecideRecord(const std::filesystem::path& dir);

// Carries out the commit the record in dir decided, if it did, and removes
// the record; a change set it promised the history and never decided is
// cut off again, and the cut flushed before the record goes. True when
// there was a record.
bool FinishRecordedCommit(const std::filesystem::path& dir);

void RenameInto(const std::filesystem::path& dir, const std::string& temp, const std::string& file);
void RemoveRecord(const std::filesystem::path& dir);

// The history's size (0 when there is none, or something else stands in
// its place), and its bytes from offset on, at most limit of them.
std::uintmax_t HistorySize(const std::filesystem::path& dir);
std::string ReadHistoryPart(const std::filesystem::path& dir, std::uintmax_t offset, std::uintmax_t limit);
// The same from the history open at fd (file names it in a failure).
std::string ReadHistoryPart(int fd, const std::filesystem::path& file, std::uintmax_t offset, std::uintmax_t limit);

// The last change set of a history of size bytes, read from its end in
// growing pieces; base is where the piece it was found in begins.
LastChangeSet LastOfHistory(const std::filesystem::path& dir, std::uintmax_t size, std::uintmax_t& base);
LastChangeSet LastOfHistory(int fd, const std::filesystem::path& file, std::uintmax_t size, std::uintmax_t& base);

// Where the whole change sets of a history end when what follows them is
// the torn remains of one more that was being written (a cut before its
// bytes were flushed): the start of those remains. nullopt when the bytes
// end whole, or in anything but such remains (check reports damage).
std::optional<std::uintmax_t> TornTailStartIn(std::string_view wholeFile);
std::optional<std::uintmax_t> TornTailStart(const std::filesystem::path& dir);

// Cuts the history to size and flushes it: a cut the next crash could
// undo would bring back the remains it took away.
void CutHistoryTo(const std::filesystem::path& dir, std::uintmax_t size);

// The mode a history made now takes: the books' own (the summary's), so
// it is never readable by more users than the books it tells of.
mode_t NewHistoryMode(const std::filesystem::path& dir);

}  // namespace tallimon::commit_record
