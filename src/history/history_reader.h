// HISTORY.TXT read as a stranger's file: one change set at a time, each of
// its lines checked against what the books can hold before anyone acts on
// it, the whole file never held at once.
//
// A change set here is a view into the reader's buffer, valid until the
// reader moves on. Its told lines are checked by ToldLineFault: entry
// numbers within a month's slots, sort orders that are permutations of the
// run they sort, days, accounts and amounts within the files' ranges, texts
// that decode to bytes a book file can hold, and file names only among the
// books' own fourteen. Whatever fails is a damaged history, named by the
// line it is on (counted from 1, the header being line 1).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "history/change_kind.h"

namespace tallimon {

// The fourteen book files a history may name, in a fixed order; -1 for any
// other name (HISTORY.TXT, a path, anything).
inline constexpr std::array<std::string_view, 14> kHistoryBookNames = {
    "ACCTNAME.TMD", "SUMMARY.TMD", "JAN.TMD", "FEB.TMD", "MAR.TMD", "APR.TMD", "MAY.TMD",
    "JUN.TMD",      "JUL.TMD",     "AUG.TMD", "SEP.TMD", "OCT.TMD", "NOV.TMD", "DEC.TMD"};
int HistoryBookIndex(std::string_view name);

// A 16-hex-digit check as its number; false for any other text.
bool ParseCheck(std::string_view text, std::uint64_t& value);

// One change set as it stands in the file. Blocks are runs of whole lines,
// each "  ...\n"; ForEachLine gives them without indent or line end.
struct ChangeSetView {
  int number = 0;
  std::string_view when, who, what;
  // What made it: as its first line gives it, or, for a change set written
  // before they gave one (kindGiven false), as its words tell.
  ChangeKind kind = ChangeKind::kScreen;
  bool kindGiven = false;
  std::string_view told;   // what changed, the lines of history_file.h
  std::string_view books;  // "book NAME CHECK" lines
  std::string_view files;  // "file NAME OLD NEW" lines
  std::string_view previous, booksCheck;
  bool hasSelf = false;     // its check line also checks its own text
  // The checks of its book and file lines, read: each names a file once.
  struct BookCheck {
    int file;
    std::uint64_t check;
  };
  struct FileCheck {
    int file;
    bool had;  // false: "-", the file did not exist
    std::uint64_t before, after;
  };
  std::array<BookCheck, 14> bookChecks;
  std::array<FileCheck, 14> fileChecks;
  int bookCount = 0, fileCount = 0;
  std::uint64_t previousCheck = 0, booksValue = 0, selfCheck = 0;
  std::size_t lineCount = 0;  // its lines, the blank one too
  std::string_view bytes;   // all of it, first line to blank line
  std::uint64_t offset = 0;  // where it begins in the file
  std::uint64_t firstLine = 0;  // the file's line number of its first line
  // The change set it takes back, when it is an undo of change N.
  int Undoes() const;
};

template <class F>
void ForEachLine(std::string_view block, F&& f) {
  std::size_t at = 0;
  while (at < block.size()) {
    const std::size_t end = block.find('\n', at);
    f(block.substr(at + 2, end - at - 2));
    at = end + 1;
  }
}

// The fault of one told line ("" when it is one the books can hold).
std::string ToldLineFault(std::string_view line);

// The change set whose bytes are text (first line to its blank line,
// exactly); "" and set filled when every line is whole, otherwise the
// fault and the line (of text, from 0) it is on. checkSelf: its own check
// is checked too (readers check it on the newest change set only: each
// older one's bytes are checked whole by the one after it).
// incomplete, when given: text may run on past the change set (set.bytes
// is then its own part), and *incomplete is set when text ends before it.
std::string ParseChangeSetText(std::string_view text, ChangeSetView& set, std::size_t& faultLine,
                               bool checkSelf = true, bool* incomplete = nullptr);
// Whether a change set's own check (when it has one) is that of its text.
bool SelfCheckHolds(const ChangeSetView& set);

// Where a history's bytes come from: a file by its descriptor (read with
// pread, never past size) or bytes in memory.
class HistorySource {
 public:
  HistorySource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  explicit HistorySource(std::string_view bytes) : bytes_(bytes), size_(bytes.size()), inMemory_(true) {}
  std::uint64_t Size() const { return size_; }
  // Up to n bytes from offset into to; the count read (0 at the end).
  // Throws std::system_error when the file cannot be read.
  std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t n) const;

