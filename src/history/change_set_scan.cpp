// A change set in the writer's own form read in one pass, and checks
// formed side by side (see change_set_scan.h). Every test here is one the
// full reader makes too, taken in the order the bytes come; anything it
// does not know for sure it leaves to the full reader.
#include "history/change_set_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "books/book_sizes.h"
#include "history/history_file.h"
#include "history/told_lines.h"

namespace tallimon {

namespace {

// Each byte's value as a lower-case hex digit, 16 for any other byte.
constexpr std::array<unsigned char, 256> kHexValues = [] {
  std::array<unsigned char, 256> values{};
  for (unsigned char& v : values) v = 16;
  for (int c = '0'; c <= '9'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) values[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 10);
  return values;
}();

}  // namespace

// Beside the quick way, which reads seven checks in every change set, so
// that its calls stay within one unit.
bool ParseCheck(std::string_view text, std::uint64_t& value) {
  if (text.size() != 16) return false;
#if defined(__SSE2__)
  // Every change set carries a dozen checks: the sixteen digits are tested
  // and turned into nibbles all at once, then packed in pairs.
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data()));
  const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                                      _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
  const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                       _mm_cmplt_epi8(bytes, _mm_set1_epi8('f' + 1)));
  if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF) return false;
  const __m128i nibbles = _mm_sub_epi8(bytes, _mm_or_si128(_mm_and_si128(digit, _mm_set1_epi8('0')),
                                                           _mm_andnot_si128(digit, _mm_set1_epi8('a' - 10))));
  // Each pair of bytes (high digit first) into one byte, eight bytes kept.
  const __m128i pairs = _mm_and_si128(_mm_or_si128(_mm_slli_epi16(nibbles, 4), _mm_srli_epi16(nibbles, 8)),
                                      _mm_set1_epi16(0x00FF));
  const std::uint64_t packed =
      static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_packus_epi16(pairs, _mm_setzero_si128())));
  value = __builtin_bswap64(packed);
  return true;
#else
  std::uint64_t result = 0;
  unsigned bad = 0;
  for (int i = 0; i < 16; ++i) {
    const unsigned digit = kHexValues[static_cast<unsigned char>(text[static_cast<std::size_t>(i)])];
    bad |= digit;
    result = result << 4 | (digit & 15);
  }
  if (bad & 16) return false;
  value = result;
  return true;
#endif
}

namespace {

constexpr std::uint64_t kBasis = 14695981039346656037ull;
constexpr std::uint64_t kPrime = 1099511628211ull;

// The same counts as the told lines' reader holds.
constexpr int kSummaryLines = 1 + 12 * (kPEAccounts + kSIAccounts);

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The month file's place among kHistoryBookNames for the three letters at
// p (the files' own upper case), -1 for any other.
int MonthIndex(const char* p) {
  const char a = p[0], b = p[1], c = p[2];
  int month = -1;
  switch (a) {
    case 'J':
      month = b == 'A' && c == 'N' ? 0 : b == 'U' && c == 'N' ? 5 : b == 'U' && c == 'L' ? 6 : -1;
      break;
    case 'F':
      month = b == 'E' && c == 'B' ? 1 : -1;
      break;
    case 'M':
      month = b == 'A' && c == 'R' ? 2 : b == 'A' && c == 'Y' ? 4 : -1;
      break;
    case 'A':
      month = b == 'P' && c == 'R' ? 3 : b == 'U' && c == 'G' ? 7 : -1;
      break;
    case 'S':
      month = b == 'E' && c == 'P' ? 8 : -1;
      break;
    case 'O':
      month = b == 'C' && c == 'T' ? 9 : -1;
      break;
    case 'N':
      month = b == 'O' && c == 'V' ? 10 : -1;
      break;
    case 'D':
      month = b == 'E' && c == 'C' ? 11 : -1;
      break;
    default:
      break;
  }
  return month < 0 ? -1 : 2 + month;
}

// The reading point of one line: p moves on, never to limit.
struct Cursor {
  const char* p;
  const char* limit;

