// The books' sizes, written once: the widths of their texts, the accounts,
// the entry slots, the days, and the months' names. The history's reader
// and the screens take them from here.
#pragma once

#include <cstdint>
#include <string_view>

namespace tallimon {

// Widths of the blank-padded texts.
inline constexpr int kPaidToWidth = 30;
inline constexpr int kCommentWidth = 30;
inline constexpr int kCheckWidth = 6;
inline constexpr int kTitleWidth = 14;
inline constexpr int kCompanyWidth = 20;
inline constexpr int kDailyCommentWidth = 10;

inline constexpr int kPEAccounts = 60;
inline constexpr int kPLAccounts = 48;  // P/E accounts 1..48 make up the P/L
// The first P/E account past the P/L: 49..60 are payments (drawings, loan
// principal, equipment), outside profit and loss.
inline constexpr int kFirstPaymentAccount = kPLAccounts + 1;
inline constexpr int kSIAccounts = 15;
inline constexpr int kEntrySlots = 200;
inline constexpr int kDays = 31;
inline constexpr std::int16_t kDeletedDay = 99;

// The twelve month abbreviations in calendar order, as the month files are
// named.
inline constexpr const char* kCalendarMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                    "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// 1..12, the month's place in the calendar (JAN 1), or 0 for a text that
// is no month's abbreviation (in upper case, as the files name them).
constexpr int CalendarMonthNumber(std::string_view month) {
  for (int m = 0; m < 12; ++m)
    if (month == kCalendarMonths[m]) return m + 1;
  return 0;
}

}  // namespace tallimon
