// "tallimon history": the change sets newest first, read from the end of
// the file in blocks, each checked as it is read and told straight into
// the listing, which goes out in blocks as it is made; a damaged history
// is listed down to its damage.
#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/books_lock.h"
#include "history/history_file.h"
#include "history/history_reader.h"
#include "history_commands/committed_history.h"
#include "history_commands/history_command.h"
#include "history_commands/history_pager.h"
#include "history_commands/history_words.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

template <class Number>
void AppendNumber(std::string& text, Number number) {
  char digits[24];  // any 64-bit number
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, static_cast<std::size_t>(end - digits));
}

void AppendHeading(std::string& text, const ChangeSetView& set) {
  AppendNumber(text, set.number);
  text += "  ";
  text += set.when;
  text += "  ";
  text += set.who;
  text += "  ";
  // What a change was called may hold a statement's name as it was given;
  // one of plain characters, as nearly all are, stands as it is.
  bool plain = true;
  for (const char c : set.what) plain = plain && c >= ' ' && c < 127;
  if (plain)
    text += set.what;
  else
    text += VisibleName(set.what);
}

// The six fields of an entry form (DAY "PAID TO" "COMMENT" "CHECK"
// ACCOUNT AMOUNT); false for a raw line or any other text.
bool FormFields(std::string_view form, std::string_view (&fields)[6]) {
  std::size_t space = form.find(' ');
  if (space == 0 || space == std::string_view::npos) return false;
  fields[0] = form.substr(0, space);
  form.remove_prefix(space + 1);
  for (int f = 1; f <= 3; ++f) {
    if (form.empty() || form[0] != '"') return false;
    const std::size_t close = form.find('"', 1);
    if (close == std::string_view::npos) return false;
    fields[f] = form.substr(1, close - 1);
    form.remove_prefix(close + 1);
    if (form.empty() || form[0] != ' ') return false;
    form.remove_prefix(1);
  }
  space = form.find(' ');
  if (space == 0 || space == std::string_view::npos) return false;
  fields[4] = form.substr(0, space);
  fields[5] = form.substr(space + 1);
  return !fields[5].empty() && fields[5].find(' ') == std::string_view::npos;
}

// The told lines a change set's items are made of: an edit's pair ("...
// was: ", then "... now: " of the same entry) is one item, every other
// line one of its own. The words for them are history_words.h's; this
// only finds which lines make the items, so that a listing puts words to
// the few it shows and counts the rest.
class ToldItems {
 public:
  explicit ToldItems(std::string_view block) : block_(block) {}
  // The next item's lines appended to lines (when given); false at the end.
  bool Next(std::vector<std::string_view>* lines) {
    if (at_ >= block_.size()) return false;
    const std::string_view line = Take(at_);
    if (lines != nullptr) lines->emplace_back(line);
    // An entry line's words hold no colon before its form's.
    const std::size_t colon = line.find(':');
    std::string_view a[6], b[6];
    if (colon != std::string_view::npos && colon >= 4 && line.substr(colon - 4, 6) == " was: " &&
        at_ < block_.size() && FormFields(line.substr(colon + 2), a)) {
      const std::size_t was = colon - 4;
      std::size_t after = at_;
      const std::string_view next = Take(after);
      if (next.size() > was + 6 && next.substr(was, 6) == " now: " && next.substr(0, was) == line.substr(0, was) &&
          FormFields(next.substr(was + 6), b)) {
        at_ = after;
        if (lines != nullptr) lines->emplace_back(next);
      }
    }
    return true;
  }

 private:
  std::string_view Take(std::size_t& at) const {
    const std::size_t end = block_.find('\n', at);
    const std::string_view line = block_.substr(at + 2, end - at - 2);
    at = end + 1;
    return line;
  }

  std::string_view block_;
  std::size_t at_ = 0;
};

// The undos met so far whose change sets are still to come, as (the
// change set taken back, the undo), the largest first. The sets come
// newest first, each numbered one below the one before, so an undo is
// held only until its change set is reached: a few at a time, however
// long the history.
class TakenBack {
 public:
  // The undo that took number back, 0 for none. Called for each number
  // in turn, from the newest down.
  int By(int number) {
    int by = 0;
    while (!undos_.empty() && undos_.front().first >= number) {
      // Of two undos of one change, the older (met later) tells.
      if (undos_.front().first == number && (by == 0 || undos_.front().second < by)) by = undos_.front().second;
      std::pop_heap(undos_.begin(), undos_.end());
      undos_.pop_back();
    }
    return by;
  }
  void Add(int takenBack, int undo) {
    undos_.emplace_back(takenBack, undo);
    std::push_heap(undos_.begin(), undos_.end());
  }

 private:
  std::vector<std::pair<int, int>> undos_;
};

// What one listing shows, and the lines it tells its items in.
class Listing {
 public:
  Listing(const HistoryOptions& options, const AccountTitles& titles) : options_(options), titles_(titles) {
    if (!options.month.empty()) {
      fileLine_ = "file " + options.month + ".TMD ";
      toldMark_ = ", " + options.month + " ";
    }
  }

  bool Chooses(const ChangeSetView& set) const {
    if (options_.number != 0 && set.number != options_.number) return false;
    if (!options_.month.empty() && !TouchesMonth(set)) return false;
    return options_.since.empty() || set.when.substr(0, 10) >= options_.since;
  }

  void Append(std::string& text, const ChangeSetView& set, int takenBackBy);

 private:
  bool TouchesMonth(const ChangeSetView& set) const {
    bool touches = false;
    ForEachLine(set.files, [&](std::string_view line) { touches = touches || line.starts_with(fileLine_); });
    return touches || set.told.find(toldMark_) != std::string_view::npos;
  }

