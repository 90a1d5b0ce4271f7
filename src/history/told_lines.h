// The lines a change set tells its change in (see history_file.h), read
// into their parts and checked against what the books can hold: one
// reader for the checks of a history and for the undo that acts on it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tallimon {

// The part of a book file a run of its lines is in: the file's own lines
// (a summary, the titles, any line a month's parts do not hold), or a
// month's P/E or S/I entries.
enum class FilePart { kLines, kPE, kSI };

struct ToldLine {
  enum Kind {
    kEntry,     // MON P/E|S/I entry N added|deleted|was|now: FORM
    kSorted,    // MON P/E|S/I entries N to M sorted: ORDER
    kQuick,     // MON quick day D S/I A: OLD -> NEW
    kComment,   // MON comment day D: OLD -> NEW
    kSummary,   // SUMMARY first line|line L[, CELL]: OLD -> NEW
    kTitle,     // ACCTNAME line L, P/E|S/I A: OLD -> NEW
    kFileLine,  // NAME line L removed|added: TEXT
    kOutside,   // NAME changed outside the program
    kReplaced,  // NAME replaced
  };
  enum How { kAdded, kDeleted, kWas, kNow, kRemoved };
  Kind kind = kEntry;
  int file = 0;     // the book file's place among kHistoryBookNames
  FilePart part = FilePart::kLines;  // an entry's or a sort's: kPE or kSI
  int number = 0;   // entry N, first of a sort, line L, or day D
  int last = 0;     // a sort's last entry
  int account = 0;  // a quick amount's S/I account
  How how = kAdded;
  std::string_view form;           // an entry's form, or a line's text
  std::string_view order;          // a sort's old places, " p1 p2 ..."
  std::string_view before, after;  // a cell's texts
  std::string_view label;          // a cell as an undo names it
};

// "" and told filled when the line is one the books can hold; otherwise
// what is wrong with it.
std::string ParseToldLine(std::string_view line, ToldLine& told);
// The longest told line a history may hold. The program's own lines are a
// few hundred characters at most (an entry with every byte of its texts
// written as \xHH); a longer one is told as "NAME replaced" by the writer,
// and refused by the reader, so that nothing that reads a line (a pattern
// of the listing's words among them) meets one of unbounded length.
inline constexpr std::size_t kLongestToldLine = 2048;
// The same as ParseToldLine, giving only the book file the line is of, and
// refusing a line longer than kLongestToldLine.
std::string ToldLineCheck(std::string_view line, int& file);

// A whole number in [lowest, highest] written as the program writes one
// (digits, a leading minus, no leading zeros unless allowed).
bool ParseWhole(std::string_view text, int lowest, int highest, int& value, bool leadingZeros = false);

// A number as a book file holds an amount, within what any books hold.
bool IsAmountText(std::string_view text);

// A text in the history's form (history_file.h) that stands for bytes a
// line of a book file can hold (no CR or LF); width: the most bytes it
// may stand for.
bool IsBookTextForm(std::string_view text, std::size_t width = std::string_view::npos);

// An entry's form (DAY "PAID TO" "COMMENT" "CHECK" ACCOUNT AMOUNT, or
// "raw <line>") whose day, account and amount an entry list can hold;
// accounts: the part's number of accounts.
bool IsEntryForm(std::string_view form, int accounts);

}  // namespace tallimon
