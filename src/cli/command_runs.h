// The functions the commands table runs, one a command, each once its
// options are known to be its own (command_table.h).
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>

#include "books/devices.h"
#include "command/command_options.h"

namespace tallimon {

int RunCheck(const CommandOptions& options, std::ostream& out, Clock& clock);
int RunExport(const CommandOptions& options, std::ostream& out, Clock& clock);
int RunPrint(const CommandOptions& options, std::ostream& out, Clock& clock);
int RunImport(const CommandOptions& options, std::ostream& out, Clock& clock);
int RunHistory(const CommandOptions& options, std::ostream& out, Clock& clock);  // history and undo
int RunAccounts(const CommandOptions& options, std::ostream& out, Clock& clock);
int RunHelp(const CommandOptions& options, std::ostream& out, Clock& clock);

// A command that only reads: run on one whole committed set of the books,
// also while another Tallimon has them open; its output is held until the
// set is known to be whole, as a commit that came between runs it again.
int ReadingCommand(const std::filesystem::path& dir, std::ostream& out,
                   const std::function<int(const std::filesystem::path&, std::ostream&)>& run);

}  // namespace tallimon
