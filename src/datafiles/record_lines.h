// The record line syntax shared by every data file: lines of comma-separated
// fields ended by CR LF, texts in double quotes (nothing escaped), numbers
// written without blanks in the shortest form the value's precision allows.
//
// The reader treats the whole file as one stream of fields, so it does not
// care where the lines break, and a blank line holds no field; anything it
// cannot take as the field asked for (the end of the file, a text that
// lost one of its quotes, a NUL byte, a field too long, a number out of
// range or an amount too large for any books) throws DamagedFile naming
// the file and the line.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tallimon {

// Longest field the reader takes; no writer of ours comes near it.
inline constexpr std::size_t kMaxFieldLength = 255;

// Every double of the books is an amount of money: an entry, a quick
// amount, a month's total of one account. The forms take amounts below a
// million, so the largest total real books can hold is a month of 200
// entries plus 31 quick amounts in one account, under 2.5e8. An amount in
// a file must stay below 1e10 (ten thousand million, forty times that):
// then even the largest figure derived from such amounts, a year of 60
// accounts (7.2e12) or the profit/loss of 63 of them (7.6e12), is finite,
// is still held to a thousandth (doubles hold cents exactly up to about
// 3.5e13) and prints as one figure of at most 22 characters. A larger
// number, such as 1.7D+308, makes totals overflow to infinity or print
// hundreds of digits: it is refused as damage.
inline constexpr double kAmountBound = 1e10;

// The scanning the reader's plain lane shares with its general one, here
// so that the lane is compiled into the loops of the files' readers.
namespace record_detail {

// The first byte from `from` up to `limit` that ends a text (its closer, a
// CR or an LF) or may not stand in one (NUL); limit when there is none.
// Sixteen bytes at a time where the processor has SSE2.
inline std::size_t FindTextStop(const char* data, std::size_t from, std::size_t limit, char closer) {
#if defined(__SSE2__)
  const __m128i close = _mm_set1_epi8(closer);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  while (from + 16 <= limit) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, close), _mm_cmpeq_epi8(bytes, cr)),
                                     _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, nul)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    from += 16;
  }
#endif
  for (; from < limit; ++from) {
    const char c = data[from];
    if (c == closer || c == '\r' || c == '\n' || c == '\0') return from;
  }
  return limit;
}

// Whether any of the n bytes at p (0 < n <= 32) ends a text or may not
// stand in one, as FindTextStop tells them. At least 16 bytes must be
// readable from p, and n of them are looked at.
inline bool HasTextStop(const char* p, std::size_t n, char closer) {
#if defined(__SSE2__)
  const __m128i close = _mm_set1_epi8(closer);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const auto stops = [&](const char* from) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, close), _mm_cmpeq_epi8(bytes, cr)),
                                     _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, nul)));
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  if (n < 16) return (stops(p) & ((1u << n) - 1)) != 0;
  // Two loads that overlap cover 16 to 32 bytes.
  return (stops(p) | stops(p + n - 16)) != 0;
#else
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == closer || p[i] == '\r' || p[i] == '\n' || p[i] == '\0') return true;
  return false;
#endif
}

// The common number of every file is a plain decimal such as 1713.05, -8
// or .5 with at most 15 digits, read in one pass: its digits as a whole
// number are below 2^53 and the power of ten is exact, so one division is
// correctly rounded and gives the very double from_chars does. The scan
// relies on the NUL after the file's last byte to stop.
struct PlainNumber {
  std::size_t end = 0;  // the first byte after the digits
  std::uint64_t digits = 0;
  std::size_t count = 0;  // digits, before and after the point
  std::size_t decimals = 0;
  bool negative = false;
  bool IsPlain() const { return count > 0 && count <= 15; }
  double Value() const {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (digits == 0) return 0;
    // Below 10^15, so the signed conversion (one instruction) is exact.
    const double value = static_cast<double>(static_cast<std::int64_t>(digits)) / kPowers[decimals];
    return negative ? -value : value;
  }
};

