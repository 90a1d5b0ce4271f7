// "tallimon history": the change sets newest first, read from the end of
// the file in blocks, each checked as it is read and written straight on
// to the listing; a damaged history is listed down to its damage.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "history/history_file.h"
#include "history/history_reader.h"
#include "history_commands/committed_history.h"
#include "history_commands/history_command.h"
#include "history_commands/history_words.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

void AppendHeading(std::string& text, const ChangeSetView& set) {
  text += std::to_string(set.number);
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
  bool Next(std::vector<std::string>* lines) {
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

bool TouchesMonth(const ChangeSetView& set, const std::string& month) {
  bool touches = false;
  const std::string file = "file " + month + ".TMD ";
  ForEachLine(set.files, [&](std::string_view line) { touches = touches || line.starts_with(file); });
  return touches || set.told.find(", " + month + " ") != std::string_view::npos;
}

void AppendSet(std::string& text, const ChangeSetView& set, const HistoryOptions& options, int takenBackBy,
               const AccountTitles& titles) {
  AppendHeading(text, set);
  if (takenBackBy != 0) text += "  (taken back by change " + std::to_string(takenBackBy) + ")";
  text += "\n";
  // Words for the items shown (all of them for one change set, else the
  // first three), a count of the others.
  const std::size_t limit = options.number != 0 ? static_cast<std::size_t>(-1) : 3;
  ToldItems items(set.told);
  std::vector<std::string> lines;
  std::size_t shown = 0, more = 0;
  while (items.Next(shown < limit ? &lines : nullptr)) (shown < limit ? shown : more) += 1;
  for (const std::string& words : ChangeInWords(lines, titles)) {
    text += "    ";
    text += words;
    text += "\n";
  }
  if (more != 0)
    text += "    ... " + std::to_string(more) + " more (tallimon history " + std::to_string(set.number) + ")\n";
  if (options.number != 0 && (!set.books.empty() || !set.files.empty())) {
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

}  // namespace

int ListHistory(const std::filesystem::path& dir, const HistoryOptions& options, std::string& text) {
  const CommittedHistory history(dir);
  return ReadingHistory(dir, [&] {
    HistoryBackward reader(history.Source());
    const AccountTitles titles = AccountTitles::Read(dir);
    ChangeSetView set;
    // A listing is about half the history's bytes.
    text.reserve(text.size() + static_cast<std::size_t>(history.Source().Size() / 2 + 4096));
    // Each change set taken back, by the undo that took it back; newest
    // first, an undo taken back itself takes nothing back.
    std::unordered_map<int, int> takenBack;
    int shown = 0;
    bool any = false;
    while (reader.Next(set)) {
      any = true;
      const auto by = takenBack.find(set.number);
      const int takenBackBy = by == takenBack.end() ? 0 : by->second;
      if (takenBackBy == 0 && set.Undoes() != 0) takenBack[set.Undoes()] = set.number;
      if (options.number != 0 && set.number != options.number) continue;
      if (!options.month.empty() && !TouchesMonth(set, options.month)) continue;
      if (!options.since.empty() && set.when.substr(0, 10) < options.since) continue;
      ++shown;
      AppendSet(text, set, options, takenBackBy, titles);
    }
    std::string fault;
    if (!reader.Fault().empty()) {
      // Found from the end; told as the forward reading, which names the
      // line, tells it.
      HistoryForward forward(history.Source());
      while (forward.Next(set)) {
      }
      fault = forward.Fault().empty() ? reader.Fault() : forward.Fault();
    }
    if (options.number != 0 && shown == 0 && fault.empty())
      throw CommandFailure("HISTORY.TXT holds no change " + std::to_string(options.number));
    if (!any && fault.empty()) text += "No change has been recorded in HISTORY.TXT yet.\n";
    if (!fault.empty()) text += "HISTORY.TXT is damaged: " + fault + "\n";
    return fault.empty() ? exit_status::kOk : exit_status::kBooksDisagree;
  });
}

int ShowHistory(const std::filesystem::path& dir, const HistoryOptions& options, std::ostream& out) {
  std::string text;
  const int status = ListHistory(dir, options, text);
  WriteOutput(out, text);
  return status;
}

}  // namespace tallimon
