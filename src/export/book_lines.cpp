// The month files read one by one into dated lines.
#include "export/book_lines.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "command/command_text.h"
#include "datafiles/month_files.h"

namespace tallimon {

namespace {

BookLine EntryLine(int m, const CalendarMonth& calendar, BookLineKind kind, const EntryRecord& e) {
  BookLine line;
  line.month = m;
  line.kind = kind;
  line.calendar = calendar;
  line.typedDay = e.Day;
  line.day = std::min<int>(e.Day, calendar.days);
  line.payee = Utf8FromCp437(TrimBlanks(e.PaidTo));
  line.comment = Utf8FromCp437(TrimBlanks(e.Comment));
  line.check = Utf8FromCp437(TrimBlanks(e.Check));
  line.account = e.Account;
  line.amount = e.Amount;
  return line;
}

}  // namespace

std::string IsoDate(const BookLine& line) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", line.calendar.year, line.calendar.month, line.day);
  return text;
}

std::string TypedDayNote(const LedgerState& state, const BookLine& line) {
  if (line.day == line.typedDay) return "";
  return "entered as " + state.MonthNames(line.month) + " " + std::to_string(line.typedDay);
}

void ForEachBookLine(const CommandBooks& books, const std::function<void(const BookLine&)>& each) {
  const LedgerState& state = books.State();
  const std::array<CalendarMonth, 13> calendar = FiscalCalendar(state);
  auto month = std::make_unique<LedgerState>();
  std::vector<BookLine> lines;
  for (int m = 1; m <= 12; ++m) {
    const CalendarMonth& cal = calendar[static_cast<std::size_t>(m)];
    ReadMonthFileNamed(*month, books.Dir(), state.MonthNames(m));
    lines.clear();
    for (int slot = 1; slot <= month->PEEntries.Count; ++slot)
      lines.push_back(EntryLine(m, cal, BookLineKind::PE, month->PEEntries(slot)));
    for (int slot = 1; slot <= month->DetailedSIEntries.Count; ++slot)
      lines.push_back(EntryLine(m, cal, BookLineKind::DetailedSI, month->DetailedSIEntries(slot)));
    for (int d = 1; d <= kDays; ++d) {
      const std::string comment = Utf8FromCp437(TrimBlanks(month->DailyComments(d)));
      for (int a = 1; a <= kSIAccounts; ++a) {
        if (month->QuickAmounts(d, a) == 0) continue;
        BookLine line;
        line.month = m;
        line.kind = BookLineKind::QuickSI;
        line.calendar = cal;
        line.typedDay = d;
        line.day = std::min(d, cal.days);
        line.comment = comment;
        line.account = a;
        line.amount = month->QuickAmounts(d, a);
        lines.push_back(std::move(line));
      }
    }
    std::stable_sort(lines.begin(), lines.end(), [](const BookLine& x, const BookLine& y) { return x.day < y.day; });
    for (const BookLine& line : lines) each(line);
  }
}

}  // namespace tallimon
