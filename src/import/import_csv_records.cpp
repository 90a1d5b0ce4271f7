// Splitting CSV text into records.
#include <algorithm>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_text.h"

namespace tallimon {

namespace {

// The text read from front to back: the field and the record being read,
// and the records done.
class CsvSplitter {
 public:
  CsvSplitter(std::string_view text, char separator, const std::string& fileName)
      : text_(text), separator_(separator), fileName_(fileName) {}

  std::vector<CsvRecord> Split() {
    while (i_ < text_.size()) {
      if (!recordStarted_) {
        record_.line = line_;
        recordStarted_ = true;
      }
      // Blanks before an opening quote belong to no field.
      std::size_t q = i_;
      while (q < text_.size() && (text_[q] == ' ') && field_.empty()) ++q;
      if (field_.empty() && q < text_.size() && text_[q] == '"') {
        if (QuotedField(q)) break;
        continue;
      }
      const char c = text_[i_];
      if (c == separator_) {
        EndField();
        ++i_;
      } else if (AtLineEnd(i_)) {
        SkipLineEnd(i_);
        EndRecord();
      } else {
        field_ += c;
        ++i_;
      }
    }
    if (recordStarted_) EndRecord();
    return std::move(records_);
  }

 private:
  void EndField() {
    record_.fields.push_back(field_);
    field_.clear();
  }

  void EndRecord() {
    EndField();
    const bool blank = std::all_of(record_.fields.begin(), record_.fields.end(),
                                   [](const std::string& f) { return TrimBlanks(f).empty(); });
    const std::size_t width = record_.fields.size();
    if (!blank) records_.push_back(std::move(record_));
    record_ = CsvRecord();
    // Records mostly keep one width: each made as wide as the one before
    // holds just its fields, not the room a growing array leaves.
    record_.fields.reserve(width);
    recordStarted_ = false;
  }

  // A line end: CR LF, LF or a lone CR.
  bool AtLineEnd(std::size_t k) const { return text_[k] == '\n' || text_[k] == '\r'; }
  void SkipLineEnd(std::size_t& k) {
    if (text_[k] == '\r' && k + 1 < text_.size() && text_[k + 1] == '\n') ++k;
    ++k;
    ++line_;
  }

  // The field whose opening quote is at quote, up to the separator or line
  // end after its closing quote; true when the text ends with it.
  bool QuotedField(std::size_t quote) {
    const int opened = line_;
    i_ = quote + 1;
    for (;;) {
      if (i_ >= text_.size())
        throw CommandFailure(fileName_ + ", line " + std::to_string(opened) + ": a quoted field is never closed");
      if (text_[i_] == '"') {
        if (i_ + 1 < text_.size() && text_[i_ + 1] == '"') {
          field_ += '"';
          i_ += 2;
          continue;
        }
        ++i_;
        break;
      }
      if (AtLineEnd(i_)) {
        field_ += '\n';
        SkipLineEnd(i_);
        continue;
      }
      field_ += text_[i_++];
    }
    while (i_ < text_.size() && text_[i_] == ' ') ++i_;
    if (i_ < text_.size() && text_[i_] != separator_ && !AtLineEnd(i_))
      throw CommandFailure(fileName_ + ", line " + std::to_string(line_) + ": text after a closing quote");
    if (i_ >= text_.size()) return true;
    if (text_[i_] == separator_) {
      EndField();
      ++i_;
      // A separator at the very end still ends a field.
      if (i_ >= text_.size()) {
        EndRecord();
        return true;
      }
    } else {
      SkipLineEnd(i_);
      EndRecord();
    }
    return false;
  }

  std::string_view text_;
  char separator_;
  const std::string& fileName_;
  std::vector<CsvRecord> records_;
  CsvRecord record_;
  std::string field_;
  int line_ = 1;
  std::size_t i_ = 0;
  bool recordStarted_ = false;
};

}  // namespace

std::vector<CsvRecord> SplitCsv(std::string_view text, char separator, const std::string& fileName) {
  return CsvSplitter(text, separator, fileName).Split();
}

}  // namespace tallimon
