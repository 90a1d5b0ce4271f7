// Taking back one change set: its told lines read into runs of lines and
// cells, each run's place now found by moving it through the change sets
// that followed, and the books' files with the change taken back.
//
// Taking back change set N works on the books as they stand now. An entry
// run it changed is found where N left it, moved by the runs later change
// sets added or removed before it; a later change set that touched the
// run itself refuses the undo, naming the entries. A later change set that
// was itself taken back, together with the undo that took it back, moves
// nothing. A quick amount, a comment or a title must still hold what N
// left there. A summary total goes back to its old value when it still
// holds N's, and otherwise is moved by what N moved it, so that later
// entries keep their share.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/history_reader.h"
#include "history/told_lines.h"

namespace tallimon {

// A run of lines of one part of a file that a change set replaced; its
// texts are views into the change set's bytes.
struct Run {
  int file = 0;  // among kHistoryBookNames
  FilePart part = FilePart::kLines;
  std::size_t at = 0;
  std::vector<std::string_view> gone, come;  // history forms (entries) or texts
  bool sorted = false;
  std::vector<std::size_t> order;  // sorted: old place (from 0) of each new one
  std::size_t comeCount = 0;
};

// One field text a change set replaced; index from 0 (among a month's
// quick amounts or comments, or the file's lines).
enum class CellKind { kQuick, kComment, kSummary, kTitle };
struct Cell {
  int file = 0;
  CellKind kind = CellKind::kQuick;
  std::size_t index = 0;
  std::string_view before, after, label;
};

struct UndoPlan {
  std::vector<Run> runs;
  std::vector<Cell> cells;
  std::vector<std::string_view> untakeable;  // lines no undo can take back
};

// The runs and cells of a change set's told lines (already checked by the
// reader: a line that does not read is one no undo can take back).
UndoPlan ReadUndoPlan(std::string_view told);

// Where each run of a plan stands now, or the conflict that stops it.
struct RunPlace {
  std::optional<std::size_t> at;
  std::string conflict;
};
std::vector<RunPlace> FirstPlaces(const UndoPlan& plan);
// Moves the places by one later change set that stands.
void MoveByLaterSet(const UndoPlan& plan, const ChangeSetView& later, std::vector<RunPlace>& places);

struct Undo {
  std::map<std::string, std::string> files;  // name -> new bytes
  std::vector<std::string> said;             // what it does, in words
  std::vector<std::string> conflicts;
};
// The books in dir with change set number taken back, its runs at places.
// Throws CommandFailure when a file it would write would not read as the
// program's own.
Undo PlanUndo(const std::filesystem::path& dir, int number, const UndoPlan& plan, const std::vector<RunPlace>& places);

}  // namespace tallimon
