// The month files read one by one into dated lines, and the exports'
// buffered output.
#include "export/book_lines.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "command/command_text.h"
#include "datafiles/books_lock.h"
#include "datafiles/month_files.h"

namespace tallimon {

namespace {

// Cents(amount) without its shortest decimal form for the amounts the books
// hold, which have two places: when the nearest whole number of cents,
// divided back, is the amount itself, the two-place decimal reads back as
// the amount, and with fewer than 16 digits no other decimal of as few
// digits does, so it is the shortest form and Cents gives those cents.
long long AmountCents(double amount) {
  if (std::isfinite(amount) && std::fabs(amount) < 1e12) {
    const long long cents = std::llround(amount * 100.0);
    if (static_cast<double>(cents) / 100.0 == amount) return cents;
  }
  return Cents(amount);
}

}  // namespace

BookYear::BookYear(const std::filesystem::path& dir)
    : books_(std::make_unique<CommandBooks>(dir, BooksAccess::kRead)) {
  const LedgerState& state = State();
  calendar_ = FiscalCalendar(state);
  for (int a = 1; a <= kPEAccounts; ++a)
    peTitles_[static_cast<std::size_t>(a)] = Utf8FromCp437(TrimBlanks(state.PETitles(a)));
  for (int a = 1; a <= kSIAccounts; ++a)
    siTitles_[static_cast<std::size_t>(a)] = Utf8FromCp437(TrimBlanks(state.SITitles(a)));
  auto month = std::make_unique<LedgerState>();
  room_.reserve(256 * 1024);
  for (int m = 1; m <= 12; ++m) {
    ReadMonthFileNamed(*month, books_->Dir(), state.MonthNames(m));
    ReadMonth(m, *month);
  }
}

TextSpan BookYear::Keep(std::string_view cp437) {
  // Most of the books' texts are plain ASCII, which UTF-8 keeps as it is;
  // what the exports would change in them is seen in the same pass. A blank
  // is plain and changes nothing, so the padding may be looked at too.
  bool ascii = true;
  bool cell = true;
  bool journal = true;
  std::size_t begin = 0;
  std::size_t end = cp437.size();
#if defined(__SSE2__)
  {
    // Sixteen bytes at a time, the last sixteen (or all of a shorter text,
    // filled up with blanks) overlapping the one before: a byte of 128 or
    // more is below 32 as a signed char.
    const __m128i blank = _mm_set1_epi8(' ');
    const auto test = [&](__m128i v) {
      const auto is = [&v](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
      const int notAscii = _mm_movemask_epi8(_mm_or_si128(_mm_cmplt_epi8(v, blank), is(127)));
      const int cellStop = _mm_movemask_epi8(_mm_or_si128(is(','), is('"')));
      const int journalStop = _mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(_mm_or_si128(is('|'), is(';')), _mm_or_si128(is('('), is(')'))),
                       _mm_or_si128(is('['), is(']'))));
      ascii &= notAscii == 0;
      cell &= cellStop == 0;
      journal &= journalStop == 0;
      return _mm_movemask_epi8(_mm_cmpeq_epi8(v, blank)) ^ 0xFFFF;  // the bytes that are not blanks
    };
    const char* const data = cp437.data();
    const std::size_t n = cp437.size();
    if (n < 16) {
      char padded[16];
      std::memset(padded, ' ', sizeof padded);
      if (n > 0) std::memcpy(padded, data, n);
      const int filled = test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(padded)));
      end = filled == 0 ? 0 : static_cast<std::size_t>(32 - __builtin_clz(static_cast<unsigned>(filled)));
    } else {
      for (std::size_t i = 0; i + 16 < n; i += 16) test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
      // The padding's end from the back, sixteen bytes at a time.
      int filled = test(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + n - 16)));
      end = n;
      while (filled == 0 && end >= 32) {
        end -= 16;
        filled = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + end - 16)),
                                                  blank)) ^ 0xFFFF;
      }
      if (filled == 0) {
        end -= 16;  // [end - 16, end) is blanks
        while (end > 0 && data[end - 1] == ' ') --end;
      } else {
        end = end - 16 + static_cast<std::size_t>(32 - __builtin_clz(static_cast<unsigned>(filled)));
      }
    }
  }
