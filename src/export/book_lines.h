// The year's entries and quick amounts as dated lines, for the exports.
#pragma once

#include <functional>
#include <string>

#include "command/books_access.h"

namespace tallimon {

enum class BookLineKind { PE, DetailedSI, QuickSI };

// One P/E entry, detailed S/I entry or non-zero quick day amount. Texts are
// UTF-8 without their padding blanks.
struct BookLine {
  int month = 0;  // 1..12 in the fiscal year
  BookLineKind kind = BookLineKind::PE;
  CalendarMonth calendar;
  int typedDay = 0;  // the day as the books hold it (1..31)
  int day = 0;       // the calendar day: typedDay, or the month's last day
                     // for a day the month lacks (FEB 30, APR 31)
  std::string payee;
  std::string comment;  // a quick amount's is the day's comment
  std::string check;
  int account = 0;
  double amount = 0;
};

// "2026-02-28": the line's calendar date.
std::string IsoDate(const BookLine& line);
// For a day the calendar lacks, how it stood in the books ("entered as
// FEB 30"); empty otherwise.
std::string TypedDayNote(const LedgerState& state, const BookLine& line);

// Reads the twelve month files of the books in the fiscal year's order and
// calls each for every line, a month's lines by date: on one day its P/E
// entries, then its detailed S/I entries, then its quick amounts by
// account, each in the order of the file.
void ForEachBookLine(const CommandBooks& books, const std::function<void(const BookLine&)>& each);

}  // namespace tallimon