  std::size_t Left() const { return static_cast<std::size_t>(limit - p); }
  template <std::size_t N>
  bool Take(const char (&word)[N]) {
    if (Left() < N - 1 || std::memcmp(p, word, N - 1) != 0) return false;
    p += N - 1;
    return true;
  }
  bool TakeChar(char c) {
    if (p == limit || *p != c) return false;
    ++p;
    return true;
  }
  // A whole number as the writer puts one (up to nine digits, no sign, no
  // leading zero) within [lowest, highest], and the stop after it.
  bool Whole(char stop, int lowest, int highest, int& value) {
    const char* q = p;
    const char* const most = Left() < 9 ? limit : p + 9;
    int n = 0;
    while (q < most && IsDigit(*q)) n = n * 10 + (*q++ - '0');
    const std::ptrdiff_t digits = q - p;
    if (digits == 0 || q == limit || *q != stop || (digits > 1 && *p == '0') || n < lowest || n > highest)
      return false;
    value = n;
    p = q + 1;
    return true;
  }
  // An amount as the writer puts one (a sign, fewer than ten digits before
  // the point), up to the stop, which is not taken: what IsAmountText
  // takes without a second look.
  bool Amount(char stop) {
    const char* q = p;
    if (q < limit && (*q == '-' || *q == '+')) ++q;
    const char* whole = q;
    while (q < limit && IsDigit(*q)) ++q;
    const std::ptrdiff_t wholeDigits = q - whole;
    std::ptrdiff_t fraction = 0;
    if (q < limit && *q == '.') {
      const char* from = ++q;
      while (q < limit && IsDigit(*q)) ++q;
      fraction = q - from;
    }
    if (q == limit || *q != stop || wholeDigits >= 10 || wholeDigits + fraction == 0 || q - p > 40) return false;
    p = q;
    return true;
  }
  // A quoted text of plain ASCII (no backslash) of at most width bytes,
  // and the blank after it.
  bool Quoted(std::size_t width) {
    if (!TakeChar('"')) return false;
    const char* from = p;
#if defined(__SSE2__)
    // Sixteen bytes at a time to the first that is a quote or not plain.
    while (limit - p >= 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i stop = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
          _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(32)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(127))));
      const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
      if (mask == 0) {
        p += 16;
        continue;
      }
      p += std::countr_zero(mask);
      break;
    }
#endif
    while (p < limit && *p != '"') {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c < 32 || c >= 127 || c == '\\') return false;
      ++p;
    }
    if (static_cast<std::size_t>(p - from) > width || p == limit) return false;
    ++p;
    return TakeChar(' ');
  }
};

// "OLD -> NEW" of two amounts, to the line's end.
bool TwoAmounts(Cursor& at) { return at.Amount(' ') && at.Take(" -> ") && at.Amount('\n'); }

}  // namespace

int ScanToldLine(const char* line, const char* limit, const char*& end) {
  Cursor at{line, limit};
  if (at.Left() < 8) return -1;
  if (line[3] == ' ') {
    const int file = MonthIndex(line);
    if (file < 0) return -1;
    at.p += 4;
    int number = 0, value = 0;
    const bool pe = at.Take("P/E ");
    if (pe || at.Take("S/I ")) {
      // MON P/E|S/I entry N added|deleted|was|now: DAY "PAID TO" "COMMENT" "CHECK" ACCOUNT AMOUNT
      if (!at.Take("entry ") || !at.Whole(' ', 1, kEntrySlots, number)) return -1;
      if (!at.Take("added: ") && !at.Take("deleted: ") && !at.Take("was: ") && !at.Take("now: ")) return -1;
      if (!at.Whole(' ', 1, kDays, value) || !at.Quoted(kPaidToWidth) || !at.Quoted(kCommentWidth) ||
          !at.Quoted(kCheckWidth) || !at.Whole(' ', 1, pe ? kPEAccounts : kSIAccounts, value) || !at.Amount('\n'))
        return -1;
    } else {
      // MON quick day D S/I A: OLD -> NEW
      if (!at.Take("quick day ") || !at.Whole(' ', 1, kDays, number) || !at.Take("S/I ") ||
          !at.Whole(':', 1, kSIAccounts, value) || !at.TakeChar(' ') || !TwoAmounts(at))
        return -1;
    }
    end = at.p;
    return file;
  }
  // SUMMARY line L, MON P/E|S/I A: OLD -> NEW, the cell the line names.
  int number = 0, account = 0;
  if (!at.Take("SUMMARY line ") || !at.Whole(',', 2, kSummaryLines, number) || !at.TakeChar(' ') ||
      at.Left() < 4 || MonthIndex(at.p) < 0 || at.p[3] != ' ')
    return -1;
  at.p += 3;
  const int i = number - 2;
  const bool pe = i < 12 * kPEAccounts;
  const int perMonth = pe ? kPEAccounts : kSIAccounts;
  const int j = pe ? i : i - 12 * kPEAccounts;
  if (!(pe ? at.Take(" P/E ") : at.Take(" S/I ")) || !at.Whole(':', 1, 999, account) || account != j % perMonth + 1 ||
      !at.TakeChar(' ') || !TwoAmounts(at))
    return -1;
  end = at.p;
  return 1;
}

