// The year's entries and quick amounts as dated lines, for the exports:
// read whole from one committed set of the books first, then written out
// through one buffer of a fixed size, so that an export's memory does not
// grow with what it writes.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "command/books_access.h"

namespace tallimon {

enum class BookLineKind : std::uint8_t { PE, DetailedSI, QuickSI };

// A text of the year's room: where it starts, how long it is, and what
// was seen of it when it was kept, so that the exports need not look again.
struct TextSpan {
  std::uint32_t at = 0;
  std::uint32_t size : 30 = 0;
  // Printable ASCII with no "," or double quote: a CSV cell as it is.
  std::uint32_t plainCell : 1 = 1;
  // Printable ASCII with none of "|;()[]": a journal's payee (but for its
  // first character), code or note as it is.
  std::uint32_t plainJournal : 1 = 1;
};

// One P/E entry, detailed S/I entry or non-zero quick day amount. Its
// texts are UTF-8 without their padding blanks; a quick amount's comment
// is its day's comment and it has no payee or check.
struct BookLine {
  long long cents = 0;  // the amount in whole cents, as Cents rounds it
  TextSpan payee;
  TextSpan comment;
  TextSpan check;
  std::int16_t account = 0;
  std::int16_t typedDay = 0;  // the day as the books hold it
  std::int16_t day = 0;       // the calendar day: typedDay, or the month's
                              // last day for a day the month lacks (FEB 30)
  std::uint8_t month = 0;     // 1..12 in the fiscal year
  BookLineKind kind = BookLineKind::PE;
};

// The whole year of one committed set: the books as a command opens them
// (titles, summary, month names), the calendar month under each month, and
// every line in the order the exports write them: the fiscal year's
// months in turn, a month's lines by date, on one day its P/E entries,
// then its detailed S/I entries, then its quick amounts by account, each
// in the order of the file.
class BookYear {
 public:
  // Reads the books in dir as they stand; see ReadBookYear for a whole
  // committed set. Throws as CommandBooks and the month files' reader do,
  // and CommandFailure when the books' year is not a calendar year.
  explicit BookYear(const std::filesystem::path& dir);

  const LedgerState& State() const { return books_->State(); }
  const CalendarMonth& Calendar(int m) const { return calendar_[static_cast<std::size_t>(m)]; }
  // The lines in the exports' order (see above).
  class Lines {
   public:
    class Iterator {
     public:
      Iterator(const std::vector<BookLine>& lines, const std::uint32_t* at) : lines_(&lines), at_(at) {}
      const BookLine& operator*() const { return (*lines_)[*at_]; }
      Iterator& operator++() {
        ++at_;
        return *this;
      }
      bool operator!=(const Iterator& other) const { return at_ != other.at_; }

     private:
      const std::vector<BookLine>* lines_;
      const std::uint32_t* at_;
    };
    explicit Lines(const BookYear& year) : year_(year) {}
    Iterator begin() const { return Iterator(year_.lines_, year_.order_.data()); }
    Iterator end() const { return Iterator(year_.lines_, year_.order_.data() + year_.order_.size()); }
    std::size_t size() const { return year_.order_.size(); }

   private:
    const BookYear& year_;
  };
  Lines Ordered() const { return Lines(*this); }
  std::string_view Text(TextSpan span) const { return std::string_view(room_).substr(span.at, span.size); }
  // The UTF-8 of a title without its blanks, and of a month's name.
  std::string_view PETitle(int a) const { return peTitles_[static_cast<std::size_t>(a)]; }
  std::string_view SITitle(int a) const { return siTitles_[static_cast<std::size_t>(a)]; }
  std::string_view MonthName(int m) const { return State().MonthNames(m); }

 private:
  TextSpan Keep(std::string_view cp437);
  void ReadMonth(int m, const LedgerState& month);

  std::unique_ptr<CommandBooks> books_;
  std::array<CalendarMonth, 13> calendar_{};
  std::vector<BookLine> lines_;       // month by month, each in the file's order
  std::vector<std::uint32_t> order_;  // their numbers in the exports' order
  std::string room_;
  std::array<std::string, kPEAccounts + 1> peTitles_;
  std::array<std::string, kSIAccounts + 1> siTitles_;
};

// The year of one whole committed set of the books in dir, also while
// another Tallimon saves them (ReadCommittedSet).
std::unique_ptr<BookYear> ReadBookYear(const std::filesystem::path& dir);

// An export's output: bytes gathered in one buffer of a fixed size and
// written to the stream each time it fills, and by Finish. A failed write
// throws CommandFailure as WriteOutput does.
class ExportOutput {
 public:
  static constexpr std::size_t kSize = 64 * 1024;
  // The buffer is taken from the heap, where the reading of the year has
  // just given back memory of its size: no fresh pages for it.
  explicit ExportOutput(std::ostream& out) : out_(out), buffer_(new char[kSize]) {}
  ExportOutput(const ExportOutput&) = delete;
  ExportOutput& operator=(const ExportOutput&) = delete;

  void Put(char c) {
    if (used_ == kSize) Flush();
    buffer_[used_++] = c;
  }
  void Put(std::string_view text) {
    const std::size_t n = text.size();
    if (n <= kSize - used_) {
      std::memcpy(&buffer_[used_], text.data(), n);
      used_ += n;
    } else {
      Spill(text);
    }
  }
  void Blanks(std::size_t count);
  // Room for count bytes (at most the buffer's size) written straight
  // into the buffer, and the end of what was written there.
  char* Room(std::size_t count) {
    if (count > kSize - used_) Flush();
    return buffer_.get() + used_;
  }
  void Wrote(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
  void Number(long long value);
  // Cents as a plain decimal with a point and two places: "-18.50".
  void Cents(long long cents);
  // "2026-02-28".
  void Date(const CalendarMonth& month, int day);
  // For a day the calendar lacks, how it stood in the books ("entered as
  // FEB 30"); nothing otherwise.
  void TypedDayNote(const BookYear& year, const BookLine& line);
  // Writes out what the buffer still holds; the export's last call.
  void Finish() { Flush(); }

 private:
  void Flush();
  void Spill(std::string_view text);

  std::ostream& out_;
  std::size_t used_ = 0;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace tallimon
