// Splitting CSV text into records.
#include <algorithm>

#include "command/books_access.h"
#include "command/command_text.h"
#include "import/import_csv.h"
#include "import/import_text.h"

namespace tallimon {

bool operator==(const CsvFields& a, const CsvFields& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k]) return false;
  return true;
}

void CsvTable::AddViewed(std::size_t at, std::size_t size) {
  cells_.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(size)});
}

void CsvTable::AddOwned(std::string_view cell) {
  cells_.push_back({static_cast<std::uint32_t>(own_.size()), static_cast<std::uint32_t>(cell.size()) | kOwned});
  own_ += cell;
}

void CsvTable::EndRecord(int line) {
  const std::uint32_t first = starts_.back();
  bool blank = true;
  for (std::uint32_t k = first; k < cells_.size() && blank; ++k) blank = TrimBlanks(Cell(k)).empty();
  if (blank) {
    // A record of blanks holds no row: its cells are taken back. None of
    // them has a text of its own, which holds a quote or a line end.
    cells_.resize(first);
    return;
  }
  starts_.push_back(static_cast<std::uint32_t>(cells_.size()));
  lines_.push_back(line);
}

namespace {

// The text read from front to back: the field and the record being read
// go into the table as views of the text, a quoted field's own copy made
// only where its text differs from the file's ("" for a quote, CR LF or a
// lone CR for a line end).
class CsvSplitter {
 public:
  CsvSplitter(std::string_view text, char separator, const std::string& fileName)
      : text_(text), separator_(separator), fileName_(fileName), table_(text) {
    // No record holds more cells than its separators and one, nor does the
    // text hold more records than line ends and one, those inside quotes
    // not counted: the table's arrays are made once at that size, not
    // copied as they grow (only a stray quote outside a quoted field can
    // make them grow).
    std::size_t separators = 0, lineEnds = 0;
    bool quoted = false;
    for (const char c : text) {
      quoted ^= c == '"';
      separators += !quoted && c == separator;
      lineEnds += !quoted && (c == '\n' || c == '\r');
    }
    table_.Reserve(separators + lineEnds + 1, lineEnds + 1);
  }

  CsvTable Split() {
    while (i_ < text_.size()) {
      if (!recordStarted_) {
        recordLine_ = line_;
        recordStarted_ = true;
        fieldStart_ = i_;
      }
      // Blanks before an opening quote belong to no field.
      const bool fieldEmpty = !quoted_ && i_ == fieldStart_;
      std::size_t q = i_;
      while (fieldEmpty && q < text_.size() && text_[q] == ' ') ++q;
      if (fieldEmpty && q < text_.size() && text_[q] == '"') {
        if (QuotedField(q)) break;
        continue;
      }
      const char c = text_[i_];
      if (c == separator_) {
        EndField();
        ++i_;
        fieldStart_ = i_;
      } else if (AtLineEnd(i_)) {
        EndField();
        SkipLineEnd(i_);
        EndRecord();
      } else {
        ++i_;
      }
    }
    if (recordStarted_) {
      EndField();
      EndRecord();
    }
    table_.ShrinkToFit();
    return std::move(table_);
  }

 private:
  // The field ends at i_: the quoted text read, else the text since its
  // start.
  void EndField() {
    if (quoted_ && owned_)
      table_.AddOwned(copy_);
    else if (quoted_)
      table_.AddViewed(quoteStart_, quoteSize_);
    else
      table_.AddViewed(fieldStart_, i_ - fieldStart_);
    quoted_ = owned_ = false;
    copy_.clear();
  }

  void EndRecord() {
    table_.EndRecord(recordLine_);
    recordStarted_ = false;
  }

  // A line end: CR LF, LF or a lone CR.
  bool AtLineEnd(std::size_t k) const { return text_[k] == '\n' || text_[k] == '\r'; }
  void SkipLineEnd(std::size_t& k) {
    if (text_[k] == '\r' && k + 1 < text_.size() && text_[k + 1] == '\n') ++k;
    ++k;
    ++line_;
  }

  // From here the quoted text is a copy: what was read of it so far.
  void Own(std::size_t upTo) {
    if (owned_) return;
    owned_ = true;
    copy_.assign(text_.substr(quoteStart_, upTo - quoteStart_));
  }

  // The field whose opening quote is at quote, up to the separator or line
  // end after its closing quote; true when the text ends with it.
  bool QuotedField(std::size_t quote) {
    const int opened = line_;
    i_ = quote + 1;
    quoted_ = true;
    owned_ = false;
    quoteStart_ = i_;
    for (;;) {
      if (i_ >= text_.size())
        throw CommandFailure(fileName_ + ", line " + std::to_string(opened) + ": a quoted field is never closed");
      if (text_[i_] == '"') {
        if (i_ + 1 < text_.size() && text_[i_ + 1] == '"') {
          Own(i_);
          copy_ += '"';
          i_ += 2;
          continue;
        }
        quoteSize_ = i_ - quoteStart_;
        ++i_;
        break;
      }
      if (AtLineEnd(i_)) {
        // A line end inside quotes is one LF, however the file ends lines.
        if (text_[i_] == '\r') Own(i_);
        if (owned_) copy_ += '\n';
        SkipLineEnd(i_);
        continue;
      }
      if (owned_) copy_ += text_[i_];
      ++i_;
    }
    while (i_ < text_.size() && text_[i_] == ' ') ++i_;
    if (i_ < text_.size() && text_[i_] != separator_ && !AtLineEnd(i_))
      throw CommandFailure(fileName_ + ", line " + std::to_string(line_) + ": text after a closing quote");
    if (i_ >= text_.size()) return true;
    if (text_[i_] == separator_) {
      EndField();
      ++i_;
      fieldStart_ = i_;
      // A separator at the very end still ends a field.
      if (i_ >= text_.size()) {
        EndField();
        EndRecord();
        return true;
      }
    } else {
      EndField();
      SkipLineEnd(i_);
      EndRecord();
    }
    return false;
  }

  std::string_view text_;
  char separator_;
  const std::string& fileName_;
  CsvTable table_;
  int line_ = 1;
  int recordLine_ = 0;
  std::size_t i_ = 0;
  std::size_t fieldStart_ = 0;
  bool recordStarted_ = false;
  // The field being read is quoted: its text at quoteStart_ (quoteSize_
  // bytes), or copy_ once owned_.
  bool quoted_ = false;
  bool owned_ = false;
  std::size_t quoteStart_ = 0;
  std::size_t quoteSize_ = 0;
  std::string copy_;
};

}  // namespace

CsvTable SplitCsv(std::string_view text, char separator, const std::string& fileName) {
  return CsvSplitter(text, separator, fileName).Split();
}

}  // namespace tallimon