inline PlainNumber ScanPlainNumber(const char* data, std::size_t at) {
  PlainNumber n;
  n.negative = data[at] == '-';
  if (n.negative) ++at;
  const std::size_t first = at;
  // Past 19 digits the whole number would wrap; such a number is no plain
  // one anyway (count > 15), but its digits are still counted.
  while (static_cast<unsigned char>(data[at] - '0') < 10) {
    n.digits = n.digits * 10 + static_cast<std::uint64_t>(data[at] - '0');
    ++at;
  }
  n.count = at - first;
  if (data[at] == '.') {
    const std::size_t fraction = ++at;
    while (static_cast<unsigned char>(data[at] - '0') < 10) {
      n.digits = n.digits * 10 + static_cast<std::uint64_t>(data[at] - '0');
      ++at;
    }
    n.decimals = at - fraction;
    n.count += n.decimals;
  }
  n.end = at;
  return n;
}

// The same scan eight bytes at a time, for a number whose whole part and
// fraction have fewer than eight digits each, as nearly every amount has:
// the very result ScanPlainNumber gives. size: the bytes before the NUL;
// no byte past it is read.
namespace swar {
inline std::uint64_t Load8(const char* p) {
  std::uint64_t x;
  std::memcpy(&x, p, 8);
  if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
  return x;
}
// How many of the eight bytes (in memory order) are digits before the
// first that is not: 0..8.
inline unsigned DigitRun(std::uint64_t x) {
  // A byte is a digit when its high half is 3 and its low half plus 6
  // stays below 16; neither sum carries out of its byte.
  const std::uint64_t high = (x & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull;
  const std::uint64_t low = ((x & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull;
  const std::uint64_t other = high | low;
  return other == 0 ? 8 : static_cast<unsigned>(__builtin_ctzll(other)) / 8;
}
// The first run (1..7) digits of x as a whole number.
inline std::uint64_t DigitsValue(std::uint64_t x, unsigned run) {
  // The digits moved to the end, zeros before them; then pairs, fours and
  // the eight are joined by multiplying.
  std::uint64_t v = (x << (8 * (8 - run))) & 0x0F0F0F0F0F0F0F0Full;
  v = (v * 2561) >> 8;
  v = ((v & 0x00FF00FF00FF00FFull) * 6553601) >> 16;
  return ((v & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32;
}
}  // namespace swar

inline PlainNumber ScanPlainNumber(const char* data, std::size_t at, std::size_t size) {
  static constexpr std::uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
  const std::size_t first = at + (data[at] == '-' ? 1 : 0);
  if (first + 8 > size + 1) return ScanPlainNumber(data, at);
  const std::uint64_t whole = swar::Load8(data + first);
  const unsigned wholeRun = swar::DigitRun(whole);
  if (wholeRun == 8) return ScanPlainNumber(data, at);
  PlainNumber n;
  n.negative = first != at;
  n.digits = wholeRun == 0 ? 0 : swar::DigitsValue(whole, wholeRun);
  n.count = wholeRun;
  std::size_t end = first + wholeRun;
  if (data[end] == '.') {
    const std::size_t fraction = end + 1;
    // Cents, as nearly every fraction is: two digits and no third (each
    // byte looked at follows a digit or the point, so it is at most the
    // NUL after the bytes).
    const unsigned tens = static_cast<unsigned char>(data[fraction] - '0');
    if (tens < 10) {
      const unsigned ones = static_cast<unsigned char>(data[fraction + 1] - '0');
      if (ones < 10 && static_cast<unsigned char>(data[fraction + 2] - '0') >= 10) {
        n.digits = n.digits * 100 + tens * 10 + ones;
        n.decimals = 2;
        n.count += 2;
        n.end = fraction + 2;
        return n;
      }
    }
    if (fraction + 8 > size + 1) return ScanPlainNumber(data, at);
    const std::uint64_t part = swar::Load8(data + fraction);
    const unsigned run = swar::DigitRun(part);
    if (run == 8) return ScanPlainNumber(data, at);
    if (run > 0) n.digits = n.digits * kPowers[run] + swar::DigitsValue(part, run);
    n.decimals = run;
    n.count += run;
    end = fraction + run;
  }
  n.end = end;
  return n;
}

// The terminator at data[at] as the plain lane asks for it: a comma, or
// the writer's CR LF for '\n'. Gives the position after it, or 0.
inline std::size_t PastTerminator(const char* data, std::size_t at, char terminator) {
  if (terminator == ',') return data[at] == ',' ? at + 1 : 0;
  return data[at] == '\r' && data[at + 1] == '\n' ? at + 2 : 0;
}

}  // namespace record_detail

class RecordReader {
 public:
  // bytes: the whole file; fileName: how error messages name it.
  RecordReader(std::string bytes, std::string fileName);

  // A quoted text as it stands, or an unquoted one with trailing blanks
  // removed.
  std::string ReadText();
  // The same into text, whose room is used again.
  void ReadText(std::string& text);
  // The same as a view into the file's bytes, valid while the reader is.
  std::string_view ReadTextView();
  // Numbers: plain or exponent form (E or D); an empty field reads 0.
  // A double is an amount: its magnitude must be below kAmountBound.
  double ReadDouble();
  float ReadSingle();
  std::int16_t ReadInteger();
  // A whole number stored as a single (a count, the starting month).
  int ReadWholeSingle();

  // Ends a record. The fields of a record may stand on one line, as the
  // writer puts them, or be spread over several, or share a line with the
  // next record's (a file from another tool or a hand edit): a comma and
  // a line end both end a field. Only the plain lane needs to know where a
  // record starts.
  void EndRecord() { recordOpen_ = false; }
  // After the last record: the file must end there, with the line end the
  // writer puts after every line. Anything more (a field more than the
  // counts call for, even a blank line, or a second copy of the file
  // appended) is damage, named by the line it starts on.
  void ExpectEnd();

  // The plain lane: a line exactly as the writer puts it (no blanks, texts
  // quoted, numbers plain decimals of up to 15 digits, CR LF at its end) is
  // read here in one pass. PlainLineStart gives the cursor for the record
  // that starts at the reader's position, or kNoPlainLine; each Plain*
  // reads one field at the cursor and the terminator asked for (',' or
  // '\n' for CR LF) and moves the cursor past it. Each succeeds only where
  // the general reader would read the very same value without complaint;
  // where one fails, the line is read the general way, which tells any
  // damage. EndPlainLine takes the whole line as one record read.
  static constexpr std::size_t kNoPlainLine = static_cast<std::size_t>(-1);
  std::size_t PlainLineStart() const;
  bool PlainInteger(std::size_t& at, int lowest, int highest, char terminator, int& value) const;
  bool PlainAmount(std::size_t& at, char terminator, double& value) const;
  // width: the width the writer gives the text, if it has one (else 0);
  // texts of any length up to the longest field are read either way.
  bool PlainQuotedText(std::size_t& at, char terminator, std::string_view& text, std::size_t width = 0) const;
  // Three quoted texts in a row, each followed by a comma, every one at
  // the width the writer gives it: what PlainQuotedText reads of each at
  // those widths, told by one look at all their bytes together.
  template <std::size_t W1, std::size_t W2, std::size_t W3>
  bool PlainWrittenTexts(std::size_t& at, std::string_view& t1, std::string_view& t2, std::string_view& t3) const;
  void EndPlainLine(std::size_t at);

  // The line (1-based) the next field starts on.
  int Line() const { return line_; }
  const std::string& FileName() const { return fileName_; }
  // Throws DamagedFile for the line the last field started on.
  [[noreturn]] void Damaged(const std::string& what) const;
  // The same for a fixed text, so that the reader's inner functions build
  // no message until one is thrown.
  [[noreturn]] void Damaged(const char* what) const;
  // The file's bytes, given back once nothing more is read (a caller that
  // also checks them need not read the file again).
  std::string TakeBytes() { return std::move(bytes_); }

 private:
  // Skips blanks and stops at the start of the next field; throws at the
  // end of the file.
  void StartField();
  // Consumes one field terminator (comma or line end) if one is next.
  void EndField();
  bool AtLineEnd() const;
  void SkipLineEnd();
  char Peek() const { return bytes_[pos_]; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  // Takes a text field's bytes from pos_ up to its closing quote (quoted)
  // or its comma, or up to the line end.
  std::string_view TakeTextBytes(bool quoted);
  // Any finite number; the kinds' readers check their own ranges. token:
  // the field as the file holds it.
  double ReadNumber(std::string_view& token);
  // A number in a form other than a plain decimal of up to 15 digits.
  double ReadOtherNumber(std::string_view token) const;

  std::string bytes_;
  std::string fileName_;
  std::size_t pos_ = 0;
  int line_ = 1;
  int fieldLine_ = 1;
  // No field of the current line has been read yet.
  bool atLineStart_ = true;
  // A field of the current record has been read.
  bool recordOpen_ = false;
};

inline std::size_t RecordReader::PlainLineStart() const {
  return atLineStart_ && !recordOpen_ && !AtEnd() ? pos_ : kNoPlainLine;
}

// Each of these reads what the general reader would: the same scan, the
// same stops, the same range; anything else (a blank, a sign, an exponent,
// a CR CR LF, a text that needs the general checks) is left to it.
inline bool RecordReader::PlainInteger(std::size_t& at, int lowest, int highest, char terminator, int& value) const {
  const char* const data = bytes_.data();
  std::size_t i = at;
  int n = 0;
  // Days and accounts have one digit or two, as often one as the other:
  // those are taken without a branch on which (a byte after a digit is at
  // most the NUL after the bytes, so each look stays inside them).
  const auto digit = [](char c) { return static_cast<unsigned>(static_cast<unsigned char>(c - '0')); };
  const unsigned first = digit(data[i]);
  if (first >= 10) return false;
  const unsigned second = digit(data[i + 1]);
  const bool two = second < 10;
  const std::size_t length = two ? 2 : 1;
  if (digit(data[i + length]) >= 10) {
    n = static_cast<int>(two ? first * 10 + second : first);
    i += length;
  } else {
    while (static_cast<unsigned char>(data[i] - '0') < 10 && i - at < 5) n = n * 10 + (data[i++] - '0');
  }
  if (i == at || n < lowest || n > highest) return false;
  const std::size_t next = record_detail::PastTerminator(data, i, terminator);
  if (next == 0) return false;
  value = n;
  at = next;
  return true;
}

inline bool RecordReader::PlainAmount(std::size_t& at, char terminator, double& value) const {
  const char* const data = bytes_.data();
  // Most quick amounts of a month are a bare 0.
  if (data[at] == '0') {
    const std::size_t next = record_detail::PastTerminator(data, at + 1, terminator);
    if (next != 0) {
      value = 0;
      at = next;
      return true;
    }
  }
  const record_detail::PlainNumber plain = record_detail::ScanPlainNumber(data, at, bytes_.size());
  if (!plain.IsPlain()) return false;
  const std::size_t next = record_detail::PastTerminator(data, plain.end, terminator);
  if (next == 0) return false;
  const double v = plain.Value();
  if (!(std::fabs(v) < kAmountBound)) return false;
  value = v;
  at = next;
  return true;
}

inline bool RecordReader::PlainQuotedText(std::size_t& at, char terminator, std::string_view& text,
                                          std::size_t width) const {
  const char* const data = bytes_.data();
  if (data[at] != '"') return false;
  const std::size_t start = at + 1;
  std::size_t end = start + width;
  // The width the writer gives the field is tried first: its closing quote
  // where it should be and no stop before it is the stop FindTextStop
  // would find.
  if (width == 0 || width > 32 || end + 1 > bytes_.size() || (width < 16 && start + 16 > bytes_.size()) ||
      data[end] != '"' || record_detail::HasTextStop(data + start, width, '"')) {
    const std::size_t limit = std::min(bytes_.size(), start + kMaxFieldLength + 1);
    end = record_detail::FindTextStop(data, start, limit, '"');
    // At the end of the file data[end] is the NUL, no quote.
    if (end - start > kMaxFieldLength || data[end] != '"') return false;
  }
  const std::size_t next = record_detail::PastTerminator(data, end + 1, terminator);
  if (next == 0) return false;
  text = std::string_view(data + start, end - start);
  at = next;
  return true;
}

template <std::size_t W1, std::size_t W2, std::size_t W3>
[[gnu::always_inline]] inline bool RecordReader::PlainWrittenTexts(std::size_t& at, std::string_view& t1, std::string_view& t2,
                                     std::string_view& t3) const {
#if defined(__SSE2__)
  // "W1","W2","W3", : the quotes and commas at fixed places. Five loads of
  // sixteen bytes cover them.
  constexpr std::size_t kClose1 = 1 + W1, kOpen2 = kClose1 + 2, kClose2 = kOpen2 + 1 + W2, kOpen3 = kClose2 + 2,
                        kClose3 = kOpen3 + 1 + W3, kLength = kClose3 + 2;
  static_assert(kLength > 64 && kLength <= 80);
  // The bytes' marks as bit i for byte i: the first 64 in low, the rest
  // in high.
  constexpr auto bit = [](std::size_t i) -> std::uint64_t { return std::uint64_t{1} << (i % 64); };
  constexpr auto low = [bit](std::size_t i) { return i < 64 ? bit(i) : 0; };
  constexpr auto high = [bit](std::size_t i) { return i >= 64 ? bit(i) : 0; };
  constexpr std::uint64_t kQuotesLow =
      low(0) | low(kClose1) | low(kOpen2) | low(kClose2) | low(kOpen3) | low(kClose3);
  constexpr std::uint64_t kQuotesHigh =
      high(0) | high(kClose1) | high(kOpen2) | high(kClose2) | high(kOpen3) | high(kClose3);
  constexpr std::uint64_t kSpanHigh = bit(kLength) - 1;
  const char* const data = bytes_.data();
  if (at + 80 > bytes_.size()) return false;
  const char* const p = data + at;
  if (p[0] != '"' || p[kClose1] != '"' || p[kOpen2] != '"' || p[kClose2] != '"' || p[kOpen3] != '"' ||
      p[kClose3] != '"' || p[kClose1 + 1] != ',' || p[kClose2 + 1] != ',' || p[kClose3 + 1] != ',')
    return false;
  // Each byte marked that is a quote, or any byte up to CR (NUL, LF and
  // CR among them): in the texts of the writer's form only the six quotes
  // are, and a text with any other (a tab) is left to PlainQuotedText.
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i cr = _mm_set1_epi8('\r');
  const auto marks = [&](int block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * block));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(bytes, cr), bytes);
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(bytes, quote)))));
  };
  const std::uint64_t marksLow = marks(0) | marks(1) << 16 | marks(2) << 32 | marks(3) << 48;
  const std::uint64_t marksHigh = marks(4);
  // The six quotes marked and nothing else, so no other quote, line end
  // or NUL: each text ends where its width does, as PlainQuotedText's
  // first try finds.
  if (marksLow != kQuotesLow || (marksHigh & kSpanHigh) != kQuotesHigh) return false;
  t1 = std::string_view(p + 1, W1);
  t2 = std::string_view(p + kOpen2 + 1, W2);
  t3 = std::string_view(p + kOpen3 + 1, W3);
  at += kLength;
  return true;
#else
  (void)at, (void)t1, (void)t2, (void)t3;
  return false;
#endif
}

inline void RecordReader::EndPlainLine(std::size_t at) {
  // As the general reader leaves a record of one line that EndRecord took.
  fieldLine_ = line_;
  ++line_;
  pos_ = at;
  atLineStart_ = true;
  recordOpen_ = false;
}

// Field forms, exactly as the files hold them.
std::string QuotedText(std::string_view text);
std::string SingleText(float value);
std::string DoubleText(double value);
std::string IntegerText(int value);

// Builds a file's bytes line by line: fields of one line are joined by a
// comma, and EndLine adds CR LF.
class RecordWriter {
 public:
  RecordWriter& Text(std::string_view text);
  // The text cut or padded with blanks to width, as PadTo gives it.
  RecordWriter& PaddedText(std::string_view text, std::size_t width);
  RecordWriter& Single(float value);
  RecordWriter& Double(double value);
  RecordWriter& Integer(int value);
  RecordWriter& EndLine();
  const std::string& Bytes() const { return bytes_; }
  // The bytes, taken when the writing is done.
  std::string TakeBytes() { return std::move(bytes_); }

 private:
  std::string bytes_;
  bool lineOpen_ = false;
};

}  // namespace tallimon
