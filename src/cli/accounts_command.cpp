// tallimon accounts: the account numbers with their titles, one a line, as
// "P/E 12  Rent": the P/E accounts 1-60, then the S/I accounts 1-15. The
// titles are the books' bytes shown in UTF-8, each control byte as its
// glyph, so a title sends the terminal no command.
#include <iomanip>
#include <sstream>

#include "cli/command_runs.h"
#include "command/books_access.h"
#include "command/command_text.h"

namespace tallimon {

namespace {

void WriteAccount(std::ostringstream& out, std::string_view kind, int account, std::string_view title) {
  out << kind << ' ' << std::setw(2) << account;
  const std::string text = Utf8FromCp437(TrimTrailing(title));
  if (!text.empty()) out << "  " << text;
  out << '\n';
}

}  // namespace

int RunAccounts(const CommandOptions& options, std::ostream& out, Clock&) {
  if (options.words.size() > 1) throw UsageError("accounts takes no argument '" + options.words[1] + "'");
  return ReadingCommand(options.books, out, [](const std::filesystem::path& dir, std::ostream& o) {
    const CommandBooks books(dir);
    const LedgerState& state = books.State();
    std::ostringstream text;
    for (int a = 1; a <= kPEAccounts; ++a) WriteAccount(text, "P/E", a, state.PETitles(a));
    for (int a = 1; a <= kSIAccounts; ++a) WriteAccount(text, "S/I", a, state.SITitles(a));
    WriteOutput(o, text.str());
    return exit_status::kOk;
  });
}

}  // namespace tallimon
