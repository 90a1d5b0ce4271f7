// The books folder as a whole: a save that changes several files puts them
// all in place as one step. Who may save when is books_lock.h's.
//
// A commit writes every new file under a unique temporary name and flushes
// it, then writes the commit record ".tallimon-commit" naming each
// temporary file and the file it replaces, renames them all into place,
// flushes the folder and removes the record. A program killed at any
// instant leaves either no record (the old files stand, the temporaries
// are dropped at the next start) or a whole record, which the next start
// carries out. So after a restart the set is all old or all new.
#pragma once

#include <filesystem>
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

// The (temporary, file) pairs of a commit record's text, in order; empty
// when the record is not whole or names anything but plain names with the
// temporary first. Such a record promises nothing: recovery removes it.
std::vector<std::pair<std::string, std::string>> CommitRecordPairs(const std::string& text);

// The working month's file and the summary, saved as one commit.
void SaveMonthAndSummary(const LedgerState& state, const std::filesystem::path& dir, std::string_view month);

}  // namespace tallimon
