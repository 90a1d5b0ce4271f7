// "tallimon history" and "tallimon undo": the change sets listed, and one
// of them taken back as a change of its own.
//
// Taking back change set N works on the books as they stand now. An entry
// run it changed is found where N left it, moved by the runs later change
// sets added or removed before it; a later change set that touched the
// run itself refuses the undo, naming the entries. A quick amount, a
// comment or a title must still hold what N left there. A summary total
// goes back to its old value when it still holds N's, and otherwise is
// moved by what N moved it, so that later entries keep their share.
#include "history_commands/history_command.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "command/books_access.h"
#include "command/command_options.h"
#include "command/command_text.h"
#include "books/money.h"
#include "datafiles/books_lock.h"
#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "datafiles/record_lines.h"
#include "history/history_file.h"
#include "history_commands/history_words.h"
#include "books/errors.h"

namespace tallimon {

namespace {

// The history as the committed books have it.
History ReadCommittedHistory(const std::filesystem::path& dir) { return ReadHistory(CommittedHistory(dir)); }

// "OLD -> NEW" of a cell line, split outside quotes.
bool SplitArrow(const std::string& text, std::string& before, std::string& after) {
  bool quoted = false;
  for (std::size_t i = 0; i + 4 <= text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (!quoted && text.compare(i, 4, " -> ") == 0) {
      before = text.substr(0, i);
      after = text.substr(i + 4);
      return true;
    }
  }
  return false;
}

// A run of lines of one part of a file that a change set replaced.
struct Run {
  std::string file;
  int part = 0;  // 0 the file's lines, 1 P/E entries, 2 S/I entries
  std::size_t at = 0;
  std::vector<std::string> gone, come;  // history forms (entries) or texts
  bool sorted = false;
  std::vector<std::size_t> order;  // sorted: old place (from 0) of each new one
  std::size_t comeCount = 0;
};

// One field text a change set replaced: a quick amount (part 1), a comment
// (2), a summary line (3) or a title (4); index from 0.
Run MakeRun(std::string file, int part, std::size_t at, std::vector<std::string> gone, std::vector<std::string> come) {
  Run run;
  run.file = std::move(file);
  run.part = part;
  run.at = at;
  run.gone = std::move(gone);
  run.come = std::move(come);
  return run;
}

struct Cell {
  std::string file;
  int part = 0;
  std::size_t index = 0;
  std::string before, after;
  std::string label;
};

struct Plan {
  std::vector<Run> runs;
  std::vector<Cell> cells;
  std::vector<std::string> untakeable;  // lines no undo can take back
};

Plan ParseChangeSet(const ChangeSet& set) {
  static const std::regex entry(R"(^([A-Z]{3}) (P/E|S/I) entry (\d+) (added|deleted|was|now): (.*)$)");
  static const std::regex sorted(R"(^([A-Z]{3}) (P/E|S/I) entries (\d+) to (\d+) sorted:(( \d+)+)$)");
  static const std::regex quick(R"(^([A-Z]{3}) quick day (\d+) S/I (\d+): (.*)$)");
  static const std::regex comment(R"(^([A-Z]{3}) comment day (\d+): (.*)$)");
  static const std::regex summary(R"(^SUMMARY (first line|line (\d+)[^:]*): (.*)$)");
  static const std::regex titles(R"(^ACCTNAME line (\d+)[^:]*: (.*)$)");
  static const std::regex lines(R"(^(\S+) line (\d+) (removed|added): (.*)$)");
  Plan plan;
  std::smatch m;
  for (const std::string& line : set.lines) {
    std::string before, after;
    if (std::regex_match(line, m, entry)) {
      const std::string file = m[1].str() + ".TMD";
      const int part = m[2] == "P/E" ? 1 : 2;
      const std::size_t n = std::stoul(m[3]) - 1;
      const std::string how = m[4];
      Run* last = plan.runs.empty() ? nullptr : &plan.runs.back();
      const bool same = last && !last->sorted && last->file == file && last->part == part;
      if (how == "deleted") {
        if (same && last->come.empty() && last->at + last->gone.size() == n) {
          last->gone.push_back(m[5]);
        } else {
          plan.runs.push_back(MakeRun(file, part, n, {m[5]}, {}));
        }
      } else if (how == "added") {
        if (same && last->at + last->come.size() == n) {
          last->come.push_back(m[5]);
        } else {
          plan.runs.push_back(MakeRun(file, part, n, {}, {m[5]}));
        }
      } else if (how == "was") {
        plan.runs.push_back(MakeRun(file, part, n, {m[5]}, {}));
      } else if (same && last->at == n && last->come.empty() && last->gone.size() == 1) {
        last->come.push_back(m[5]);
      } else {
        plan.untakeable.push_back(line);
      }
    } else if (std::regex_match(line, m, sorted)) {
      Run run = MakeRun(m[1].str() + ".TMD", m[2] == "P/E" ? 1 : 2, std::stoul(m[3]) - 1, {}, {});
      run.sorted = true;
      std::istringstream order(m[5]);
      for (std::size_t k; order >> k;) run.order.push_back(k - 1);
      run.comeCount = run.order.size();
      plan.runs.push_back(run);
    } else if (std::regex_match(line, m, quick) && SplitArrow(m[4], before, after)) {
      plan.cells.push_back({m[1].str() + ".TMD", 1, (std::stoul(m[3]) - 1) * 31 + std::stoul(m[2]) - 1, before, after,
                            m[1].str() + " quick day " + m[2].str() + " S/I " + m[3].str()});
    } else if (std::regex_match(line, m, comment) && SplitArrow(m[3], before, after)) {
      plan.cells.push_back({m[1].str() + ".TMD", 2, std::stoul(m[2]) - 1, before, after,
                            m[1].str() + " comment day " + m[2].str()});
    } else if (std::regex_match(line, m, summary) && SplitArrow(m[3], before, after)) {
      const std::size_t index = m[2].matched ? std::stoul(m[2]) - 1 : 0;
      plan.cells.push_back({"SUMMARY.TMD", 3, index, before, after, "SUMMARY " + m[1].str()});
    } else if (std::regex_match(line, m, titles) && SplitArrow(m[2], before, after)) {
      plan.cells.push_back({"ACCTNAME.TMD", 4, std::stoul(m[1]) - 1, before, after, "ACCTNAME line " + m[1].str()});
    } else if (std::regex_match(line, m, lines)) {
      const std::size_t n = std::stoul(m[2]) - 1;
      Run* last = plan.runs.empty() ? nullptr : &plan.runs.back();
      const bool same = last && last->file == m[1] && last->part == 0;
      if (m[3] == "removed") {
        if (same && last->come.empty() && last->at + last->gone.size() == n)
          last->gone.push_back(m[4]);
        else
          plan.runs.push_back(MakeRun(m[1], 0, n, {m[4]}, {}));
      } else if (same && last->at + last->come.size() == n) {
        last->come.push_back(m[4]);
      } else {
        plan.runs.push_back(MakeRun(m[1], 0, n, {}, {m[4]}));
      }
    } else {
      plan.untakeable.push_back(line);
    }
  }
  for (Run& run : plan.runs)
    if (!run.sorted) run.comeCount = run.come.size();
  return plan;
}

std::string PartName(const Run& run) {
  if (run.part == 0) return run.file;
  return run.file.substr(0, 3) + (run.part == 1 ? " P/E" : " S/I");
}

std::string EntryNames(const Run& run, std::size_t at, std::size_t count) {
  if (run.part == 0) return run.file + " line " + std::to_string(at + 1);
  std::string text = PartName(run) + (count > 1 ? " entries " : " entry ") + std::to_string(at + 1);
  if (count > 1) text += " to " + std::to_string(at + count);
  return text;
}

// The place of a run now, after the change sets that followed; a conflict
// named when one of them touched the run.
std::optional<std::size_t> PlaceNow(const Run& run, const std::vector<const ChangeSet*>& later,
                                    std::vector<std::string>& conflicts) {
  std::size_t at = run.at;
  for (const ChangeSet* set : later) {
    for (const Run& other : ParseChangeSet(*set).runs) {
      if (other.file != run.file || other.part != run.part) continue;
      const std::size_t otherGone = other.sorted ? other.comeCount : other.gone.size();
      const std::size_t end = at + run.comeCount;
      if (other.at + otherGone <= at) {
        at = at + other.comeCount - otherGone;  // wholly before the run
      } else if (other.at >= end) {
        continue;  // wholly after it
      } else {
        conflicts.push_back(EntryNames(run, at, std::max<std::size_t>(run.comeCount, 1)) + " changed by change " +
                            std::to_string(set->number) + " (" + set->what + ")");
        return std::nullopt;
      }
    }
    for (const std::string& line : set->lines)
      if (line == run.file + " changed outside the program" || line == run.file + " replaced") {
        conflicts.push_back(run.file + " changed by change " + std::to_string(set->number));
        return std::nullopt;
      }
  }
  return at;
}

double ReadAmount(std::string text) {
  for (char& c : text)
    if (c == 'D') c = 'E';
  return std::strtod(text.c_str(), nullptr);
}

struct Undo {
  std::map<std::string, std::string> files;  // name -> new bytes
  std::vector<std::string> said;             // what it does, in words
  std::vector<std::string> conflicts;
};

// The books in dir with change set `set` taken back; later: the change
// sets after it.
Undo PlanUndo(const std::filesystem::path& dir, const ChangeSet& set, const std::vector<const ChangeSet*>& later) {
  Undo undo;
  const Plan plan = ParseChangeSet(set);
  for (const std::string& line : plan.untakeable)
    undo.conflicts.push_back("\"" + line + "\" cannot be taken back");
  std::map<std::string, std::vector<std::string>> lines;  // file -> its lines now
  auto linesOf = [&](const std::string& file) -> std::vector<std::string>& {
    auto it = lines.find(file);
    if (it != lines.end()) return it->second;
    std::optional<std::vector<std::string>> now = BookLines(ReadWholeFile(dir / file));
    if (!now) throw CommandFailure(file + " is not in the form the program writes; nothing was written");
    return lines[file] = *now;
  };
  std::map<std::string, MonthParts> months;
  auto monthOf = [&](const std::string& file) -> MonthParts& {
    auto it = months.find(file);
    if (it != months.end()) return it->second;
    std::optional<MonthParts> parts = SplitMonth(linesOf(file));
    if (!parts) throw CommandFailure(file + " is not in the form the program writes; nothing was written");
    return months[file] = *parts;
  };
  // Runs last first, so that the places of a change set's runs in one
  // part hold as it gave them.
  for (auto it = plan.runs.rbegin(); it != plan.runs.rend(); ++it) {
    const Run& run = *it;
    const std::optional<std::size_t> at = PlaceNow(run, later, undo.conflicts);
    if (!at) continue;
    std::vector<std::string>& now =
        run.part == 0 ? linesOf(run.file) : (run.part == 1 ? monthOf(run.file).pe : monthOf(run.file).si);
    if (*at + run.comeCount > now.size()) {
      undo.conflicts.push_back(EntryNames(run, *at, run.comeCount) + " is no longer there");
      continue;
    }
    const auto first = now.begin() + static_cast<long>(*at);
    if (run.sorted) {
      std::vector<std::string> old(run.comeCount);
      for (std::size_t i = 0; i < run.comeCount; ++i) old[run.order[i] - run.at] = now[*at + i];
      std::copy(old.begin(), old.end(), first);
      undo.said.push_back(EntryNames(run, *at, run.comeCount) + " back in the order they had");
      continue;
    }
    std::vector<std::string> come, gone;
    for (const std::string& form : run.come) {
      const std::optional<std::string> line = run.part == 0 ? BookText(form) : EntryLine(form);
      if (!line) throw CommandFailure("HISTORY.TXT: change " + std::to_string(set.number) + " holds a line it cannot give back");
      come.push_back(*line);
    }
    for (const std::string& form : run.gone) {
      const std::optional<std::string> line = run.part == 0 ? BookText(form) : EntryLine(form);
      if (!line) throw CommandFailure("HISTORY.TXT: change " + std::to_string(set.number) + " holds a line it cannot give back");
      gone.push_back(*line);
    }
    if (!std::equal(come.begin(), come.end(), first)) {
      undo.conflicts.push_back(EntryNames(run, *at, come.size()) + " changed since");
      continue;
    }
    now.erase(first, first + static_cast<long>(come.size()));
    now.insert(now.begin() + static_cast<long>(*at), gone.begin(), gone.end());
    for (std::size_t i = 0; i < run.come.size(); ++i)
      if (run.gone.size() != run.come.size())
        undo.said.push_back(EntryNames(run, *at + i, 1) + " removed: " + run.come[i]);
    for (std::size_t i = 0; i < run.gone.size(); ++i)
      undo.said.push_back(EntryNames(run, *at + i, 1) +
                          (run.gone.size() == run.come.size() ? " back to: " : " put back: ") + run.gone[i]);
  }
  for (const Cell& cell : plan.cells) {
    std::string* now = nullptr;
    if (cell.part == 1) now = &monthOf(cell.file).quick.at(cell.index);
    if (cell.part == 2) now = &monthOf(cell.file).comments.at(cell.index);
    if (cell.part >= 3) {
      std::vector<std::string>& file = linesOf(cell.file);
      if (cell.index >= file.size()) throw CommandFailure(cell.file + " is shorter than change " + std::to_string(set.number) + " left it");
      now = &file[cell.index];
    }
    const std::optional<std::string> before = BookText(cell.before);
    const std::optional<std::string> after = BookText(cell.after);
    if (!before || !after) throw CommandFailure("HISTORY.TXT: change " + std::to_string(set.number) + " holds a text it cannot give back");
    std::string back = *before;
    if (*now != *after) {
      if (cell.part == 3 && cell.index > 0) {
        // A total moved since by other entries keeps their share.
        back = DoubleText(SnapToZero(ReadAmount(*now) + (ReadAmount(*before) - ReadAmount(*after))));
      } else {
        undo.conflicts.push_back(cell.label + " is " + HistoryText(*now) + " now, not " + cell.after);
        continue;
      }
    }
    undo.said.push_back(cell.label + ": " + HistoryText(*now) + " -> " + HistoryText(back));
    *now = back;
  }
  for (const auto& [file, parts] : months) lines[file].clear();
  for (const auto& [file, fileLines] : lines) {
    if (months.count(file)) {
      undo.files[file] = JoinMonth(months[file]);
      continue;
    }
    std::string bytes;
    for (const std::string& line : fileLines) bytes += line + "\r\n";
    undo.files[file] = bytes;
  }
  return undo;
}

// Which change set "undo" takes back by default: the newest one that is
// not an undo itself and not taken back already.
int NewestStanding(const History& history) {
  std::map<int, bool> cancelled;
  for (auto it = history.sets.rbegin(); it != history.sets.rend(); ++it) {
    if (cancelled[it->number]) continue;
    if (it->Undoes() != 0) {
      cancelled[it->Undoes()] = true;
      continue;
    }
    return it->number;
  }
  return 0;
}

// Each change set taken back, by the undo that took it back (an undo
// taken back itself takes nothing back).
std::map<int, int> TakenBack(const History& history) {
  std::map<int, int> by;
  for (auto it = history.sets.rbegin(); it != history.sets.rend(); ++it) {
    if (by.count(it->number) || it->Undoes() == 0) continue;
    by[it->Undoes()] = it->number;
  }
  return by;
}

int TakenBackBy(const History& history, int number) {
  const std::map<int, int> by = TakenBack(history);
  const auto found = by.find(number);
  return found == by.end() ? 0 : found->second;
}

std::string Heading(const ChangeSet& set) {
  return std::to_string(set.number) + "  " + set.when + "  " + set.who + "  " + set.what;
}

bool TouchesMonth(const ChangeSet& set, const std::string& month) {
  for (const ChangeSet::File& file : set.files)
    if (file.name == month + ".TMD") return true;
  for (const std::string& line : set.lines)
    if (line.find(", " + month + " ") != std::string::npos) return true;
  return false;
}

std::string UpperCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

int ShowHistory(const std::filesystem::path& dir, const HistoryOptions& options, std::ostream& out) {
  const History history = ReadCommittedHistory(dir);
  const AccountTitles titles = AccountTitles::Read(dir);
  std::string text;
  const std::string month = UpperCase(options.month);
  int shown = 0;
  const std::map<int, int> takenBack = TakenBack(history);
  for (auto it = history.sets.rbegin(); it != history.sets.rend(); ++it) {
    const ChangeSet& set = *it;
    if (options.number != 0 && set.number != options.number) continue;
    if (!month.empty() && !TouchesMonth(set, month)) continue;
    if (!options.since.empty() && set.when.substr(0, 10) < options.since) continue;
    ++shown;
    text += Heading(set);
    if (const auto by = takenBack.find(set.number); by != takenBack.end())
      text += "  (taken back by change " + std::to_string(by->second) + ")";
    text += "\n";
    const std::vector<std::string> told = ChangeInWords(set.lines, titles);
    const std::size_t limit = options.number != 0 ? told.size() : std::min<std::size_t>(told.size(), 3);
    for (std::size_t i = 0; i < limit; ++i) text += "    " + told[i] + "\n";
    if (limit < told.size())
      text += "    ... " + std::to_string(told.size() - limit) + " more (tallimon history " + std::to_string(set.number) +
              ")\n";
    if (options.number != 0 && (!set.book.empty() || !set.files.empty())) {
      text += "    The files' checks, as check verifies them:\n";
      for (const auto& [name, check] : set.book) text += "    book " + name + " " + check + "\n";
      for (const ChangeSet::File& file : set.files)
        text += "    file " + file.name + " " + file.oldCheck + " -> " + file.newCheck + "\n";
    }
  }
  if (options.number != 0 && shown == 0)
    throw CommandFailure("HISTORY.TXT holds no change " + std::to_string(options.number));
  if (history.sets.empty() && history.fault.empty()) text += "No change has been recorded in HISTORY.TXT yet.\n";
  if (!history.fault.empty()) text += "HISTORY.TXT is damaged: " + history.fault + "\n";
  WriteOutput(out, text);
  return history.fault.empty() ? exit_status::kOk : exit_status::kBooksDisagree;
}

int UndoChange(const std::filesystem::path& dir, int number, bool apply, std::ostream& out) {
  std::unique_ptr<CommandBooks> books;
  if (apply) books = std::make_unique<CommandBooks>(dir, BooksAccess::kWrite);
  const History history = ReadCommittedHistory(dir);
  if (!history.fault.empty())
    throw CommandFailure("HISTORY.TXT is damaged (" + history.fault + "); nothing was taken back",
                         exit_status::kBooksDisagree);
  if (number == 0) number = NewestStanding(history);
  if (number == 0) throw CommandFailure("HISTORY.TXT holds no change to take back", exit_status::kBooksDisagree);
  const auto found = std::find_if(history.sets.begin(), history.sets.end(),
                                  [&](const ChangeSet& set) { return set.number == number; });
  if (found == history.sets.end()) throw CommandFailure("HISTORY.TXT holds no change " + std::to_string(number));
  const ChangeSet& set = *found;
  if (const int by = TakenBackBy(history, number); by != 0)
    throw CommandFailure("change " + std::to_string(number) + " was taken back by change " + std::to_string(by) +
                             "; tallimon undo " + std::to_string(by) + " puts it back",
                         exit_status::kBooksDisagree);
  if (!set.book.empty() && set.files.size() > 2 && set.what.starts_with("Create Monthly Files"))
    throw CommandFailure("change " + std::to_string(number) +
                             " began this year's books; last year stands in the folder it was kept in",
                         exit_status::kBooksDisagree);
  std::vector<const ChangeSet*> later;
  for (auto it = found + 1; it != history.sets.end(); ++it) later.push_back(&*it);
  const Undo undo = PlanUndo(dir, set, later);
  std::string text = "Change " + Heading(set) + "\n";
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
  CommitChange(dir, files, "undo of change " + std::to_string(number));
  const History after = ReadCommittedHistory(dir);
  text += "Written as change " + std::to_string(after.sets.empty() ? 0 : after.sets.back().number) +
          " (tallimon undo " + std::to_string(after.sets.empty() ? 0 : after.sets.back().number) +
          " puts it back).\n";
  WriteOutput(out, text);
  return exit_status::kOk;
}

}  // namespace tallimon

namespace tallimon {

namespace {

int ChangeNumber(const std::string& word) {
  if (word.empty() || word.size() > 9 || word.find_first_not_of("0123456789") != std::string::npos || word == "0")
    throw UsageError("'" + word + "' is not the number of a change");
  return std::atoi(word.c_str());
}

}  // namespace

int HistoryCommand(const CommandOptions& options, std::ostream& out) {
  const std::string& command = options.words[0];
  const bool history = command == "history";
  std::string stray;
  if (options.repair) stray = "--repair";
  if (options.skipUnknown) stray = "--skip-unknown";
  if (options.rules) stray = "--rules";
  if (options.accounts) stray = "--accounts";
  if (options.account) stray = "--account";
  if (options.name) stray = "--name";
  if (options.from) stray = "--from";
  if (options.to) stray = "--to";
  if (options.date) stray = "--date";
  if (options.cp437) stray = "--cp437";
  if (history && options.apply) stray = "--apply";
  if (!history && options.month) stray = "--month";
  if (!history && options.since) stray = "--since";
  if (!stray.empty()) throw UsageError(command + " takes no " + stray);
  if (options.words.size() > 2) throw UsageError(command + " takes at most one change number");
  const int number = options.words.size() == 2 ? ChangeNumber(options.words[1]) : 0;
  if (!history) {
    if (options.apply) return UndoChange(options.books, number, true, out);
    std::string text;
    int status = exit_status::kOk;
    ReadCommittedSet(options.books, [&](const std::filesystem::path& readDir) {
      std::ostringstream buffer;
      status = UndoChange(readDir, number, false, buffer);
      text = std::move(buffer).str();
    });
    WriteOutput(out, text);
    return status;
  }
  HistoryOptions show;
  show.number = number;
  if (options.month) {
    show.month = UpperCase(*options.month);
    static const std::regex month("^(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|DEC)$");
    if (!std::regex_match(show.month, month)) throw UsageError("--month needs a month as JAN ... DEC");
  }
  if (options.since) {
    static const std::regex date(R"(^\d{4}-\d{2}-\d{2}$)");
    if (!std::regex_match(*options.since, date)) throw UsageError("--since needs a date as YYYY-MM-DD");
    show.since = *options.since;
  }
  if (!std::filesystem::is_directory(options.books))
    throw CommandFailure("no books folder " + options.books.string());
  std::string text;
  int status = exit_status::kOk;
  ReadCommittedSet(options.books, [&](const std::filesystem::path&) {
    std::ostringstream buffer;
    status = ShowHistory(options.books, show, buffer);
    text = std::move(buffer).str();
  });
  if (!ShowThroughPager(out, text)) WriteOutput(out, text);
  return status;
}

}  // namespace tallimon
