// The books folder as a whole: a save that changes several files puts them
// all in place as one step. Who may save when is books_lock.h's.
//
// A commit writes every new file under a unique temporary name and flushes
// it, writes and flushes the commit record ".tallimon-commit" naming each
// temporary file, the file it replaces and a check of its bytes, flushes
// the folder, renames them all into place, flushes the folder and removes
// the record. A program killed, or a machine cut off, at any instant leaves
// either no record or a record whose files are not all there (the old files
// stand, the temporaries are dropped at the next start) or a record the
// next start carries out. So after a restart the set is all old or all new.
#pragma once

#include <filesystem>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafiles/books_lock.h"
#include "history/change_kind.h"
#include "books/errors.h"
#include "books/ledger_state.h"

namespace tallimon {

// One file of a commit: its name in the books folder and its new bytes.
struct FileImage {
  std::string name;
  std::string bytes;
};

inline constexpr const char* kCommitRecordName = ".tallimon-commit";

// A commit record that names, under a temporary's name, something no save
// made (a link, a pipe, a folder, a file with other names): carried out it
// would put that in the books. The message says what was found and that
// nothing was changed.
class UntrustedCommit : public DamagedFile {
 public:
  explicit UntrustedCommit(const std::string& message)
      : DamagedFile(message, kCommitRecordName, 0, "a temporary that no save made") {}
};
// Where the new-year set-up assembles its copy of last year before the copy
// is renamed into the folder named after the year.
inline constexpr const char* kKeepStagingName = ".tallimon-keep.tmp";

// Replaces the named files in dir as one step (see above). Throws FileError
// with the mapped failure code; a failure before the record is in place
// leaves every old file as it was and no temporary behind.
void CommitFiles(const std::filesystem::path& dir, const std::vector<FileImage>& files);

// At start-up, under the books' lock: carries out a commit whose record is
// whole and decided (or cuts its change set off the history when it was
// not decided), cuts off the torn remains of a change set that no record
// promises, then removes every temporary file a killed save left behind,
// and flushes the folder if it removed anything. A whole change set is
// never cut without a record that proves it unfinished. Only a writer
// recovers; a reader reads the set the record promises. Throws
// UntrustedCommit, having changed nothing, for a record whose temporary is
// anything but a plain file of the program's making.
void RecoverBooks(const std::filesystem::path& dir);

// What a commit record left in dir promises, as recovery would decide it:
// for each file of a decided commit whose new bytes still stand under a
// temporary name, that name (file -> temporary). Empty when there is no
// record, or one that is not whole or not decided: the files stand as they
// are. Reads only; a reader uses it to see the set a writer will finish.
// Throws UntrustedCommit as RecoverBooks does.
std::map<std::string, std::string> PromisedTemporaries(const std::filesystem::path& dir);

// The files whose bytes differ from what dir holds now: a file that
// already holds its new bytes needs no writing (quitting, or changing
// month, with nothing changed writes nothing). A file that cannot be read
// counts as changed.
std::vector<FileImage> ChangedFiles(const std::filesystem::path& dir, std::vector<FileImage> files);

// The working month's file and the summary, saved as one commit of those
// of them that changed; nothing at all when neither did.
void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month);

// A commit of the files that is also told in the books' history,
// HISTORY.TXT (history/history_file.h), in the same step: what is the
// screen or command that made the change ("P/E menu", "import may.csv").
// The change set goes on the end of the history; the commit record
// promises its size and check, so that recovery either keeps both the new
// files and the change set or neither. Files whose bytes do not change are
// not told; when none changes, nothing is added. A history that is damaged
// at its end is left as it is (check reports it) and the files are
// committed all the same. kind is what made the change, recorded with it;
// a new year (the new-year set-up) begins the history anew with this
// change (last year's stays in its kept copy).
void CommitChange(const std::filesystem::path& dir, const std::vector<FileImage>& files, std::string_view what,
                  ChangeKind kind);
void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month,
                         std::string_view what);

// check --repair: the files (name, the check the history last gave them)
// found changed outside the program, told in the history as a change of
// their own; the files themselves are left as they are.
void RecordOutsideChanges(const std::filesystem::path& dir, const std::vector<std::pair<std::string, std::string>>& files,
                          std::string_view what);

// How much of the committed history's file (CommittedHistoryPath) belongs
// to the committed books: its size, or less when a commit record left by a
// killed writer promised a change set that its commit never decided, or
// when it ends in the torn remains of one. nullopt when the whole file
// does.
std::optional<std::uintmax_t> CommittedHistorySize(const std::filesystem::path& dir);

// The file that holds the committed history: HISTORY.TXT, or the history
// a decided record puts in its place (a new year's, still under its
// temporary name until its rename). CommittedHistorySize gives how much
// of it is committed.
std::filesystem::path CommittedHistoryPath(const std::filesystem::path& dir);

// The committed history's bytes, as the next writer's recovery will leave
// them (for a reader's private copy of a standing record's set). "" when
// there is none, or it holds no change.
std::string CommittedHistoryBytes(const std::filesystem::path& dir);

}  // namespace tallimon
