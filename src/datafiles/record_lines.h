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

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

class RecordReader {
 public:
  // bytes: the whole file; fileName: how error messages name it.
  RecordReader(std::string bytes, std::string fileName);

  // A quoted text as it stands, or an unquoted one with trailing blanks
  // removed.
  std::string ReadText();
  // The same into text, whose room is used again.
  void ReadText(std::string& text);
  // Numbers: plain or exponent form (E or D); an empty field reads 0.
  // A double is an amount: its magnitude must be below kAmountBound.
  double ReadDouble();
  float ReadSingle();
  std::int16_t ReadInteger();
  // A whole number stored as a single (a count, the starting month).
  int ReadWholeSingle();

  // Ends a record: the writer puts each record on a line of its own, so the
  // fields read since the last EndRecord must all stand on one line and
  // that line must hold no more. A field lost or added (80,14 for 80.14)
  // is told on the line that holds it, not on some later line where the
  // fields first fail to read in step.
  void EndRecord();
  // After the last record: the file must end there, with the line end the
  // writer puts after every line. More lines (even a blank one, or a second
  // copy of the file appended) are damage, named by the line they start on.
  void ExpectEnd();

  // The line (1-based) the next field starts on.
  int Line() const { return line_; }
  const std::string& FileName() const { return fileName_; }
  // Throws DamagedFile for the line the last field started on.
  [[noreturn]] void Damaged(const std::string& what) const;
  // The same for a fixed text, so that the reader's inner functions build
  // no message until one is thrown.
  [[noreturn]] void Damaged(const char* what) const;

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
  void TakeTextBytes(std::string& text, bool quoted);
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
  // A field of the current record has been read; recordLine_ is the line
  // of its first field.
  bool recordOpen_ = false;
  int recordLine_ = 1;
};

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
  RecordWriter& Single(float value);
  RecordWriter& Double(double value);
  RecordWriter& Integer(int value);
  RecordWriter& EndLine();
  const std::string& Bytes() const { return bytes_; }

 private:
  void Field(const std::string& text);
  std::string bytes_;
  bool lineOpen_ = false;
};

}  // namespace tallimon
