// One change set's inverse planned over the books as they stand (see
// undo_plan.h).
#include "history_commands/undo_plan.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "books/errors.h"
#include "books/ledger_state.h"
#include "books/money.h"
#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/company_files.h"
#include "datafiles/file_io.h"
#include "datafiles/month_files.h"
#include "datafiles/record_lines.h"
#include "history/history_file.h"
#include "history/told_lines.h"
#include "text/visible_name.h"

namespace tallimon {

namespace {

// Plans the inverse of one change set: its told lines become runs, which are stretches of
// neighbouring entries or file lines, and cells, which are single values at a fixed index.
// ReadUndoPlan builds the plan, FirstPlaces gives each run its starting place, MoveByLaterSet
// shifts those places once for each later change set in history order, and PlanUndo then edits
// copies of the book files in memory. Nothing here writes to disk; the result is the new bytes,
// the words for them and the conflicts. A plan holds views into the told text, so that text has to
// outlive it.
std::string FileName(int file) { return std::string(kHistoryBookNames[static_cast<std::size_t>(file)]); }

Run MakeRun(int file, FilePart part, std::size_t at) {
  Run run;
  run.file = file;
  run.part = part;
  run.at = at;
  return run;
}

// An entry line or a file line of the change set, into the run it
// continues or a new one.
void AddToRun(UndoPlan& plan, const ToldLine& told, std::string_view line) {
  // A file line belongs to no entry part, so it is filed under kLines; this keeps it from joining
  // a run of entries.
  const FilePart part = told.kind == ToldLine::kEntry ? told.part : FilePart::kLines;
  // Told numbers count from 1, places in a run from 0.
  const std::size_t n = static_cast<std::size_t>(told.number - 1);
  Run* last = plan.runs.empty() ? nullptr : &plan.runs.back();
  // A sorted run is complete when it is made, so no later line may continue it.
  const bool same = last && !last->sorted && last->file == told.file && last->part == part;
  switch (told.how) {
    case ToldLine::kDeleted:
    case ToldLine::kRemoved:
      // Removed lines carry the numbers they had before the run removed anything: with at 4 and
      // one line gone, the next must be told as number 6 (n is 5). Once the run has added lines, a
      // removal starts a new run.
      if (same && last->come.empty() && last->at + last->gone.size() == n) {
        last->gone.push_back(told.form);
      } else {
        plan.runs.push_back(MakeRun(told.file, part, n));
        plan.runs.back().gone.push_back(told.form);
      }
      return;
    case ToldLine::kAdded:
      // Only the added lines are counted, not the gone ones, so lines added where others were just
      // removed join that run and make it a replacement.
      if (same && last->at + last->come.size() == n) {
        last->come.push_back(told.form);
      } else {
        plan.runs.push_back(MakeRun(told.file, part, n));
        plan.runs.back().come.push_back(told.form);
      }
      return;
    case ToldLine::kWas:
      plan.runs.push_back(MakeRun(told.file, part, n));
      plan.runs.back().gone.push_back(told.form);
      return;
    case ToldLine::kNow:
      // A "now" counts only right after its own "was": same place, exactly one line gone and none
      // come. Without that partner there is no pair to reverse, and the line goes to untakeable,
      // which PlanUndo turns into a conflict.
      if (same && last->at == n && last->come.empty() && last->gone.size() == 1)
        last->come.push_back(told.form);
      else
        plan.untakeable.push_back(line);
      return;
  }
}

std::string PartName(const Run& run) {
  if (run.part == FilePart::kLines) return FileName(run.file);
  return FileName(run.file).substr(0, 3) + (run.part == FilePart::kPE ? " P/E" : " S/I");
}

// Takes a place from 0 and tells it from 1: at 4 with count 3 gives "entries 5 to 7". For file
// lines the count is ignored and just the first line is named.
std::string EntryNames(const Run& run, std::size_t at, std::size_t count) {
  if (run.part == FilePart::kLines) return FileName(run.file) + " line " + std::to_string(at + 1);
  std::string text = PartName(run) + (count > 1 ? " entries " : " entry ") + std::to_string(at + 1);
  if (count > 1) text += " to " + std::to_string(at + count);
  return text;
}

// Takes its text by value because it rewrites the exponent letter: strtod knows E but not D, so
// "1.5D+02" would otherwise stop at 1.5 instead of giving 150.
double ReadAmount(std::string text) {
  for (char& c : text)
    if (c == 'D') c = 'E';
  return std::strtod(text.c_str(), nullptr);
}

// The book files an undo reads and changes, each read once.
class BookFiles {
 public:
  explicit BookFiles(const std::filesystem::path& dir) : dir_(dir) {}
  // Returns the kept copy itself, so each run or cell sees the edits made before it. The reference
  // stays good while other files are loaded, since a std::map does not move its elements.
  std::vector<std::string>& Lines(int file) {
    const std::string name = FileName(file);
    auto it = lines_.find(name);
    if (it != lines_.end()) return it->second;
    std::optional<std::vector<std::string>> now = BookLines(ReadWholeFile(dir_ / name));
    if (!now) throw CommandFailure(name + " is not in the form the program writes; nothing was written");
    return lines_[name] = std::move(*now);
  }
  // Splits the kept lines once. From then on the month lives in its parts, and edits made through
  // Lines no longer reach the bytes that are written.
  MonthParts& Month(int file) {
    const std::string name = FileName(file);
    auto it = months_.find(name);
    if (it != months_.end()) return it->second;
    std::optional<MonthParts> parts = SplitMonth(Lines(file));
    if (!parts) throw CommandFailure(name + " is not in the form the program writes; nothing was written");
    return months_[name] = std::move(*parts);
  }
  std::vector<std::string>& Part(const Run& run) {
    switch (run.part) {
      case FilePart::kPE:
        return Month(run.file).pe;
      case FilePart::kSI:
        return Month(run.file).si;
      case FilePart::kLines:
        break;
    }
    return Lines(run.file);
  }
  // Gives back every file that was loaded, including one whose run or cell ended in a conflict.
  std::map<std::string, std::string> Bytes() {
    std::map<std::string, std::string> files;
    for (auto& [name, parts] : months_) files[name] = JoinMonth(parts);
    for (const auto& [name, fileLines] : lines_) {
      // A split month is in both maps; its joined parts are already in files and must not be
      // overwritten by the unsplit lines.
      if (months_.count(name)) continue;
      std::string bytes;
      for (const std::string& line : fileLines) bytes += line + "\r\n";
      files[name] = std::move(bytes);
    }
    return files;
  }

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::vector<std::string>> lines_;
  std::map<std::string, MonthParts> months_;
};

[[noreturn]] void CannotGiveBack(int number) {
  throw CommandFailure("HISTORY.TXT is damaged: change " + std::to_string(number) +
                           " holds a line it cannot give back; nothing was taken back",
                       exit_status::kBooksDisagree);
}

// One run taken back at its place now.
void TakeBackRun(const Run& run, std::size_t at, int number, BookFiles& books, Undo& undo) {
  std::vector<std::string>& now = books.Part(run);
  // Equality is allowed: a run that only removed lines has comeCount 0 and may be put back at the
  // very end of the part. The test also keeps the reads below inside the vector.
  if (at + run.comeCount > now.size()) {
    undo.conflicts.push_back(EntryNames(run, at, run.comeCount) + " is no longer there");
    return;
  }
  const auto first = now.begin() + static_cast<long>(at);
  if (run.sorted) {
    std::vector<std::string> old(run.comeCount);
    // order[i] is the old place of the entry that now stands i-th, numbered as when the change was
    // made; hence run.at is subtracted, not the shifted at. With run.at 4 and order 6, 4, 5, the
    // first entry now goes back to third, the second to first and the third to second.
    for (std::size_t i = 0; i < run.comeCount; ++i) old.at(run.order[i] - run.at) = now[at + i];
    std::move(old.begin(), old.end(), first);
    undo.said.push_back(EntryNames(run, at, run.comeCount) + " back in the order they had");
    return;
  }
  auto lines = [&](const std::vector<std::string_view>& forms) {
    std::vector<std::string> out;
    for (const std::string_view form : forms) {
      // A form that cannot be turned back into a book line ends the whole undo by an exception,
      // before this run has touched the part; it is not collected as a conflict.
      const std::optional<std::string> line = run.part == FilePart::kLines ? BookText(form) : EntryLine(form);
      if (!line) CannotGiveBack(number);
      out.push_back(*line);
    }
    return out;
  };
  const std::vector<std::string> come = lines(run.come);
  const std::vector<std::string> gone = lines(run.gone);
  // The lines the change left must still stand there exactly. std::equal checks no end for the
  // second range; it relies on the size test above and on comeCount being come.size().
  if (!std::equal(come.begin(), come.end(), first)) {
    undo.conflicts.push_back(EntryNames(run, at, come.size()) + " changed since");
    return;
  }
  now.erase(first, first + static_cast<long>(come.size()));
  // The place is worked out again from begin(), because the erase has made first invalid.
  now.insert(now.begin() + static_cast<long>(at), gone.begin(), gone.end());
  // With equal counts the run reads as an edit and only "back to" lines are told. One line gone
  // and two come gives two "removed" lines and one "put back".
  for (std::size_t i = 0; i < run.come.size(); ++i)
    if (run.gone.size() != run.come.size())
      undo.said.push_back(EntryNames(run, at + i, 1) + " removed: " + std::string(run.come[i]));
  for (std::size_t i = 0; i < run.gone.size(); ++i)
    undo.said.push_back(EntryNames(run, at + i, 1) + (run.gone.size() == run.come.size() ? " back to: " : " put back: ") +
                        std::string(run.gone[i]));
}

// One cell taken back.
void TakeBackCell(const Cell& cell, int number, BookFiles& books, Undo& undo) {
  std::string* now = nullptr;
  if (cell.kind == CellKind::kQuick) now = &books.Month(cell.file).quick.at(cell.index);
  if (cell.kind == CellKind::kComment) now = &books.Month(cell.file).comments.at(cell.index);
  if (cell.kind == CellKind::kSummary || cell.kind == CellKind::kTitle) {
    std::vector<std::string>& file = books.Lines(cell.file);
    // The index comes from the history while the file may have lost lines since, so it is checked
    // before the element is reached.
    if (cell.index >= file.size())
      throw CommandFailure(FileName(cell.file) + " is shorter than change " + std::to_string(number) + " left it",
                           exit_status::kBooksDisagree);
    now = &file[cell.index];
  }
  const std::optional<std::string> before = BookText(cell.before);
  const std::optional<std::string> after = BookText(cell.after);
  if (!before || !after) CannotGiveBack(number);
  std::string back = *before;
  if (*now != *after) {
    // Only the difference is taken back: before 100, after 150 and now 180 gives 180 + (100 - 150)
    // = 130. The summary's first line is left out of this and, like the other kinds of cell, must
    // match exactly or it is a conflict. When the value still matches, the old text goes back as
    // it was, without arithmetic.
    if (cell.kind == CellKind::kSummary && cell.index > 0) {
      // A total moved since by other entries keeps their share.
      back = DoubleText(SnapToZero(ReadAmount(*now) + (ReadAmount(*before) - ReadAmount(*after))));
    } else {
      undo.conflicts.push_back(std::string(cell.label) + " is " + HistoryText(*now) + " now, not " +
                               std::string(cell.after));
      return;
    }
  }
  // Told before the assignment, while now still holds the value being replaced.
  undo.said.push_back(std::string(cell.label) + ": " + HistoryText(*now) + " -> " + HistoryText(back));
  *now = back;
}

// Each file an undo would write, read by the program's own readers from
// the bytes planned for it: an undo never leaves a file that the books
// would then call damaged. Where the file is damaged as it stands, that
// is what is told, as every command tells it, not the history.
void RefuseUnreadable(const std::filesystem::path& dir, const std::map<std::string, std::string>& files, int number) {
  if (files.empty()) return;
  auto state = std::make_unique<LedgerState>();
  const auto read = [&](const std::string& name, const std::string& bytes) {
    if (name == kSummaryFileName)
      ReadSummaryFromBytes(*state, bytes);
    else if (name == kTitlesFileName)
      ReadTitlesFromBytes(*state, bytes);
    else
      ReadMonthFromBytes(*state, bytes, std::string_view(name).substr(0, 3));
  };
  for (const auto& [name, bytes] : files) {
    try {
      read(name, bytes);
    } catch (const DamagedFile&) {
      // If the file on disk is damaged too, this call throws out of the handler and the failure
      // below is never reached.
      read(name, ReadWholeFile(dir / name));
      throw CommandFailure("HISTORY.TXT is damaged: taking back change " + std::to_string(number) + " would leave " +
                               name + " in no form the program reads; nothing was written",
                           exit_status::kBooksDisagree);
    }
  }
}

}  // namespace

UndoPlan ReadUndoPlan(std::string_view told) {
  UndoPlan plan;
  ForEachLine(told, [&](std::string_view line) {
    ToldLine t;
    // ParseToldLine returns a fault text, so an empty result means the line was understood.
    if (!ParseToldLine(line, t).empty()) {
      plan.untakeable.push_back(line);
      return;
    }
    switch (t.kind) {
      case ToldLine::kEntry:
      case ToldLine::kFileLine:
        AddToRun(plan, t, line);
        return;
      case ToldLine::kSorted: {
        Run run = MakeRun(t.file, t.part, static_cast<std::size_t>(t.number - 1));
        run.sorted = true;
        std::string_view order = t.order;
        // Each number has one space before it: " 7 5 6" yields 7, 5, 6, stored as 6, 4, 5. The
        // last number has no space after it, so find gives npos and min cuts that to the length
        // left.
        while (!order.empty()) {
          order.remove_prefix(1);
          const std::size_t end = std::min(order.find(' '), order.size());
          int place = 0;
          ParseWhole(order.substr(0, end), t.number, t.last, place);
          run.order.push_back(static_cast<std::size_t>(place - 1));
          order.remove_prefix(end);
        }
        run.comeCount = run.order.size();
        plan.runs.push_back(std::move(run));
        return;
      }
      case ToldLine::kQuick:
        // The quick cells lie in one array, kDays for each account: account 3, number 5 is at
        // index 2 * kDays + 4.
        plan.cells.push_back({t.file, CellKind::kQuick, static_cast<std::size_t>((t.account - 1) * kDays + t.number - 1),
                              t.before, t.after, t.label});
        return;
      case ToldLine::kComment:
        plan.cells.push_back({t.file, CellKind::kComment, static_cast<std::size_t>(t.number - 1), t.before, t.after, t.label});
        return;
      case ToldLine::kSummary:
        plan.cells.push_back({t.file, CellKind::kSummary, static_cast<std::size_t>(t.number - 1), t.before, t.after, t.label});
        return;
      case ToldLine::kTitle:
        plan.cells.push_back({t.file, CellKind::kTitle, static_cast<std::size_t>(t.number - 1), t.before, t.after, t.label});
        return;
      case ToldLine::kOutside:
      case ToldLine::kReplaced:
        plan.untakeable.push_back(line);
        return;
    }
  });
  // Counted only now because come grows while lines are read. MoveByLaterSet and TakeBackRun both
  // measure a run by comeCount; a sorted run has its count already and keeps come empty.
  for (Run& run : plan.runs)
    if (!run.sorted) run.comeCount = run.come.size();
  return plan;
}

// The places run parallel to plan.runs, index by index, and every caller has to keep them so.
std::vector<RunPlace> FirstPlaces(const UndoPlan& plan) {
  std::vector<RunPlace> places;
  for (const Run& run : plan.runs) places.push_back({run.at, ""});
  return places;
}

// Cells are not looked at here, since their index never shifts; TakeBackCell compares their values
// instead.
void MoveByLaterSet(const UndoPlan& plan, const ChangeSetView& later, std::vector<RunPlace>& places) {
  const UndoPlan other = ReadUndoPlan(later.told);
  const std::string by = " changed by change " + std::to_string(later.number);
  for (std::size_t i = 0; i < plan.runs.size(); ++i) {
    const Run& run = plan.runs[i];
    RunPlace& place = places[i];
    // A run that has lost its place keeps the conflict of the change that first touched it.
    if (!place.at) continue;
    std::size_t& at = *place.at;
    for (const Run& o : other.runs) {
      if (o.file != run.file || o.part != run.part) continue;
      // A sort returns as many entries as it took, so it shifts nothing that follows it.
      const std::size_t otherGone = o.sorted ? o.comeCount : o.gone.size();
      if (o.at + otherGone <= at) {
        // Two entries removed at place 3 move a run from 10 to 8. Adding before subtracting keeps
        // the unsigned sum from passing below zero. An insertion exactly at the run's place also
        // counts as before it.
        at = at + o.comeCount - otherGone;  // wholly before the run
      } else if (o.at < at + run.comeCount) {
        // The change reaches into the run, be it only an insertion between its lines, so the run
        // has no single place any more. Changes that begin at or after its end fall through and
        // leave it alone.
        place.conflict = EntryNames(run, at, std::max<std::size_t>(run.comeCount, 1)) + by + " (" +
                         VisibleName(later.what) + ")";
        place.at.reset();
        break;
      }
    }
    if (!place.at) continue;
    for (const std::string_view line : other.untakeable) {
      ToldLine t;
      // Parsed again because untakeable keeps only the text. An outside change or a replacement
      // has no places to shift by, so it costs every run in that file its place, whatever the
      // part.
      if (ParseToldLine(line, t).empty() && t.file == run.file &&
          (t.kind == ToldLine::kOutside || t.kind == ToldLine::kReplaced)) {
        place.conflict = FileName(run.file) + by;
        place.at.reset();
        break;
      }
    }
  }
}

Undo PlanUndo(const std::filesystem::path& dir, int number, const UndoPlan& plan, const std::vector<RunPlace>& places) {
  Undo undo;
  // Conflicts are gathered, not thrown, so that the owner is told all of them at once.
  for (const std::string_view line : plan.untakeable)
    undo.conflicts.push_back("\"" + std::string(line) + "\" cannot be taken back");
  BookFiles books(dir);
  // Runs last first, so that the places of a change set's runs in one
  // part hold as it gave them.
  for (std::size_t i = plan.runs.size(); i-- > 0;) {
    if (!places[i].at) {
      undo.conflicts.push_back(places[i].conflict);
      continue;
    }
    TakeBackRun(plan.runs[i], *places[i].at, number, books, undo);
  }
  for (const Cell& cell : plan.cells) TakeBackCell(cell, number, books, undo);
  undo.files = books.Bytes();
  // With conflicts the files are only partly taken back, so their form is not tested; the caller
  // must look at conflicts before it uses files.
  if (undo.conflicts.empty()) RefuseUnreadable(dir, undo.files, number);
  return undo;
}

}  // namespace tallimon
