// The history's two commands: "tallimon history", a reader that lists the
// change sets, and "tallimon undo", which shows and (with --apply) commits
// the inverse of one change set.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

namespace tallimon {

struct HistoryOptions {
  std::string month;  // MMM: only change sets touching that month
  std::string since;  // YYYY-MM-DD: only change sets from that day on
  int number = 0;     // one change set, shown whole
};
// The listing of one committed set of the books (as a reader beside open
// screens), written to out as it is made, or given whole to the pager;
// the exit status.
int ShowHistory(const std::filesystem::path& dir, const HistoryOptions& options, std::ostream& out);
// The same listing appended to text, of the books as they stand.
int ListHistory(const std::filesystem::path& dir, const HistoryOptions& options, std::string& text);

// N 0: the newest change set not yet taken back.
int UndoChange(const std::filesystem::path& dir, int number, bool apply, std::ostream& out);

}  // namespace tallimon

namespace tallimon {

struct CommandOptions;
// The command line's "history ..." or "undo ...": options checked, then
// ShowHistory as a reader beside open screens, or UndoChange.
int HistoryCommand(const CommandOptions& options, std::ostream& out);

}  // namespace tallimon
