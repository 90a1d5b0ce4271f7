// HISTORY.TXT, the record of every change made to the books: its format,
// the words each change is told in, and its checks.
//
// The file is plain UTF-8 text with LF line ends, one change set to a
// paragraph, written in the same commit as the change it tells of:
//
//   tallimon history 3
//   change 17 2027-03-02 14:05:11 alice screen: P/E menu
//     MAR P/E entry 12 added: 7 "Office Supply Co" "paper" "1203" 44 45
//     SUMMARY line 160, MAR P/E 44: 120.5 -> 165.5
//     file MAR.TMD 1f0e...(old check) 9a2c...(new check)
//     file SUMMARY.TMD 77d1... 03be...
//     check 5c1d...(the change set before) e00f...(the books) 3b7a...(itself)
//   <blank line>
//
// The first line gives the change's number, the local time, the user, the
// kind of change (screen, import, undo, repair or new-year: a value the
// program acts on, see change_kind.h) and, after the colon, what made it
// in words for people.
//
// The lines between the header and "file" say what changed, record by
// record, in words a person can check and exact enough to take back:
//   MON P/E|S/I entry N added|deleted|was|now: DAY "PAID TO" "COMMENT" "CHECK" ACCOUNT AMOUNT
//     (texts without their padding; "raw <line>" when a line is not of
//     the program's own form; "was" and "now" come in pairs, an edit)
//   MON P/E|S/I entries N to M sorted: <for each new place, the old entry number>
//   MON quick day D S/I A: OLD -> NEW          MON comment day D: OLD -> NEW
//   SUMMARY line L, MON P/E|S/I A: OLD -> NEW  SUMMARY first line: OLD -> NEW
//   ACCTNAME line L, P/E|S/I A: OLD -> NEW
//   NAME line L removed|added: <line>          (any other change of a file)
//   NAME changed outside the program           (found by check --repair)
//   book NAME CHECK                            (a file as the history found it)
// where OLD and NEW are the file's own field texts. A file's bytes are
// code page 437; here a byte above 127 is its UTF-8 glyph, and a control
// byte or a backslash is written \xHH.
//
// "file" gives each file the change replaced, with the check of its bytes
// before (or "-", none) and after. "check" gives the check of the change
// set before this one (all its bytes; 0s for the first), the books check:
// the checks of the fourteen book files as this change left them, folded
// into one, and the check of the change set's own bytes up to this last
// word. Checks are of 64 bits (FNV-1a over 8-byte words), 16 hex
// digits.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/change_kind.h"