namespace {

// The month, day and time of a date and time of the right shape within
// their ranges (a leap second allowed).
bool WhenInRange(const char* date, const char* time) {
  auto two = [](const char* at) { return (at[0] - '0') * 10 + (at[1] - '0'); };
  const int month = two(date + 5), day = two(date + 8);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && two(time) <= 23 && two(time + 3) <= 59 &&
         two(time + 6) <= 60;
}

// "YYYY-MM-DD HH:MM:SS" at p (twenty bytes readable), as IsWhen takes it:
// the first sixteen bytes tested at once.
bool WhenAt(const char* p) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  const __m128i marks = _mm_cmpeq_epi8(bytes, _mm_setr_epi8(0, 0, 0, 0, '-', 0, 0, '-', 0, 0, ' ', 0, 0, ':', 0, 0));
  const __m128i digitPlaces = _mm_setr_epi8(-1, -1, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1, 0, -1, -1);
  const __m128i whole = _mm_or_si128(_mm_and_si128(digits, digitPlaces), _mm_andnot_si128(digitPlaces, marks));
  if (_mm_movemask_epi8(whole) != 0xFFFF || p[16] != ':' || !IsDigit(p[17]) || !IsDigit(p[18])) return false;
  return WhenInRange(p, p + 11);
#else
  return IsWhen(std::string_view(p, 10), std::string_view(p + 11, 8));
#endif
}

// A book or file line's name, up to its blank (MON.TMD, SUMMARY.TMD or
// ACCTNAME.TMD): its place, when it is one of the fourteen and not yet
// among seen.
int TakeName(Cursor& at, unsigned seen) {
  if (at.Left() < 13) return -1;
  const std::size_t length = at.p[7] == ' ' ? 7 : at.p[11] == ' ' ? 11 : at.p[12] == ' ' ? 12 : 0;
  if (length == 0) return -1;
  const int index = length == 7 ? (std::memcmp(at.p + 3, ".TMD", 4) == 0 ? MonthIndex(at.p) : -1)
                                  : HistoryBookIndex(std::string_view(at.p, length));
  if (index < 0 || (seen & (1u << index))) return -1;
  at.p += length + 1;
  return index;
}

// Sixteen hex digits and the stop after them.
bool TakeCheck(Cursor& at, char stop, std::uint64_t& value) {
  if (at.Left() < 17 || at.p[16] != stop || !ParseCheck(std::string_view(at.p, 16), value)) return false;
  at.p += 17;
  return true;
}

}  // namespace