#else
  for (char c : cp437) {
    ascii &= c >= 32 && c < 127;
    cell &= c != ',' && c != '"';
    journal &= c != '|' && c != ';' && c != '(' && c != ')' && c != '[' && c != ']';
  }
  while (end > 0 && cp437[end - 1] == ' ') --end;
#endif
  // TrimBlanks.
  while (begin < end && cp437[begin] == ' ') ++begin;
  cp437 = cp437.substr(begin, end - begin);
  TextSpan span;
  span.at = static_cast<std::uint32_t>(room_.size());
  if (cp437.empty()) return span;
  if (ascii) {
    room_ += cp437;
  } else {
    room_ += Utf8FromCp437(cp437);
    cell = journal = false;  // looked at again where it is written
  }
  const std::size_t size = room_.size() - span.at;
  if (room_.size() > UINT32_MAX || size >= (1u << 30)) throw CommandFailure("the books' texts are too long to export");
  span.size = static_cast<std::uint32_t>(size);
  span.plainCell = cell;
  span.plainJournal = journal;
  return span;
}

void BookYear::ReadMonth(int m, const LedgerState& month) {
  const CalendarMonth& cal = Calendar(m);
  const std::size_t first = lines_.size();
  auto entries = [&](const EntryTable& table, BookLineKind kind) {
    for (int slot = 1; slot <= table.Count; ++slot) {
      const EntryRecord& e = table(slot);
      BookLine& line = lines_.emplace_back();
      line.cents = AmountCents(e.Amount);
      line.payee = Keep(e.PaidTo);
      line.comment = Keep(e.Comment);
      line.check = Keep(e.Check);
      line.account = e.Account;
      line.month = static_cast<std::uint8_t>(m);
      line.typedDay = e.Day;
      line.day = static_cast<std::int16_t>(std::min<int>(e.Day, cal.days));
      line.kind = kind;
    }
  };
  // The months of one year are much alike: room for twelve of the first.
  if (m == 1) lines_.reserve(12 * (month.PEEntries.Count + month.DetailedSIEntries.Count + kDays * 4) + 64);
  entries(month.PEEntries, BookLineKind::PE);
  entries(month.DetailedSIEntries, BookLineKind::DetailedSI);
  for (int d = 1; d <= kDays; ++d) {
    bool any = false;
    for (int a = 1; a <= kSIAccounts && !any; ++a) any = month.QuickAmounts(d, a) != 0;
    if (!any) continue;
    const TextSpan comment = Keep(month.DailyComments(d));
    for (int a = 1; a <= kSIAccounts; ++a) {
      if (month.QuickAmounts(d, a) == 0) continue;
      BookLine& line = lines_.emplace_back();
      line.cents = AmountCents(month.QuickAmounts(d, a));
      line.comment = comment;
      line.account = static_cast<std::int16_t>(a);
      line.month = static_cast<std::uint8_t>(m);
      line.typedDay = static_cast<std::int16_t>(d);
      line.day = static_cast<std::int16_t>(std::min(d, cal.days));
      line.kind = BookLineKind::QuickSI;
    }
  }
  // By date, the order of the file kept within a day: the lines stay where
  // they are and their numbers are sorted, by a count of each day's lines
  // that gives each its place (a day outside the calendar, which only a
  // damaged file could hold, by a sort).
  const std::uint32_t begin = static_cast<std::uint32_t>(first);
  const std::uint32_t end = static_cast<std::uint32_t>(lines_.size());
  const std::size_t base = order_.size();
  order_.resize(base + (end - begin));
  const bool inCalendar = std::all_of(lines_.begin() + begin, lines_.end(),
                                      [](const BookLine& l) { return l.day >= 0 && l.day <= kDays; });
  if (inCalendar) {
    std::array<std::uint32_t, kDays + 2> start{};
    for (std::uint32_t i = begin; i < end; ++i) ++start[static_cast<std::size_t>(lines_[i].day) + 1];
    for (std::size_t d = 1; d < start.size(); ++d) start[d] += start[d - 1];
    for (std::uint32_t i = begin; i < end; ++i) order_[base + start[static_cast<std::size_t>(lines_[i].day)]++] = i;
  } else {
    std::iota(order_.begin() + static_cast<std::ptrdiff_t>(base), order_.end(), begin);
    std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(base), order_.end(),
                     [&](std::uint32_t x, std::uint32_t y) { return lines_[x].day < lines_[y].day; });
  }
}

