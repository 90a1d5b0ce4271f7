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
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datafiles/books_lock.h"
#include "shell/ledger_state.h"

namespace tallimon {

// One file of a commit: its name in the books folder and its new bytes.
struct FileImage {
  std::string name;
  std::string bytes;
};

inline constexpr const char* kCommitRecordName = ".tallimon-commit";
// Where the new-year set-up assembles its copy of last year before the copy
// is renamed into the folder named after the year.
inline constexpr const char* kKeepStagingName = ".tallimon-keep.tmp";

// Replaces the named files in dir as one step (see above). Throws FileError
// with the mapped failure code; a failure before the record is in place
// leaves every old file as it was and no temporary behind.
void CommitFiles(const std::filesystem::path& dir, const std::vector<FileImage>& files);

// At start-up, under the books' lock: carries out a commit whose record is
// whole, then removes every temporary file a killed save left behind.
// Only a writer recovers; a reader reads the set the record promises.
void RecoverBooks(const std::filesystem::path& dir);

// What a commit record left in dir promises, as recovery would decide it:
// for each file of a decided commit whose new bytes still stand under a
// temporary name, that name (file -> temporary). Empty when there is no
// record, or one that is not whole or not decided: the files stand as they
// are. Reads only; a reader uses it to see the set a writer will finish.
std::map<std::string, std::string> PromisedTemporaries(const std::filesystem::path& dir);

// The files whose bytes differ from what dir holds now: a file that
// already holds its new bytes needs no writing (quitting, or changing
// month, with nothing changed writes nothing). A file that cannot be read
// counts as changed.
std::vector<FileImage> ChangedFiles(const std::filesystem::path& dir, std::vector<FileImage> files);

// The working month's file and the summary, saved as one commit of those
// of them that changed; nothing at all when neither did.
void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month);

}  // namespace tallimon