 private:
  int fd_ = -1;
  std::string_view bytes_;
  std::uint64_t size_ = 0;
  bool inMemory_ = false;
};

// The largest change set a reader takes: far above any the program
// writes (a new year's, or an import's, is a few megabytes), so that a
// history of one endless line costs a bounded buffer, not all memory.
inline constexpr std::size_t kLargestChangeSet = std::size_t{64} << 20;

// The change sets from the first on, each checked as it is read and
// chained to the one before: numbers that follow, each set's check of the
// one before, and its check of itself. Next is false at the end of the
// file or at a fault (Fault() then says what and where). Change sets whole
// in its buffer are read a few dozen ahead, their checks formed side by
// side (change_set_scan.h); each is still held against the one before in
// turn, so that a fault is named where a reader one at a time names it.
class HistoryForward {
 public:
  explicit HistoryForward(const HistorySource& source);
  // From a change set known to begin at offset (read before), whose
  // number is number; its chain is taken as read.
  HistoryForward(const HistorySource& source, std::uint64_t offset, int number);
  bool Next(ChangeSetView& set);
  const std::string& Fault() const { return fault_; }
  // The check of the last change set read (of all its bytes).
  std::uint64_t LastCheck() const { return previous_; }

 private:
  bool Fill();
  bool Fail(std::string why);
  void ScanAhead();
  // The checks after a change set is read: its place in the chain.
  bool Take(ChangeSetView& set, std::uint64_t check);

  const HistorySource& source_;
  // Change sets read ahead, [aheadAt_, aheadCount_), with their checks.
  static constexpr std::size_t kAhead = 64;
  std::unique_ptr<ChangeSetView[]> ahead_;
  std::array<std::uint64_t, kAhead> aheadChecks_{};
  std::size_t aheadAt_ = 0, aheadCount_ = 0;
  // The bytes read and not yet taken, [at_, size_) of data_ (capacity_).
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0, size_ = 0;
  std::size_t at_ = 0;          // the next set's start in data_
  std::uint64_t base_ = 0;      // buffer_[0]'s offset in the file
  std::uint64_t line_ = 2;      // the file line of buffer_[at_]
  std::uint64_t previous_ = 0;  // check of the set before
  int number_ = 0;              // number of the set before; 0 none yet
  bool selfSeen_ = false;       // a set before carried its own check
  bool everySelf_ = false;      // the header promises one in every set
  bool kindSeen_ = false;       // a set before gave its kind
  bool everyKind_ = false;      // the header promises one in every set
  bool chained_ = true;         // previous_ holds the check of the set before
  std::string fault_;
};

// The change sets from the newest back, each checked as the forward
// reader checks it; a history is read in blocks from its end, so a
// listing of the newest changes costs what it shows.
class HistoryBackward {
 public:
  explicit HistoryBackward(const HistorySource& source);
  bool Next(ChangeSetView& set);
  const std::string& Fault() const { return fault_; }

 private:
  bool Fail(std::string why);

  const HistorySource& source_;
  std::unique_ptr<char[]> data_;  // the file's bytes from base_, end_ of them
  std::size_t capacity_ = 0;
  std::uint64_t base_ = 0;
  std::size_t end_ = 0;       // the end of what is still to be read in data_
  std::size_t header_ = 0;    // the header's length; 0 until it is read
  int expected_ = 0;          // the number the next set must have; 0 any
  std::uint64_t wantCheck_ = 0;  // the check the next set's bytes must have
  bool chained_ = false;         // a later set was read: wantCheck_ holds
  bool withoutSelf_ = false;  // a later set carried no check of its own
  bool everySelf_ = false;
  bool withoutKind_ = false;  // a later set gave no kind
  bool everyKind_ = false;
  std::string fault_;
};

// The first line of a history: "tallimon history 1" (the change sets may
// lack their own checks and kinds), "tallimon history 2" (each has its
// own check, and may lack its kind) or "tallimon history 3" (each has
// both); 0 for anything else.
int HistoryVersion(std::string_view firstLine);

}  // namespace tallimon
