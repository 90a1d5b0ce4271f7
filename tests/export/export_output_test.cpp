// The exports' output buffer and the year they write from: bytes reach the
// stream a whole buffer at a time and exactly as written, also across the
// buffer's end; numbers, cents and dates read as the general formatting
// would write them; a failed write is the command's failure; and the
// year's amounts come out in the cents Cents gives them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "command/command_text.h"
#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "export/book_lines.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {
namespace {

constexpr std::size_t kSize = ExportOutput::kSize;

TEST(ExportOutput, BytesGoOutWholeBuffersAtATimeAndExactlyAsWritten) {
  std::ostringstream stream;
  std::string expected;
  {
    ExportOutput out(stream);
    // Up to one byte short of a full buffer nothing is written.
    const std::string head(kSize - 1, 'a');
    out.Put(head);
    expected += head;
    EXPECT_EQ(stream.str().size(), 0u);
    // A text across the buffer's end: the full buffer goes, the rest waits.
    out.Put("bcd");
    expected += "bcd";
    EXPECT_EQ(stream.str(), expected.substr(0, kSize));
    // Blanks and a text each longer than the buffer.
    out.Blanks(kSize + 7);
    expected.append(kSize + 7, ' ');
    ASSERT_EQ(stream.str().size(), 2 * kSize);
    // (Its size known only at run time, as an export's texts are.)
    const std::string big(2 * kSize + 3 + stream.str().size() - 2 * kSize, 'x');
    out.Put(big);
    expected += big;
    // Room asked for more than is left makes what the buffer holds go first.
    char* at = out.Room(kSize);
    for (std::size_t i = 0; i < kSize; ++i) at[i] = static_cast<char>('0' + i % 10);
    out.Wrote(at + kSize);
    for (std::size_t i = 0; i < kSize; ++i) expected += static_cast<char>('0' + i % 10);
    out.Put('!');
    expected += '!';
    out.Finish();
  }
  EXPECT_EQ(stream.str(), expected);
}

TEST(ExportOutput, NumbersCentsAndDatesAsTheGeneralFormattingWritesThem) {
  for (long long cents : {0LL, 5LL, -5LL, 99LL, 100LL, -1850LL, 123456789012LL, LLONG_MAX, LLONG_MIN + 1}) {
    std::ostringstream stream;
    ExportOutput out(stream);
    out.Cents(cents);
    out.Put(' ');
    out.Number(cents);
    out.Finish();
    EXPECT_EQ(stream.str(), CentsText(cents) + " " + std::to_string(cents));
  }
  struct DateCase {
    int year, month, day;
  };
  for (const DateCase& d : {DateCase{2026, 2, 28}, DateCase{2027, 12, 1}, DateCase{987, 3, 9}, DateCase{12345, 1, 5},
                            DateCase{2026, 1, -3}, DateCase{-5, 1, 100}}) {
    std::ostringstream stream;
    ExportOutput out(stream);
    out.Date(CalendarMonth{d.year, d.month, 31}, d.day);
    out.Finish();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    EXPECT_EQ(stream.str(), text);
  }
}

TEST(ExportOutput, AFailedWriteIsTheCommandsFailure) {
  std::ostringstream stream;
  stream.setstate(std::ios::badbit);
  ExportOutput out(stream);
  out.Put("a line\n");
  EXPECT_THROW(out.Finish(), CommandFailure);
}

TEST(BookYear, AmountsInTheCentsCentsGivesAndLinesByDate) {
  TestProgram t;
  LedgerState books;
  books.CurrentYear = "2026";
  books.StartMonth = 1;
  BuildMonthNames(books);
  WriteTitlesFile(books, t.dir.Path());
  WriteSummaryFile(books, t.dir.Path());
  // Amounts with binary residue, halves of a cent, the largest the files
  // hold, and days out of order.
  const double amounts[] = {0.1 + 0.2, 12.345, -0.005, 1234567.885, 9999999999.99, -2, 650, 0.015, 99999999.99};
  for (int m = 1; m <= 12; ++m) {
    LedgerState month;
    if (m == 3) {
      int slot = 0;
      for (double amount : amounts) {
        ++slot;
        month.PEEntries(slot) =
            EntryRecord{static_cast<std::int16_t>(10 - slot), PadTo("Payee", kPaidToWidth),
                        PadTo("", kCommentWidth), PadTo("", kCheckWidth), 1, amount};
      }
      month.PEEntries.Count = slot;
      month.QuickAmounts(5, 2) = 0.7 - 0.4;
    }
    WriteMonthFile(month, t.dir.Path(), books.MonthNames(m));
  }
  LedgerState read;
  ReadMonthFileNamed(read, t.dir.Path(), "MAR");
  const BookYear year(t.dir.Path());
  ASSERT_EQ(year.Ordered().size(), std::size(amounts) + 1);
  int lastDay = 0;
  for (const BookLine& line : year.Ordered()) {
    EXPECT_LE(lastDay, line.day);
    lastDay = line.day;
    const double amount =
        line.kind == BookLineKind::QuickSI ? read.QuickAmounts(line.day, line.account) : read.PEEntries(10 - line.day).Amount;
    EXPECT_EQ(line.cents, Cents(amount)) << "amount " << amount;
  }
}


// Every text is kept without its blanks, in UTF-8, and marked plain for a
// CSV cell or a journal exactly when it is printable ASCII without the
// characters each would change: texts of every length up to the field's
// width, blanks before and after, and each such character at the first,
// middle, last and sixteenth places and beside them.
TEST(BookYear, TextsKeptWithoutBlanksAndMarkedPlainByEveryByte) {
  TestProgram t;
  LedgerState books;
  books.CurrentYear = "2026";
  books.StartMonth = 1;
  BuildMonthNames(books);
  WriteTitlesFile(books, t.dir.Path());
  WriteSummaryFile(books, t.dir.Path());
  std::vector<std::string> texts;
  for (int n = 0; n <= kPaidToWidth; ++n) {
    texts.push_back(std::string(static_cast<std::size_t>(n), 'a'));
    if (n >= 2) texts.push_back(std::string(static_cast<std::size_t>(n - 2), ' ') + "ab");
    if (n >= 3) texts.push_back(" " + std::string(static_cast<std::size_t>(n - 3), 'b') + "c ");
  }
  for (char c : std::string(",\"|;()[]\x7f\x80\xff\x01 ")) {
    for (int at : {0, 1, 7, 14, 15, 16, 17, 28, 29}) {
      std::string text(kPaidToWidth, 'x');
      text[static_cast<std::size_t>(at)] = c;
      texts.push_back(text);
      texts.push_back(text.substr(0, static_cast<std::size_t>(at) + 1));
    }
  }
  std::size_t next = 0;
  for (int m = 1; m <= 12; ++m) {
    LedgerState month;
    int slot = 0;
    for (; slot < kEntrySlots && next < texts.size(); ++next) {
      const std::string& text = texts[next];
      ++slot;
      month.PEEntries(slot) = EntryRecord{1, PadTo(text, kPaidToWidth), PadTo(text, kCommentWidth),
                                          PadTo(text.substr(0, kCheckWidth), kCheckWidth), 1, 1.0};
    }
    month.PEEntries.Count = slot;
    WriteMonthFile(month, t.dir.Path(), books.MonthNames(m));
  }
  ASSERT_EQ(next, texts.size());
  const auto expectSpan = [](const BookYear& year, TextSpan span, const std::string& stored) {
    const std::string_view kept = TrimBlanks(stored);
    bool ascii = true, cell = true, journal = true;
    for (char c : kept) {
      ascii &= c >= 32 && c < 127;
      cell &= c != ',' && c != '"';
      journal &= std::string_view("|;()[]").find(c) == std::string_view::npos;
    }
    EXPECT_EQ(year.Text(span), Utf8FromCp437(kept)) << "'" << stored << "'";
    EXPECT_EQ(bool(span.plainCell), ascii && cell) << "'" << stored << "'";
    EXPECT_EQ(bool(span.plainJournal), ascii && journal) << "'" << stored << "'";
  };
  const BookYear year(t.dir.Path());
  std::size_t lines = 0;
  for (int m = 1; m <= 12; ++m) {
    LedgerState read;
    ReadMonthFileNamed(read, t.dir.Path(), books.MonthNames(m));
    for (const BookLine& line : year.Ordered()) {
      if (line.month != m) continue;
      const EntryRecord& e = read.PEEntries(static_cast<int>(lines % kEntrySlots) + 1);
      ++lines;
      expectSpan(year, line.payee, e.PaidTo);
      expectSpan(year, line.comment, e.Comment);
      expectSpan(year, line.check, e.Check);
    }
  }
  EXPECT_EQ(lines, texts.size());
}

}  // namespace
}  // namespace tallimon::testing