bool ScanChangeSet(std::string_view text, ChangeSetView& set, bool runsOn, bool checkSelf) {
  const char* const begin = text.data();
  Cursor at{begin, begin + text.size()};
  // change N YYYY-MM-DD HH:MM:SS WHO[ KIND]: WHAT
  int number = 0;
  if (!at.Take("change ") || !at.Whole(' ', 1, 999999999, number) || at.Left() < 21 || at.p[10] != ' ' ||
      at.p[19] != ' ' || !WhenAt(at.p))
    return false;
  set.number = number;
  set.when = std::string_view(at.p, 19);
  at.p += 20;
  const char* who = at.p;
  while (at.p < at.limit && *at.p > ' ' && *at.p < 127 && *at.p != ':') ++at.p;
  if (at.p == who || at.p == at.limit) return false;
  set.who = std::string_view(who, static_cast<std::size_t>(at.p - who));
  set.kindGiven = false;
  set.kind = ChangeKind::kScreen;
  if (at.Take(" screen")) {
    // Nearly every change is a screen's.
    set.kind = ChangeKind::kScreen;
    set.kindGiven = true;
  } else if (*at.p == ' ') {
    const char* word = ++at.p;
    while (at.p < at.limit && ((*at.p >= 'a' && *at.p <= 'z') || *at.p == '-')) ++at.p;
    const std::optional<ChangeKind> kind = ChangeKindOfWord(std::string_view(word, static_cast<std::size_t>(at.p - word)));
    if (!kind) return false;
    set.kind = *kind;
    set.kindGiven = true;
  }
  if (!at.Take(": ")) return false;
  const void* lineEnd = std::memchr(at.p, '\n', at.Left());
  if (lineEnd == nullptr) return false;
  set.what = std::string_view(at.p, static_cast<std::size_t>(static_cast<const char*>(lineEnd) - at.p));
  at.p = static_cast<const char*>(lineEnd) + 1;

  // Told lines, book lines, file lines, then the check line.
  const char* const toldAt = at.p;
  const char* booksAt = nullptr;
  const char* filesAt = nullptr;
  unsigned toldFiles = 0, bookNames = 0, fileNames = 0;
  int bookCount = 0, fileCount = 0;
  std::size_t lines = 0;
  for (;;) {
    ++lines;
    const char* const lineAt = at.p;
    if (at.Left() < 8 || at.p[0] != ' ' || at.p[1] != ' ') return false;
    at.p += 2;
    if (at.Take("check ")) {
      if (fileCount == 0) return false;
      // check PREVIOUS BOOKS [SELF], then the blank line.
      if (!TakeCheck(at, ' ', set.previousCheck)) return false;
      set.previous = std::string_view(at.p - 17, 16);
      if (at.Left() < 17) return false;
      set.booksCheck = std::string_view(at.p, 16);
      if (at.p[16] == ' ') {
        at.p += 17;
        if (!ParseCheck(set.booksCheck, set.booksValue) || !TakeCheck(at, '\n', set.selfCheck)) return false;
        set.hasSelf = true;
      } else {
        if (!TakeCheck(at, '\n', set.booksValue)) return false;
        set.hasSelf = false;
      }
      if (!at.TakeChar('\n') || (!runsOn && at.p != at.limit)) return false;
      set.told = std::string_view(toldAt, static_cast<std::size_t>((booksAt ? booksAt : filesAt ? filesAt : lineAt) - toldAt));
      set.books = booksAt ? std::string_view(booksAt, static_cast<std::size_t>((filesAt ? filesAt : lineAt) - booksAt))
                          : std::string_view{};
      set.files = std::string_view(filesAt, static_cast<std::size_t>(lineAt - filesAt));
      set.bookCount = bookCount;
      set.fileCount = fileCount;
      set.bytes = std::string_view(begin, static_cast<std::size_t>(at.p - begin));
      set.lineCount = lines + 2;  // with the first line and the blank one
      if ((toldFiles & ~fileNames) != 0) return false;
      if (checkSelf && !SelfCheckHolds(set)) return false;
      if (!set.kindGiven) set.kind = KindFromWords(set);
      return true;
    }
    if (at.Take("book ")) {
      // book NAME CHECK
      if (filesAt != nullptr) return false;
      if (booksAt == nullptr) booksAt = lineAt;
      const int index = TakeName(at, bookNames);
      ChangeSetView::BookCheck& book = set.bookChecks[static_cast<std::size_t>(bookCount)];
      if (index < 0 || !TakeCheck(at, '\n', book.check)) return false;
      book.file = index;
      bookNames |= 1u << index;
      ++bookCount;
      continue;
    }
    if (at.Take("file ")) {
      // file NAME OLD NEW, or file NAME - NEW
      if (filesAt == nullptr) filesAt = lineAt;
      const int index = TakeName(at, fileNames);
      if (index < 0 || (bookNames & (1u << index))) return false;
      ChangeSetView::FileCheck& file = set.fileChecks[static_cast<std::size_t>(fileCount)];
      file.file = index;
      file.had = !at.Take("- ");
      file.before = 0;
      if ((file.had && !TakeCheck(at, ' ', file.before)) || !TakeCheck(at, '\n', file.after)) return false;
      fileNames |= 1u << index;
      ++fileCount;
      continue;
    }
    if (booksAt != nullptr || filesAt != nullptr) return false;
    const char* end = nullptr;
    int file = ScanToldLine(at.p, at.limit, end);
    if (file < 0) {
      // A line of another kind: the told lines' own reader takes it or not.
      const void* found = std::memchr(at.p, '\n', at.Left());
      if (found == nullptr) return false;
      end = static_cast<const char*>(found);
      if (!ToldLineCheck(std::string_view(at.p, static_cast<std::size_t>(end - at.p)), file).empty()) return false;
    }
    toldFiles |= 1u << file;
    at.p = end + 1;
  }
}

