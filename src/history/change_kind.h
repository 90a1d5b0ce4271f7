// What made a change to the books, as a value: each change set records
// it beside the words people read ("Entering P/E", "import may.csv"), so
// that what the program does with a change (undo refuses to take back a
// new year) never hangs on how the change was worded.
#pragma once

#include <optional>
#include <string_view>

namespace tallimon {

enum class ChangeKind {
  kScreen,   // a save from the screens: a month, the titles
  kImport,   // tallimon import --apply
  kUndo,     // tallimon undo --apply
  kRepair,   // tallimon check --repair
  kNewYear,  // the new-year set-up, which begins the history anew
};

// The word a change set writes for the kind, and back (nullopt for a word
// the program does not write).
std::string_view ChangeKindWord(ChangeKind kind);
std::optional<ChangeKind> ChangeKindOfWord(std::string_view word);

}  // namespace tallimon
