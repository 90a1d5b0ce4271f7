// CSV records: the fields of a statement's text, each record with the line
// it starts on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace tallimon {

class CsvTable;

// An input iterator over what a holder gives by index (its At(k)): the
// cells of a record, some records of a table.
template <class Holder, class Value>
class IndexIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = Value;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = Value;
  IndexIterator() = default;
  IndexIterator(const Holder* holder, std::size_t k) : holder_(holder), k_(k) {}
  Value operator*() const { return holder_->At(k_); }
  IndexIterator& operator++() {
    ++k_;
    return *this;
  }
  IndexIterator operator++(int) {
    IndexIterator before = *this;
    ++k_;
    return before;
  }
  bool operator==(const IndexIterator& other) const { return k_ == other.k_; }

 private:
  const Holder* holder_ = nullptr;
  std::size_t k_ = 0;
};

// A record's fields: views into its table's text, valid while the table
// is.
class CsvFields {
 public:
  // The table's cells by their index: an iterator stays valid as long as
  // the table, whatever became of the fields it was taken from.
  using Iterator = IndexIterator<CsvTable, std::string_view>;

  CsvFields() = default;
  CsvFields(const CsvTable* table, std::uint32_t first, std::uint32_t count)
      : table_(table), first_(first), count_(count) {}
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](std::size_t k) const;
  Iterator begin() const { return Iterator(table_, first_); }
  Iterator end() const { return Iterator(table_, first_ + count_); }
  friend bool operator==(const CsvFields& a, const CsvFields& b);

 private:
  const CsvTable* table_ = nullptr;
  std::uint32_t first_ = 0;
  std::uint32_t count_ = 0;
};

// One CSV record: its fields and the line it starts on. A view of a
// record of its table, made when asked for.
struct CsvRecord {
  int line = 0;
  CsvFields fields;
};

// The records of a text, held flat: each cell where it stands in the text
// (the text is not copied), or, for a quoted cell whose text is not the
// file's as it stands ("" for a quote, a line end inside), in the table's
// own texts. A statement of many short rows is held in a few bytes a cell.
class CsvTable {
 public:
  CsvTable() = default;
  explicit CsvTable(std::string_view text) : text_(text) {}
  CsvTable(const CsvTable&) = delete;
  CsvTable& operator=(const CsvTable&) = delete;
  CsvTable(CsvTable&&) = default;
  CsvTable& operator=(CsvTable&&) = default;

  std::size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  CsvRecord operator[](std::size_t r) const {
    return {lines_[r], CsvFields(this, starts_[r], starts_[r + 1] - starts_[r])};
  }
  std::string_view At(std::size_t k) const { return Cell(static_cast<std::uint32_t>(k)); }
  std::string_view Cell(std::uint32_t k) const {
    const Ref ref = cells_[k];
    return (ref.size & kOwned) != 0 ? std::string_view(own_).substr(ref.at, ref.size & ~kOwned)
                                    : text_.substr(ref.at, ref.size);
  }

  // Building: cells of the record being read, then the record's end.
  void AddViewed(std::size_t at, std::size_t size);
  void AddOwned(std::string_view cell);
  // Ends the record of the cells added since the last; a record whose
  // every cell is blank is dropped.
  void EndRecord(int line);
  void ShiftLines(int by) {
    for (int& line : lines_) line += by;
  }
  void Reserve(std::size_t cells, std::size_t records) {
    cells_.reserve(cells);
    starts_.reserve(records + 1);
    lines_.reserve(records);
  }
  // Gives back the room reserved and not used, where it is much: a text
  // of quoted separators, or of many blank lines.
  void ShrinkToFit() {
    if (cells_.capacity() > cells_.size() + cells_.size() / 4 + 1024) cells_.shrink_to_fit();
    if (lines_.capacity() > lines_.size() + lines_.size() / 4 + 1024) {
      starts_.shrink_to_fit();
      lines_.shrink_to_fit();
    }
    own_.shrink_to_fit();
  }

 private:
  // A statement is far below 2 GB (kLargestStatement): the top bit of a
  // cell's size tells a cell of own_ from one of the text.
  static constexpr std::uint32_t kOwned = std::uint32_t{1} << 31;
  struct Ref {
    std::uint32_t at = 0;    // where in the text, or in own_
    std::uint32_t size = 0;  // with kOwned for a cell of own_
  };
  std::string_view text_;
  std::string own_;
  std::vector<Ref> cells_;
  std::vector<std::uint32_t> starts_{0};  // each record's first cell, and one past the last
  std::vector<int> lines_;
};

inline std::string_view CsvFields::operator[](std::size_t k) const {
  return table_->Cell(first_ + static_cast<std::uint32_t>(k));
}

// Some records of a table, by their index: the rows taken, or those
// around them.
class CsvRows {
 public:
  using Iterator = IndexIterator<CsvRows, CsvRecord>;

  explicit CsvRows(const CsvTable* table = nullptr) : table_(table) {}
  void push_back(std::size_t record) { index_.push_back(static_cast<std::uint32_t>(record)); }
  void reserve(std::size_t n) { index_.reserve(n); }
  std::size_t size() const { return index_.size(); }
  bool empty() const { return index_.empty(); }
  CsvRecord operator[](std::size_t k) const { return (*table_)[index_[k]]; }
  CsvRecord At(std::size_t k) const { return (*this)[k]; }
  // The record's index in its table.
  std::size_t Index(std::size_t k) const { return index_[k]; }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, index_.size()); }

 private:
  const CsvTable* table_;
  std::vector<std::uint32_t> index_;
};

// Splits UTF-8 text into records: fields between separators, a field in
// double quotes may hold separators, line ends and "" for a quote. Throws
// CommandFailure "FILE, line N: ..." for a quote that is never closed or
// text after a closing quote. The table views text, which must outlive it.
CsvTable SplitCsv(std::string_view text, char separator, const std::string& fileName);

// A header cell (or a direction word) as the word lists hold it: ASCII,
// lower case, a bracketed part ("Amount (EUR)") and a trailing currency
// ("Débit euros") left out, every run of other signs one blank.
std::string HeaderWords(std::string_view cell);

}  // namespace tallimon