namespace tallimon {

inline constexpr const char* kHistoryFileName = "HISTORY.TXT";
// Version 2: each change set's check line ends with the check of its own
// text. Version 3: each change set's first line gives its kind after the
// user. A history begun as version 1 or 2 reads as ever (a change set that
// gives no kind has the one its words tell); the change sets added to it
// carry what the newest version gives, and after the first that carries
// its own check, or its kind, every one does.
inline constexpr const char* kHistoryHeader = "tallimon history 3\n";

std::uint64_t BytesCheck(std::string_view bytes);
std::string CheckHex(std::uint64_t check);
// The share of one file in the books check: the books check is the XOR of
// the shares of the fourteen files.
std::uint64_t FileShare(std::string_view name, std::uint64_t check);

// A field text or line of a book file as the history writes it (see the
// top) and back; nullopt for a text that is not such a form.
std::string HistoryText(std::string_view cp437);
std::optional<std::string> BookText(std::string_view historyText);
// The byte of a book file that the history's text at text[at] (not past
// its end) stands for, at moved past it; -1, at left as it was, when no
// byte is written so there.
int NextBookByte(std::string_view text, std::size_t& at);

// An entry line of a month file in the history's form (DAY "PAID TO"
// "COMMENT" "CHECK" ACCOUNT AMOUNT, texts without padding, or "raw <line>")
// and back.
std::string EntryForm(std::string_view line);
std::optional<std::string> EntryLine(std::string_view form);

// The lines of a file's bytes, each without its CR LF; nullopt when the
// bytes do not end in CR LF or hold a lone CR or LF.
std::optional<std::vector<std::string>> BookLines(std::string_view bytes);

// A month file's lines in their parts; nullopt when the counts do not
// match the lines.
struct MonthParts {
  std::vector<std::string> pe, si;  // entry lines
  std::vector<std::string> quick;   // 465: account outer, day inner
  std::vector<std::string> comments;  // 31
};
std::optional<MonthParts> SplitMonth(const std::vector<std::string>& lines);
std::string JoinMonth(const MonthParts& parts);
bool IsMonthFileName(std::string_view name);
// The month names of the fiscal year from a summary's first line, "" each
// when the line gives no starting month.
std::vector<std::string> SummaryMonthNames(std::string_view firstLine);

// One file of a change: the bytes it held (none when it did not exist)
// and the bytes it holds after.
struct FileChange {
  std::string name;
  std::optional<std::string> oldBytes;
  std::string newBytes;
};

// The lines (without their indent or line end) telling what changed in
// one file, record by record; empty when the bytes are the same.
std::vector<std::string> DescribeFileChange(const FileChange& change);
// The same for a file of that name whose bytes were oldBytes (none when it
// did not exist) and are newBytes.
std::vector<std::string> DescribeFileChange(std::string_view name, const std::optional<std::string>& oldBytes,
                                            std::string_view newBytes);

// One parsed change set.
struct ChangeSet {
  int number = 0;
  std::string when;  // "YYYY-MM-DD HH:MM:SS", local time
  std::string who;
  std::string what;
  ChangeKind kind = ChangeKind::kScreen;
  std::vector<std::string> lines;  // what changed, as described above
  struct File {
    std::string name;
    std::string oldCheck;  // "-" when the file did not exist
    std::string newCheck;
  };
  std::vector<File> files;
  std::map<std::string, std::string> book;  // "book" lines: name -> check
  std::string previous;  // check of the change set before
  std::string books;     // the books check after it
  std::size_t offset = 0, size = 0;  // its bytes in the file
  // The change set it takes back, when it is an undo of change N.
  int Undoes() const;
};

// What HISTORY.TXT holds, read as far as it is whole.
struct History {
  std::vector<ChangeSet> sets;
  // A fault found in the file ("change 12 is damaged: ..."), empty when
  // the file is whole.
  std::string fault;
};
// Every change set read into memory: for the tests and the crash replay;
// the commands read a history as a stream (history_reader.h).
History ReadHistory(std::string_view bytes);
struct ChangeSetView;
ChangeSet OwnedChangeSet(const ChangeSetView& view);

// What the next change set is made of.
struct ChangeSetParts {
  int number = 1;
  std::string when, who, what;
  ChangeKind kind = ChangeKind::kScreen;
  std::vector<std::string> lines;
  std::vector<ChangeSet::File> files;
  std::map<std::string, std::string> book;
  std::string previous;
  std::string books;
};
std::string ChangeSetBytes(const ChangeSetParts& parts);

// The last change set of a history file's tail: enough to chain the next
// one to it (its number, its check and the books check it left). tail is
// the file's last bytes; found false when it holds no whole change set, or
// its last one is not one the reader takes (its lines, its own check and
// its file names checked as history_reader.h checks them): a history whose
// end names /proc/kmsg or ../x is never followed to that name.
struct LastChangeSet {
  bool found = false;
  int number = 0;
  std::string check;  // of all its bytes
  std::string books;
  std::size_t start = 0;  // where it begins in the tail
  std::vector<ChangeSet::File> files;
};
LastChangeSet FindLastChangeSet(std::string_view tail);

// The local time and the user's login name, as a change set records them.
std::string HistoryNow();
std::string HistoryUser();

}  // namespace tallimon

namespace tallimon {

// The history held against the books: whole, and the books as its last
// change set left them. bookChecks: each book file on disk by its check.
struct HistoryVerdict {
  std::vector<std::string> faults;  // damage: the history is not whole
  // Files whose bytes are not the ones the history last gave them, with
  // the check the history gives (the file was changed outside the program).
  std::vector<ChangeSet::File> outside;
  std::vector<std::string> notes;  // earlier outside changes, since overwritten
  int last = 0;                    // the last change set's number
};
HistoryVerdict VerifyHistory(const History& history, const std::map<std::string, std::string>& bookChecks);

// The same in one pass over a history's bytes, a change set at a time, its
// memory the size of the largest change set: onDisk holds the check of
// each of the fourteen files (kHistoryBookNames) as it stands, none for a
// file that is missing.
class HistorySource;
HistoryVerdict VerifyHistory(const HistorySource& source, const std::array<std::optional<std::uint64_t>, 14>& onDisk);

}  // namespace tallimon
