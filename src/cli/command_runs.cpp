// The commands the table runs, over the code of their own rooms: each has
// its options checked as its own already, and checks its words here.
#include "cli/command_runs.h"

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "cli/check_command.h"
#include "cli/command_help.h"
#include "cli/command_table.h"
#include "cli/print_command.h"
#include "command/books_access.h"
#include "command/command_text.h"
#include "datafiles/books_store.h"
#include "export/export_commands.h"
#include "export/export_html.h"
#include "history_commands/history_command.h"
#include "import/import_command.h"

namespace tallimon {

int ReadingCommand(const std::filesystem::path& dir, std::ostream& out,
                   const std::function<int(const std::filesystem::path&, std::ostream&)>& run) {
  int status = exit_status::kOk;
  std::string text;
  ReadCommittedSet(dir, [&](const std::filesystem::path& readDir) {
    std::ostringstream buffer;
    status = run(readDir, buffer);
    text = std::move(buffer).str();
  });
  WriteOutput(out, text);
  return status;
}

int RunCheck(const CommandOptions& options, std::ostream& out, Clock&) {
  if (options.words.size() > 1) throw UsageError("check takes no argument '" + options.words[1] + "'");
  // --repair saves: it is a writer, refused while another one runs.
  if (options.repair) return CheckBooks(options.books, true, out);
  return ReadingCommand(options.books, out,
                        [&](const std::filesystem::path& dir, std::ostream& o) { return CheckBooks(dir, false, o); });
}

int RunExport(const CommandOptions& options, std::ostream& out, Clock& clock) {
  const bool html = options.words.size() == 2 && options.words[1] == "html";
  // The page's date may be given, as a heading's; the other two have none.
  if (!html && options.date) throw UsageError("export takes no --date");
  if (options.words.size() != 2 || (options.words[1] != "journal" && options.words[1] != "csv" && !html))
    throw UsageError("export needs 'journal', 'csv' or 'html'");
  if (!html) {
    // The year is read from one committed set first and then written
    // out as it is made: no copy of the output is held.
    const std::unique_ptr<BookYear> year = ReadBookYear(options.books);
    if (options.words[1] == "journal")
      ExportJournal(*year, out);
    else
      ExportCsv(*year, out);
    return exit_status::kOk;
  }
  return ReadingCommand(options.books, out, [&](const std::filesystem::path& dir, std::ostream& o) {
    CommandOptions reading = options;
    reading.books = dir;
    return ExportHtmlCommand(reading, o, clock);
  });
}

int RunPrint(const CommandOptions& options, std::ostream& out, Clock& clock) {
  return ReadingCommand(options.books, out, [&](const std::filesystem::path& dir, std::ostream& o) {
    CommandOptions reading = options;
    reading.books = dir;
    return PrintReport(reading, o, clock);
  });
}

int RunImport(const CommandOptions& options, std::ostream& out, Clock&) {
  if (options.words.size() != 2) throw UsageError("import needs one statement file");
  ImportOptions import{options.books, options.words[1], std::nullopt, options.apply, options.skipUnknown,
                       options.account};
  if (options.rules) import.rules = *options.rules;
  // --apply saves, so it is a writer; the preview reads one committed set
  // itself, after the statement, and writes its listing as it goes.
  return ImportStatement(import, out);
}

int RunHistory(const CommandOptions& options, std::ostream& out, Clock&) { return HistoryCommand(options, out); }

int RunHelp(const CommandOptions& options, std::ostream& out, Clock&) {
  if (options.words.size() > 2) throw UsageError("help takes one command");
  if (options.words.size() == 1) {
    WriteProgramHelp(out);
    return exit_status::kOk;
  }
  const Command* command = FindCommand(options.words[1]);
  if (command == nullptr) NoSuchCommand(options.words[1]);
  WriteOutput(out, CommandHelpText(*command));
  return exit_status::kOk;
}

}  // namespace tallimon
