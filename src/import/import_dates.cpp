// Settling the order of day and month.
#include "import/import_dates.h"

#include <algorithm>
#include <cstdio>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_plain.h"

namespace tallimon {

namespace {

// What the words and dates around the rows say of the order of day and
// month: a date whose first part is above 12 or that is written with dots
// is day first, one whose second part is above 12 month first. Returns the
// order and, in why, the cell that tells; Guess when none does.
DateOrder OrderFromText(const CsvRows& records, std::string& why) {
  DateOrder found = DateOrder::Guess;
  for (const CsvRecord record : records)
    for (const std::string_view field : record.fields) {
      // Each run of digits and marks is tried on its own ("Von: 01.05.2026").
      std::string token;
      for (char c : std::string(field) + " ") {
        if ((c >= '0' && c <= '9') || c == '.' || c == '/' || c == '-') {
          token += c;
          continue;
        }
        while (!token.empty() && (token.back() == '.' || token.back() == '-')) token.pop_back();
        // Only a date with its year in four digits (or written with dots,
        // as only day-first languages do) tells: a sort code "12-13-05" or
        // a reference "04/13/12" is no date.
        const std::size_t lastMark = token.find_last_of("./-");
        if (token.find('.') == std::string::npos &&
            (lastMark == std::string::npos || token.size() - lastMark - 1 != 4)) {
          token.clear();
          continue;
        }
        StatementDate dmy, mdy;
        const bool isDmy = ParseDateCell(token, DateOrder::DMY, dmy), isMdy = ParseDateCell(token, DateOrder::MDY, mdy);
        const bool iso = token.size() > 4 && token.find_first_of("./-") == 4;
        DateOrder order = DateOrder::Guess;
        if (!iso && isDmy && !isMdy) order = DateOrder::DMY;
        if (!iso && isMdy && !isDmy) order = DateOrder::MDY;
        if (!iso && isDmy && isMdy && token.find('.') != std::string::npos) order = DateOrder::DMY;
        token.clear();
        if (order == DateOrder::Guess) continue;
        if (found != DateOrder::Guess && found != order) return DateOrder::Guess;  // the text disagrees with itself
        if (found == DateOrder::Guess)
          why = "line " + std::to_string(record.line) + " '" + std::string(TrimBlanks(field)) + "'";
        found = order;
      }
    }
  return found;
}

// Whether the cells, read in the order, run by date (all one way, oldest
// or newest first), as every bank sorts its statement.
bool RunsInOrder(const std::vector<std::string_view>& cells, DateOrder order) {
  int up = 0, down = 0, read = 0;
  long previous = -1;
  for (const std::string_view cell : cells) {
    StatementDate d;
    if (!ParseDateCell(cell, order, d)) return false;
    const long day = d.year * 400L + d.month * 32L + d.day;
    if (previous >= 0) {
      if (day > previous) ++up;
      if (day < previous) ++down;
    }
    previous = day;
    ++read;
  }
  return read >= 3 && (up == 0) != (down == 0);
}

// The index of the first cell that does not read as a date of the order
// (the cells' count when every one does).
std::size_t FirstUnread(const std::vector<std::string_view>& cells, DateOrder order) {
  for (std::size_t k = 0; k < cells.size(); ++k) {
    StatementDate d;
    if (!ParseDateCell(cells[k], order, d)) return k;
  }
  return cells.size();
}

std::string IsoText(const StatementDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
  return text;
}

}  // namespace

DateSettlement SettleDateOrder(const std::vector<std::string_view>& dateCells, const CsvRows& around,
                               const std::string& dayFirstWord, bool decimalComma, const ImportRules& rules,
                               const std::string& fileName) {
  // The order of day and month: given by the rules, proved by the rows
  // (a part above 12, or the year first), or settled by the statement's
  // words; else it stays a guess that --apply refuses.
  DateSettlement settlement;
  bool datesGuessed = false, datesMixed = false;
  DateOrder order = rules.dates;
  std::string settled;
  if (order != DateOrder::Guess) {
    settled = "the rule 'dates' in " + rules.fileName;
  } else {
    order = GuessDates(dateCells, decimalComma ? ',' : '.', datesGuessed, datesMixed);
    if (datesMixed) {
      // Either rule would leave some date unread: neither is advice.
      const std::size_t dmy = FirstUnread(dateCells, DateOrder::DMY), mdy = FirstUnread(dateCells, DateOrder::MDY);
      throw CommandFailure(fileName + ": some dates have the day first ('" + std::string(dateCells[mdy]) +
                           "') and some the month first ('" + std::string(dateCells[dmy]) +
                           "'), and no order of day and month reads them all: correct the file");
    }
    if (datesGuessed) {
      std::string why;
      const DateOrder told = OrderFromText(around, why);
      const bool dots = std::any_of(dateCells.begin(), dateCells.end(),
                                    [](std::string_view c) { return c.find('.') != std::string_view::npos; });
      if (told != DateOrder::Guess) {
        order = told, settled = "the date on " + why;
      } else if (dots) {
        order = DateOrder::DMY, settled = "dates written with dots";
      } else if (RunsInOrder(dateCells, DateOrder::DMY) != RunsInOrder(dateCells, DateOrder::MDY)) {
        // Only one order puts the rows in order of their dates.
        order = RunsInOrder(dateCells, DateOrder::DMY) ? DateOrder::DMY : DateOrder::MDY;
        settled = "the order of the rows (by date only so)";
      } else if (!dayFirstWord.empty()) {
        order = DateOrder::DMY, settled = "the header word \"" + dayFirstWord + "\"";
      } else if (decimalComma) {
        order = DateOrder::DMY, settled = "the decimal comma";
      }
      // Each order tried on every date: where only one reads them all, it
      // is the order; where both do, the choice is the user's, and the
      // message shows what each would make of a date.
      const bool dmyReads = FirstUnread(dateCells, DateOrder::DMY) == dateCells.size();
      const bool mdyReads = FirstUnread(dateCells, DateOrder::MDY) == dateCells.size();
      if (settled.empty() && dmyReads != mdyReads) {
        order = dmyReads ? DateOrder::DMY : DateOrder::MDY;
        settled = "the dates (only so does each read)";
      }
      if (settled.empty()) {
        std::string example;
        for (const std::string_view cell : dateCells) {
          StatementDate d, m;
          if (example.empty() && ParseDateCell(cell, DateOrder::DMY, d) && ParseDateCell(cell, DateOrder::MDY, m) &&
              (d.month != m.month || d.day != m.day))
            example = " ('" + std::string(TrimBlanks(cell)) + "' is " + IsoText(d) + " with 'dates DMY' and " +
                      IsoText(m) + " with 'dates MDY')";
        }
        settlement.refusal =
            "No day in the statement is above 12, and nothing in it tells whether the day or the month comes "
            "first: every date reads either way" + example + ", and which is right only you can tell: put the "
            "one your bank writes in the rules.";
      }
    } else if (order != DateOrder::YMD) {
      settled = "the rows (a day above 12)";
    }
  }

  settlement.order = order;
  if (order != DateOrder::YMD && settlement.refusal.empty()) settlement.settledBy = settled;
  return settlement;
}

}  // namespace tallimon