void BytesChecks(const std::string_view* texts, std::size_t n, std::uint64_t* checks) {
  // Four chains at once, each lane taking the next text when its own is
  // done, so that texts of different lengths keep every lane busy.
  constexpr std::size_t kLanes = 4;
  const char* at[kLanes];
  std::size_t words[kLanes];
  std::uint64_t hash[kLanes];
  std::size_t which[kLanes];
  std::size_t next = 0;
  // The last bytes of text i, one at a time, after its words.
  auto finish = [&](std::size_t i, const char* from, std::uint64_t h) {
    const char* const end = texts[i].data() + texts[i].size();
    for (; from < end; ++from) {
      h ^= static_cast<unsigned char>(*from);
      h *= kPrime;
    }
    checks[i] = h;
  };
  // Gives the lane the next text that has a whole word; false when none is left.
  auto start = [&](std::size_t lane) {
    while (next < n) {
      const std::size_t i = next++;
      const std::uint64_t h = kBasis ^ texts[i].size();
      if (texts[i].size() < 8) {
        finish(i, texts[i].data(), h);
        continue;
      }
      at[lane] = texts[i].data();
      words[lane] = texts[i].size() / 8;
      hash[lane] = h;
      which[lane] = i;
      return true;
    }
    return false;
  };
  constexpr std::size_t kNone = ~std::size_t{0};
  bool full = true;
  for (std::size_t lane = 0; lane < kLanes; ++lane)
    if (!start(lane)) {
      which[lane] = kNone;
      words[lane] = 0;
      full = false;
    }
  auto step = [](std::uint64_t& h, const char*& p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    h = (h ^ w) * kPrime;
    h ^= h >> 29;
    p += 8;
  };
  while (full) {
    // As many words as the shortest lane has, one from each lane in turn,
    // held in registers; then a lane that is done takes the next text,
    // until there is none for it.
    const std::size_t m = std::min(std::min(words[0], words[1]), std::min(words[2], words[3]));
    std::uint64_t h0 = hash[0], h1 = hash[1], h2 = hash[2], h3 = hash[3];
    const char *p0 = at[0], *p1 = at[1], *p2 = at[2], *p3 = at[3];
    for (std::size_t j = 0; j < m; ++j) {
      step(h0, p0);
      step(h1, p1);
      step(h2, p2);
      step(h3, p3);
    }
    hash[0] = h0, hash[1] = h1, hash[2] = h2, hash[3] = h3;
    at[0] = p0, at[1] = p1, at[2] = p2, at[3] = p3;
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      words[lane] -= m;
      if (words[lane] != 0) continue;
      finish(which[lane], at[lane], hash[lane]);
      if (!start(lane)) {
        which[lane] = kNone;
        full = false;
      }
    }
  }
  // What is left, a lane at a time.
  for (std::size_t lane = 0; lane < kLanes; ++lane) {
    if (which[lane] == kNone) continue;
    for (; words[lane] != 0; --words[lane]) step(hash[lane], at[lane]);
    finish(which[lane], at[lane], hash[lane]);
  }
}

std::uint64_t BookShare(int index, std::uint64_t check) {
  // The names' lengths known, their loops unrolled.
  const char* name = kHistoryBookNames[static_cast<std::size_t>(index)].data();
  std::uint64_t hash = check ^ kBasis;
  auto step = [&](std::size_t i) {
    hash ^= static_cast<unsigned char>(name[i]);
    hash *= kPrime;
  };
  if (index >= 2) {
    for (std::size_t i = 0; i < 7; ++i) step(i);
  } else if (index == 1) {
    for (std::size_t i = 0; i < 11; ++i) step(i);
  } else {
    for (std::size_t i = 0; i < 12; ++i) step(i);
  }
  return hash * kPrime;
}

bool IsWhen(std::string_view date, std::string_view time) {
  // Every change set's first line has one, so the digits are read in
  // their places, all tested before any is looked at again.
  if (date.size() != 10 || time.size() != 8) return false;
  auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  const bool shape = (date[4] == '-') & (date[7] == '-') & (time[2] == ':') & (time[5] == ':') & digit(date[0]) &
                     digit(date[1]) & digit(date[2]) & digit(date[3]) & digit(date[5]) & digit(date[6]) &
                     digit(date[8]) & digit(date[9]) & digit(time[0]) & digit(time[1]) & digit(time[3]) &
                     digit(time[4]) & digit(time[6]) & digit(time[7]);
  if (!shape) return false;
  return WhenInRange(date.data(), time.data());
}

ChangeKind KindFromWords(const ChangeSetView& set) {
  // An undo by its words, a new year by its words and its thirteen files
  // begun afresh.
  if (set.what.starts_with("undo of change ")) return ChangeKind::kUndo;
  if (!set.books.empty() && set.fileCount > 2 && set.what.starts_with("Create Monthly Files"))
    return ChangeKind::kNewYear;
  if (set.what.starts_with("import ")) return ChangeKind::kImport;
  if (set.what.starts_with("check --repair")) return ChangeKind::kRepair;
  return ChangeKind::kScreen;
}

}  // namespace tallimon
