// "tallimon undo": one change set taken back as a change of its own. The
// history is read twice as a stream: once whole, checked, for which change
// sets were taken back and where each begins; then from the one taken back
// to the end, to plan its inverse (undo_plan.h).
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/books_store.h"
#include "history/history_file.h"
#include "history/history_reader.h"
#include "history_commands/committed_history.h"
#include "history_commands/history_command.h"
#include "history_commands/history_words.h"
#include "history_commands/undo_plan.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

// What the first reading keeps: each change set's offset, and the undos.
struct HistoryIndex {
  int first = 0, last = 0;          // numbers of the first and last change sets
  std::vector<std::uint64_t> offsets;  // of change first + i
  std::map<int, int> undoes;        // an undo's number -> the number it took back
  std::map<int, int> takenBack;     // a number -> the undo that took it back
};

HistoryIndex ReadIndex(const HistorySource& source) {
  HistoryIndex index;
  HistoryForward reader(source);
  ChangeSetView set;
  while (reader.Next(set)) {
    if (index.first == 0) index.first = set.number;
    index.last = set.number;
    index.offsets.push_back(set.offset);
    if (set.Undoes() != 0) index.undoes[set.number] = set.Undoes();
  }
  if (!reader.Fault().empty())
    throw CommandFailure("HISTORY.TXT is damaged: " + reader.Fault() + "; nothing was taken back",
                         exit_status::kBooksDisagree);
  // Newest first: an undo taken back itself takes nothing back.
  for (auto it = index.undoes.rbegin(); it != index.undoes.rend(); ++it)
    if (!index.takenBack.count(it->first)) index.takenBack[it->second] = it->first;
  return index;
}

// The newest change set that is not an undo itself and not taken back.
int NewestStanding(const HistoryIndex& index) {
  std::map<int, bool> cancelled;
  for (int n = index.last; n >= index.first && n > 0; --n) {
    if (cancelled[n]) continue;
    if (const auto undo = index.undoes.find(n); undo != index.undoes.end()) {
      cancelled[undo->second] = true;
      continue;
    }
    return n;
  }
  return 0;
}

// A later change set that moves nothing: one taken back by a later undo,
// or the undo that took back one after number.
bool Cancelled(const HistoryIndex& index, int number, int later) {
  if (index.takenBack.count(later)) return true;
  const auto undo = index.undoes.find(later);
  if (undo == index.undoes.end() || undo->second <= number) return false;
  const auto by = index.takenBack.find(undo->second);
  return by != index.takenBack.end() && by->second == later;
}

std::string Heading(const ChangeSetView& set) {
  return std::to_string(set.number) + "  " + std::string(set.when) + "  " + std::string(set.who) + "  " +
         VisibleName(set.what);
}

// The plan and its words for change number, from the second reading.
struct Planned {
  std::string heading;
  Undo undo;
};

Planned PlanFromHistory(const std::filesystem::path& dir, const HistorySource& source, const HistoryIndex& index,
                        int number) {
  HistoryForward reader(source, index.offsets[static_cast<std::size_t>(number - index.first)], number);
  ChangeSetView set;
  if (!reader.Next(set) || set.number != number)
    throw CommandFailure("HISTORY.TXT changed while it was read; nothing was taken back", exit_status::kBooksDisagree);
  // The change set's own bytes outlive the reader's buffer.
  const std::string bytes(set.bytes);
  ChangeSetView own;
  std::size_t faultLine = 0;
  ParseChangeSetText(bytes, own, faultLine);
  if (own.kind == ChangeKind::kNewYear)
    throw CommandFailure("change " + std::to_string(number) +
                             " began this year's books; last year stands in the folder it was kept in",
                         exit_status::kBooksDisagree);
  const UndoPlan plan = ReadUndoPlan(own.told);
  std::vector<RunPlace> places = FirstPlaces(plan);
  while (reader.Next(set))
    if (!Cancelled(index, number, set.number)) MoveByLaterSet(plan, set, places);
  if (!reader.Fault().empty())
    throw CommandFailure("HISTORY.TXT is damaged: " + reader.Fault() + "; nothing was taken back",
                         exit_status::kBooksDisagree);
  return {Heading(own), PlanUndo(dir, number, plan, places)};
}

int LastNumber(const std::filesystem::path& dir) {
  const CommittedHistory history(dir);
  return ReadingHistory(dir, [&] {
    HistoryBackward reader(history.Source());
    ChangeSetView set;
    return reader.Next(set) ? set.number : 0;
  });
}

}  // namespace

int UndoChange(const std::filesystem::path& dir, int number, bool apply, std::ostream& out) {
  std::unique_ptr<CommandBooks> books;
  if (apply) books = std::make_unique<CommandBooks>(dir, BooksAccess::kWrite);
  const CommittedHistory history(dir);
  const Planned planned = ReadingHistory(dir, [&] {
    const HistoryIndex index = ReadIndex(history.Source());
    if (number == 0) number = NewestStanding(index);
    if (number == 0) throw CommandFailure("HISTORY.TXT holds no change to take back", exit_status::kBooksDisagree);
    if (number < index.first || number > index.last)
      throw CommandFailure("HISTORY.TXT holds no change " + std::to_string(number));
    if (const auto by = index.takenBack.find(number); by != index.takenBack.end())
      throw CommandFailure("change " + std::to_string(number) + " was taken back by change " +
                               std::to_string(by->second) + "; tallimon undo " + std::to_string(by->second) +
                               " puts it back",
                           exit_status::kBooksDisagree);
    return PlanFromHistory(dir, history.Source(), index, number);
  });
  const Undo& undo = planned.undo;
  std::string text = "Change " + planned.heading + "\n";
  std::vector<std::string> conflicts;
  for (const std::string& conflict : undo.conflicts)
    if (std::find(conflicts.begin(), conflicts.end(), conflict) == conflicts.end()) conflicts.push_back(conflict);
  if (!conflicts.empty()) {
    text += "cannot be taken back: it no longer stands as it left the books.\n";
    for (const std::string& conflict : conflicts) text += "    " + conflict + "\n";
    text += "Nothing was written.\n";
    WriteOutput(out, text);
    return exit_status::kBooksDisagree;
  }
  text += apply ? "taken back:\n" : "would be taken back:\n";
  const AccountTitles titles = AccountTitles::Read(dir);
  for (const std::string& line : undo.said) text += "    " + InWords(line, titles) + "\n";
  if (!apply) {
    text += "A preview: nothing was written. --apply takes it back.\n";
    WriteOutput(out, text);
    return exit_status::kOk;
  }
  std::vector<FileImage> files;
  for (const auto& [name, bytes] : undo.files) files.push_back({name, bytes});
  FlushOutput(out);
  CommitChange(dir, files, "undo of change " + std::to_string(number), ChangeKind::kUndo);
  const int written = LastNumber(dir);
  text += "Written as change " + std::to_string(written) + " (tallimon undo " + std::to_string(written) +
          " puts it back).\n";
  WriteOutput(out, text);
  return exit_status::kOk;
}

}  // namespace tallimon