std::unique_ptr<BookYear> ReadBookYear(const std::filesystem::path& dir) {
  std::unique_ptr<BookYear> year;
  ReadCommittedSet(dir, [&](const std::filesystem::path& readDir) { year = std::make_unique<BookYear>(readDir); });
  return year;
}

void ExportOutput::Flush() {
  if (used_ == 0) return;
  const std::size_t used = used_;
  used_ = 0;
  WriteOutput(out_, std::string_view(buffer_.get(), used));
}

void ExportOutput::Spill(std::string_view text) {
  while (text.size() > kSize - used_) {
    const std::size_t room = kSize - used_;
    std::memcpy(buffer_.get() + used_, text.data(), room);
    used_ = kSize;
    text.remove_prefix(room);
    Flush();
  }
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

void ExportOutput::Blanks(std::size_t count) {
  while (count > 0) {
    if (used_ == kSize) Flush();
    const std::size_t n = std::min(count, kSize - used_);
    std::memset(buffer_.get() + used_, ' ', n);
    used_ += n;
    count -= n;
  }
}

void ExportOutput::Number(long long value) {
  if (value >= 0 && value < 100) {  // an account's number, a day
    char* at = Room(2);
    if (value >= 10) *at++ = static_cast<char>('0' + value / 10);
    *at++ = static_cast<char>('0' + value % 10);
    Wrote(at);
    return;
  }
  char digits[24];
  char* end = digits + sizeof digits;
  char* at = end;
  unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
  do {
    *--at = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--at = '-';
  Put(std::string_view(at, static_cast<std::size_t>(end - at)));
}

void ExportOutput::Cents(long long cents) {
  // As CentsText: the sign, the whole part, a point and two places.
  const unsigned long long magnitude = cents < 0 ? 0ull - static_cast<unsigned long long>(cents) : cents;
  if (cents < 0) Put('-');
  Number(static_cast<long long>(magnitude / 100));
  Put('.');
  Put(static_cast<char>('0' + magnitude % 100 / 10));
  Put(static_cast<char>('0' + magnitude % 10));
}

void ExportOutput::Date(const CalendarMonth& month, int day) {
  // As "%04d-%02d-%02d" writes them.
  if (month.year >= 0 && month.year <= 9999 && month.month >= 0 && month.month <= 99 && day >= 0 && day <= 99) {
    char* at = Room(10);
    const int y = month.year;
    at[0] = static_cast<char>('0' + y / 1000);
    at[1] = static_cast<char>('0' + y / 100 % 10);
    at[2] = static_cast<char>('0' + y / 10 % 10);
    at[3] = static_cast<char>('0' + y % 10);
    at[4] = '-';
    at[5] = static_cast<char>('0' + month.month / 10);
    at[6] = static_cast<char>('0' + month.month % 10);
    at[7] = '-';
    at[8] = static_cast<char>('0' + day / 10);
    at[9] = static_cast<char>('0' + day % 10);
    Wrote(at + 10);
    return;
  }
  auto padded = [&](long long value, int width) {
    if (value < 0) {
      Put('-');
      --width;
      value = -value;
    }
    char digits[24];
    int n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) Put('0');
    while (n > 0) Put(digits[--n]);
  };
  padded(month.year, 4);
  Put('-');
  padded(month.month, 2);
  Put('-');
  padded(day, 2);
}

void ExportOutput::TypedDayNote(const BookYear& year, const BookLine& line) {
  if (line.day == line.typedDay) return;
  Put("entered as ");
  Put(year.MonthName(line.month));
  Put(' ');
  Number(line.typedDay);
}

}  // namespace tallimon
