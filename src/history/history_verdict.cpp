// The history held against the books (VerifyHistory): each change set's
// books check formed again from its file lines, and what each file last
// held by the history against what it holds now. The state is a fixed
// array of the fourteen files' checks, so a year of changes costs no more
// memory than one.
#include <array>
#include <optional>

#include "history/change_set_scan.h"
#include "history/history_file.h"
#include "history/history_reader.h"

namespace tallimon {

namespace {

class Verdict {
 public:
  // A change set begins; book: it has book lines (a history begun anew).
  void Begin(int number, bool book) {
    number_ = number;
    book_ = book;
    // Where a history begins the books check is formed from the book lines
    // and the new files; otherwise each file's old share is taken out of
    // the one before and its new one put in.
    fresh_ = book || first_;
    if (fresh_) books_ = 0;
    first_ = false;
  }
  void Book(int index, std::uint64_t check) {
    const std::uint64_t share = BookShare(index, check);
    books_ ^= share;
    held_[static_cast<std::size_t>(index)] = check;
    heldShare_[static_cast<std::size_t>(index)] = share;
  }
  void File(int index, std::optional<std::uint64_t> before, std::uint64_t after) {
    const std::size_t i = static_cast<std::size_t>(index);
    const std::string_view name = kHistoryBookNames[i];
    // The share taken out is nearly always the one the file's last change
    // put in.
    if (before && !fresh_) books_ ^= held_[i] == before ? heldShare_[i] : BookShare(index, *before);
    const std::uint64_t share = BookShare(index, after);
    books_ ^= share;
    if (held_[i] != before && !(!held_[i] && book_))
      verdict_.notes.push_back(std::string(name) + " had been changed outside the program before change " +
                               std::to_string(number_));
    held_[i] = after;
    heldShare_[i] = share;
  }
  void End(std::uint64_t books) {
    if (books != books_) verdict_.faults.push_back("change " + std::to_string(number_) + "'s check of the books is wrong");
    verdict_.last = number_;
  }
  HistoryVerdict Finish(std::string fault, const std::array<std::optional<std::uint64_t>, 14>& onDisk) {
    if (!fault.empty()) verdict_.faults.insert(verdict_.faults.begin(), std::move(fault));
    for (std::size_t i = 0; i < held_.size(); ++i) {
      if (!held_[i] || held_[i] == onDisk[i]) continue;
      verdict_.outside.push_back(
          {std::string(kHistoryBookNames[i]), CheckHex(*held_[i]), onDisk[i] ? CheckHex(*onDisk[i]) : "-"});
    }
    return std::move(verdict_);
  }

 private:
  bool fresh_ = false;
  bool first_ = true;
  HistoryVerdict verdict_;
  std::array<std::optional<std::uint64_t>, 14> held_{};
  std::array<std::uint64_t, 14> heldShare_{};  // BookShare of each held_
  std::uint64_t books_ = 0;
  int number_ = 0;
  bool book_ = false;
};

}  // namespace

HistoryVerdict VerifyHistory(const HistorySource& source, const std::array<std::optional<std::uint64_t>, 14>& onDisk) {
  Verdict verdict;
  HistoryForward reader(source);
  ChangeSetView set;
  while (reader.Next(set)) {
    verdict.Begin(set.number, set.bookCount != 0);
    for (int i = 0; i < set.bookCount; ++i) {
      const ChangeSetView::BookCheck& book = set.bookChecks[static_cast<std::size_t>(i)];
      verdict.Book(book.file, book.check);
    }
    for (int i = 0; i < set.fileCount; ++i) {
      const ChangeSetView::FileCheck& file = set.fileChecks[static_cast<std::size_t>(i)];
      verdict.File(file.file, file.had ? std::optional(file.before) : std::nullopt, file.after);
    }
    verdict.End(set.booksValue);
  }
  return verdict.Finish(reader.Fault(), onDisk);
}

HistoryVerdict VerifyHistory(const History& history, const std::map<std::string, std::string>& bookChecks) {
  Verdict verdict;
  for (const ChangeSet& set : history.sets) {
    verdict.Begin(set.number, !set.book.empty());
    for (const auto& [name, check] : set.book) {
      std::uint64_t value = 0;
      ParseCheck(check, value);
      verdict.Book(HistoryBookIndex(name), value);
    }
    for (const ChangeSet::File& file : set.files) {
      std::uint64_t before = 0, after = 0;
      const bool had = ParseCheck(file.oldCheck, before);
      ParseCheck(file.newCheck, after);
      verdict.File(HistoryBookIndex(file.name), had ? std::optional(before) : std::nullopt, after);
    }
    std::uint64_t books = 0;
    ParseCheck(set.books, books);
    verdict.End(books);
  }
  std::array<std::optional<std::uint64_t>, 14> onDisk{};
  for (std::size_t i = 0; i < onDisk.size(); ++i) {
    const auto found = bookChecks.find(std::string(kHistoryBookNames[i]));
    std::uint64_t value = 0;
    if (found != bookChecks.end() && ParseCheck(found->second, value)) onDisk[i] = value;
  }
  return verdict.Finish(history.fault, onDisk);
}

}  // namespace tallimon