  const HistoryOptions& options_;
  const AccountTitles& titles_;
  std::string fileLine_, toldMark_;
  std::vector<std::string_view> lines_;  // the items' lines shown, of one set at a time
};

void Listing::Append(std::string& text, const ChangeSetView& set, int takenBackBy) {
  AppendHeading(text, set);
  if (takenBackBy != 0) {
    text += "  (taken back by change ";
    AppendNumber(text, takenBackBy);
    text += ')';
  }
  text += '\n';
  // Words for the items shown (all of them for one change set, else the
  // first three), a count of the others.
  const std::size_t limit = options_.number != 0 ? static_cast<std::size_t>(-1) : 3;
  lines_.clear();
  std::size_t more = 0;
  // No more lines than items to show: every one is shown, whatever items
  // they make.
  for (std::size_t at = 0; at < set.told.size() && lines_.size() <= limit;) {
    const std::size_t end = set.told.find('\n', at);
    lines_.push_back(set.told.substr(at + 2, end - at - 2));
    at = end + 1;
  }
  if (lines_.size() > limit) {
    lines_.clear();
    ToldItems items(set.told);
    std::size_t shown = 0;
    while (items.Next(shown < limit ? &lines_ : nullptr)) (shown < limit ? shown : more) += 1;
  }
  AppendChangeInWords(text, lines_, titles_, "    ");
  if (more != 0) {
    text += "    ... ";
    AppendNumber(text, more);
    text += " more (tallimon history ";
    AppendNumber(text, set.number);
    text += ")\n";
  }
  if (options_.number != 0 && (!set.books.empty() || !set.files.empty())) {
    text += "    The files' checks, as check verifies them:\n";
    ForEachLine(set.books, [&](std::string_view line) {
      text += "    ";
      text += line;
      text += "\n";
    });
    ForEachLine(set.files, [&](std::string_view line) {
      // file NAME OLD NEW, shown as file NAME OLD -> NEW
      const std::size_t last = line.rfind(' ');
      text += "    ";
      text += line.substr(0, last);
      text += " ->";
      text += line.substr(last);
      text += "\n";
    });
  }
}

// A listing goes out in blocks of about this many bytes as it is made.
constexpr std::size_t kOutputBlock = 64 * 1024;

// The listing of source told into text, written to out (when given) a
// block at a time and kept whole otherwise; the exit status.
int List(const HistorySource& source, const AccountTitles& titles, const HistoryOptions& options, std::string& text,
         std::ostream* out) {
  HistoryBackward reader(source);
  Listing listing(options, titles);
  ChangeSetView set;
  if (out != nullptr)
    text.reserve(kOutputBlock + kOutputBlock / 4);
  else  // a listing is about half the history's bytes
    text.reserve(text.size() + static_cast<std::size_t>(source.Size() / 2 + 4096));
  // An undo taken back itself takes nothing back.
  TakenBack takenBack;
  int shown = 0;
  bool any = false;
  while (reader.Next(set)) {
    any = true;
    const int takenBackBy = takenBack.By(set.number);
    if (takenBackBy == 0 && set.Undoes() != 0) takenBack.Add(set.Undoes(), set.number);
    if (!listing.Chooses(set)) continue;
    ++shown;
    listing.Append(text, set, takenBackBy);
    if (out != nullptr && text.size() >= kOutputBlock) {
      WriteOutput(*out, text);
      text.clear();
    }
  }
  std::string fault;
  if (!reader.Fault().empty()) {
    // Found from the end; told as the forward reading, which names the
    // line, tells it.
    HistoryForward forward(source);
    while (forward.Next(set)) {
    }
    fault = forward.Fault().empty() ? reader.Fault() : forward.Fault();
  }
  if (options.number != 0 && shown == 0 && fault.empty())
    throw CommandFailure("HISTORY.TXT holds no change " + std::to_string(options.number));
  if (!any && fault.empty()) text += "No change has been recorded in HISTORY.TXT yet.\n";
  if (!fault.empty()) text += "HISTORY.TXT is damaged: " + fault + "\n";
  if (out != nullptr) {
    WriteOutput(*out, text);
    text.clear();
  }
  return fault.empty() ? exit_status::kOk : exit_status::kBooksDisagree;
}

}  // namespace

int ListHistory(const std::filesystem::path& dir, const HistoryOptions& options, std::string& text) {
  const CommittedHistory history(dir);
  return ReadingHistory(dir, [&] { return List(history.Source(), AccountTitles::Read(dir), options, text, nullptr); });
}

int ShowHistory(const std::filesystem::path& dir, const HistoryOptions& options, std::ostream& out) {
  // The history and the titles as one committed set of the books has
  // them, taken inside the read that makes sure of it. The listing is
  // made after: the bytes up to the history's committed size never change
  // (a save adds after them, a new year puts a new file in its place), so
  // it may go out as it is made, never twice.
  std::optional<CommittedHistory> history;
  AccountTitles titles;
  ReadCommittedSet(dir, [&](const std::filesystem::path&) {
    history.reset();
    history.emplace(dir);
    titles = AccountTitles::Read(dir);
  });
  return ReadingHistory(dir, [&] {
    std::string text;
    // A pager is given the listing whole.
    if (!ChosenPager(out).empty()) {
      const int status = List(history->Source(), titles, options, text, nullptr);
      if (!ShowThroughPager(out, text)) WriteOutput(out, text);
      return status;
    }
    return List(history->Source(), titles, options, text, &out);
  });
}

}  // namespace tallimon
