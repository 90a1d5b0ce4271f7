// Reading record lines: the field stream, texts and the number forms the
// files hold (see record_lines.h).
#include "datafiles/record_lines.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "books/errors.h"

namespace tallimon {

namespace {

// A number longer than this is no number any writer produced.
constexpr std::size_t kMaxNumberLength = 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks a number token: optional sign, digits with an optional point (at
// least one digit), optional exponent E or D with optional sign and digits.
// Gives the token rewritten for from_chars ('e', no leading '+'), the
// decimal exponent of its leading digit (which tells an overflow from an
// underflow) and whether every digit is zero.
bool NormaliseNumber(std::string_view token, std::string& out, long& magnitude, bool& allZero) {
  std::size_t i = 0;
  out.clear();
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    if (token[i] == '-') out += '-';
    ++i;
  }
  long intDigits = 0;
  long leadingFractionZeros = 0;
  bool seenNonZero = false;
  int digits = 0;
  while (i < token.size() && IsDigit(token[i])) {
    if (token[i] != '0') seenNonZero = true;
    if (seenNonZero) ++intDigits;
    out += token[i++];
    ++digits;
  }
  if (i < token.size() && token[i] == '.') {
    out += token[i++];
    while (i < token.size() && IsDigit(token[i])) {
      if (!seenNonZero) {
        if (token[i] == '0')
          ++leadingFractionZeros;
        else
          seenNonZero = true;
      }
      out += token[i++];
      ++digits;
    }
  }
  if (digits == 0) return false;
  long exponent = 0;
  if (i < token.size()) {
    const char letter = token[i];
    if (letter != 'E' && letter != 'e' && letter != 'D' && letter != 'd') return false;
    out += 'e';
    ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
      negative = token[i] == '-';
      out += token[i++];
    }
    if (i >= token.size()) return false;
    while (i < token.size()) {
      if (!IsDigit(token[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (token[i] - '0');
      out += token[i++];
    }
    if (negative) exponent = -exponent;
  }
  allZero = !seenNonZero;
  magnitude = (intDigits > 0 ? intDigits - 1 : -leadingFractionZeros - 1) + exponent;
  return true;
}

}  // namespace

RecordReader::RecordReader(std::string bytes, std::string fileName)
    : bytes_(std::move(bytes)), fileName_(std::move(fileName)) {
  // An editor that saved the file as UTF-8 may have put a byte-order mark
  // before the first field; it is no part of the first text.
  if (bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

void RecordReader::Damaged(const std::string& what) const { throw DamagedFile(fileName_, fieldLine_, what); }

void RecordReader::Damaged(const char* what) const { Damaged(std::string(what)); }

// The scanning below leans on the NUL a std::string always holds after its
// last byte: at the end of the file Peek() gives '\0', which is no blank,
// comma, line end, quote, sign or digit, so the inner loops need no test
// for the end of their own. A NUL inside the file stays damage: where one
// could pass for that end, the position is compared with the size.
bool RecordReader::AtLineEnd() const {
  const char c = Peek();
  return c == '\r' || c == '\n';
}

// CR LF is the line end; a lone CR or LF is taken as one too, and so is a
// run of CRs before an LF (CR CR LF, from a file whose line ends were
// converted twice), so a file edited elsewhere still reads in step.
void RecordReader::SkipLineEnd() {
  if (Peek() == '\r') {
    while (Peek() == '\r') ++pos_;
    if (Peek() == '\n') ++pos_;
  } else {
    ++pos_;
  }
  ++line_;
  atLineStart_ = true;
}

// A line holding nothing but blanks has no field on it: it is passed over,
// so a blank line left by hand does not shift every field after it. An
// empty field after a comma still reads as empty.
void RecordReader::StartField() {
  for (;;) {
    while (Peek() == ' ') ++pos_;
    if (!atLineStart_ || !AtLineEnd()) break;
    SkipLineEnd();
  }
  fieldLine_ = line_;
  // Until its line end is passed, the line has a field: ExpectEnd tells
  // by this whether the last field ended its line.
  atLineStart_ = false;
  recordOpen_ = true;
  if (AtEnd()) Damaged("the file ends early");
}

void RecordReader::ExpectEnd() {
  if (!AtEnd()) {
    // The last field the counts call for ended at a comma: more fields
    // follow on its line.
    if (!atLineStart_) throw DamagedFile(fileName_, line_, "more fields after the last one the file should hold");
    throw DamagedFile(fileName_, line_, "more lines after the last record of the file");
  }
  if (!atLineStart_) throw DamagedFile(fileName_, line_, "the last line has no line end");
}

void RecordReader::EndField() {
  const char c = Peek();
  if (c == ',') {
    ++pos_;
    atLineStart_ = false;
  } else if (c == '\r' || c == '\n') {
    SkipLineEnd();
  }
}

std::string_view RecordReader::TakeTextBytes(bool quoted) {
  // Found in one pass and taken in one piece: the reader's inner loop. At
  // most one byte past the longest field is looked at.
  const char* const data = bytes_.data();
  const std::size_t start = pos_;
  const std::size_t limit = std::min(bytes_.size(), start + kMaxFieldLength + 1);
  const std::size_t end = record_detail::FindTextStop(data, start, limit, quoted ? '"' : ',');
  if (end < limit && data[end] == '\0') Damaged("a NUL byte");
  if (end - start > kMaxFieldLength) Damaged("a text too long");
  pos_ = end;
  return std::string_view(data + start, end - start);
}

// A text that lost one of its quotes is told as such: otherwise the fields
// after it are read out of step, and the file is reported for some
// impossible entry further on, or not at all.
std::string RecordReader::ReadText() { return std::string(ReadTextView()); }

void RecordReader::ReadText(std::string& text) {
  // clear and append rather than assign: the bytes never overlap the text,
  // and append skips assign's overlap checks; the room is kept either way.
  const std::string_view bytes = ReadTextView();
  text.clear();
  text.append(bytes.data(), bytes.size());
}

std::string_view RecordReader::ReadTextView() {
  StartField();
  if (Peek() == '"') {
    ++pos_;
    const std::string_view text = TakeTextBytes(true);
    if (AtEnd() || Peek() != '"') Damaged("a text with no closing quote");
    ++pos_;
    // Whatever follows the closing quote up to the field's end is not text.
    // But when the text ends in a comma and something follows, the quote
    // taken as closing was the opening quote of the next field
    // ("Shop rent ,"1041  ",27,...): this text's own closing quote is lost.
    bool junk = false;
    while (!AtEnd() && Peek() != ',' && !AtLineEnd()) {
      if (Peek() != ' ') junk = true;
      ++pos_;
    }
    if (junk) {
      const std::size_t last = text.find_last_not_of(' ');
      if (last != std::string_view::npos && text[last] == ',') Damaged("a text with no closing quote");
    }
    EndField();
    return text;
  }
  std::string_view text = TakeTextBytes(false);
  EndField();
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // An unquoted text ending in a quote is a quoted one that lost its
  // opening quote.
  if (text.ends_with('"')) Damaged("a text with no opening quote");
  return text;
}

double RecordReader::ReadNumber(std::string_view& tokenText) {
  StartField();
  const char* const data = bytes_.data();
  const std::size_t size = bytes_.size();
  const std::size_t start = pos_;
  // Any other field (an exponent, more digits, a fault) than the plain
  // decimal ScanPlainNumber reads is scanned again below and read or
  // refused the general way.
  const record_detail::PlainNumber plain = record_detail::ScanPlainNumber(data, start);
  std::size_t at = plain.end;
  const char stop = data[at];
  if (plain.IsPlain() && (stop == ',' || stop == '\r' || stop == ' ' || stop == '\n' || (stop == '\0' && at == size))) {
    tokenText = std::string_view(data + start, at - start);
    // Blanks after a number belong to no field.
    while (data[at] == ' ') ++at;
    pos_ = at;
    EndField();
    return plain.Value();
  }
  at = start;
  while (at < size) {
    const char c = data[at];
    if (c == ' ' || c == ',' || c == '\r' || c == '\n') break;
    if (c == '\0') Damaged("a NUL byte");
    if (++at - start > kMaxNumberLength) Damaged("a number too long");
  }
  pos_ = at;
  const std::string_view token(data + start, at - start);
  tokenText = token;
  while (!AtEnd() && Peek() == ' ') ++pos_;
  EndField();
  if (token.empty()) return 0;
  // A plain decimal of more digits, as totals often are (-591.3400000000001):
  // the very token NormaliseNumber would give from_chars, which cannot
  // leave the range of a double within kMaxNumberLength characters.
  if (plain.end == at && plain.count > 0) {
    double value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec == std::errc() && result.ptr == token.data() + token.size() && std::isfinite(value))
      return value == 0 ? 0 : value;
  }
  return ReadOtherNumber(token);
}

double RecordReader::ReadOtherNumber(std::string_view token) const {
  std::string normal;
  long magnitude = 0;
  bool allZero = false;
  if (!NormaliseNumber(token, normal, magnitude, allZero)) Damaged("not a number");
  if (allZero) return 0;
  double value = 0;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (magnitude > 0) Damaged("a number out of range");
    return 0;
  }
  if (result.ec != std::errc() || result.ptr != normal.data() + normal.size())
    Damaged("not a number");
  if (!std::isfinite(value)) Damaged("a number out of range");
  return value;
}

double RecordReader::ReadDouble() {
  std::string_view token;
  const double value = ReadNumber(token);
  if (!(std::fabs(value) < kAmountBound)) Damaged("an amount too large for the books, " + std::string(token));
  return value;
}

float RecordReader::ReadSingle() {
  std::string_view token;
  const double value = ReadNumber(token);
  if (std::fabs(value) > std::numeric_limits<float>::max()) Damaged("a number out of range");
  return static_cast<float>(value);
}

std::int16_t RecordReader::ReadInteger() {
  std::string_view token;
  const double number = ReadNumber(token);
  // Nearly every integer field is written whole, and a whole number in
  // range needs no rounding (std::round is a call into the maths library).
  const bool whole = number >= -32768 && number <= 32767 && number == static_cast<double>(static_cast<int>(number));
  const double value = whole ? number : std::round(number);
  if (value < -32768 || value > 32767) Damaged("a number out of range");
  return static_cast<std::int16_t>(value);
}

int RecordReader::ReadWholeSingle() {
  const float value = ReadSingle();
  if (std::fabs(value) >= 1e9f) Damaged("a number out of range");
  if (value != std::trunc(value)) Damaged("not a whole number");
  return static_cast<int>(value);
}

}  // namespace tallimon
