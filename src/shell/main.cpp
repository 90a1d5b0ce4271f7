// The entry point. With no arguments (or only -C DIR) it wires the real
// terminal, the printer file, the system clock and the books folder into a
// Program and opens the screens; with a command or --help/--version it
// hands over to the command line, which never takes the terminal.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "command/books_access.h"
#include "command/command_text.h"
#include "cli/command_line.h"
#include "cli/system_clock.h"
#include "console/ncurses_terminal.h"
#include "datafiles/books_store.h"
#include "datafiles/file_printer.h"
#include "books/errors.h"
#include "shell/main_menu.h"
#include "shell/program.h"
#include "text/visible_name.h"

namespace tallimon {
namespace {

// Descriptors 0, 1 and 2 open, each that was closed now on /dev/null (see
// main); false when /dev/null cannot be opened.
bool OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd) return false;
  }
  return true;
}

int RunScreens(const std::filesystem::path& folder) {
  // The books folder by a relative name, so that the program keeps working
  // on the same folder if it is renamed or moved while the program runs; its
  // absolute path would then name nothing, and the next save would fail.
  // -C DIR makes DIR the current folder first.
  if (folder != "." && ::chdir(folder.c_str()) != 0) {
    std::cerr << "tallimon: cannot open the books folder " << tallimon::VisibleName(folder.string()) << ": " << std::strerror(errno) << '\n';
    return exit_status::kFailed;
  }
  const std::filesystem::path books = ".";
  // The screens are the books' writer: one at a time, the lock taken before
  // any file is read or the screen is touched and held until the program
  // ends. Commands that only read may run beside them. Screens that may
  // not save (the folder is read-only to this user) take no lock: they
  // would only keep the writers out.
  std::optional<BooksLock> lock;
  if (MayWriteBooks(books)) lock.emplace(books);
  // PRINTER.TXT may be a pipe to a spooler: if its reader goes away the
  // write fails and the error trap reports a printer fault, where the
  // default signal would end the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  NcursesTerminal terminal;
  FilePrinter printer(books / "PRINTER.TXT");
  SystemClock clock;
  Program program(terminal, printer, clock, books);
  const int status = RunTallimon(program);
  // Q on the size notice is a quit like the main menu's, and ends as one.
  return terminal.QuitFromNotice() ? 0 : status;
}

}  // namespace
}  // namespace tallimon

int main(int argc, char* argv[]) {
  // Before any file is opened: a standard descriptor left closed would be
  // the number the first file opened gets, and the output meant for it (a
  // CSV, a message) would land in that file. A closed one is opened on
  // /dev/null the wrong way round (as gnulib's stdopen does), so that
  // output to a closed standard output fails and is reported, not lost.
  if (!tallimon::OpenStandardDescriptors()) return 2;
  tallimon::CommandOptions options;
  try {
    options = tallimon::ParseCommandLine(argc, argv);
  } catch (const tallimon::UsageError& error) {
    return tallimon::ReportUsageError(error, std::cerr);
  }
  if (!tallimon::OpensScreens(options)) {
    // The output through a buffer of the program's own, still as std::cout
    // (the history's pager is for standard output alone and knows it so),
    // put back before the buffer goes, what is left in it written first, as
    // the library's own flush at exit would have.
    tallimon::DescriptorOutput output(STDOUT_FILENO);
    std::streambuf* const library = std::cout.rdbuf(&output);
    tallimon::SystemClock clock;
    const int status = tallimon::RunCommand(options, std::cout, std::cerr, clock);
    output.pubsync();
    std::cout.rdbuf(library);
    return status;
  }
  try {
    return tallimon::RunScreens(options.books);
  } catch (const tallimon::BooksBusy& busy) {
    std::cerr << "tallimon: " << tallimon::VisibleLines(busy.what()) << '\n';
    return tallimon::exit_status::kBooksBusy;
  } catch (const tallimon::ProgramEnd& end) {
    tallimon::RestoreTerminalNow();
    std::cerr << tallimon::VisibleLines(end.what()) << '\n';
    return 1;
  } catch (const std::exception& error) {
    tallimon::RestoreTerminalNow();
    std::cerr << "tallimon: " << tallimon::VisibleLines(error.what()) << '\n';
    return 2;
  } catch (...) {
    tallimon::RestoreTerminalNow();
    std::cerr << "tallimon: unexpected failure\n";
    return 2;
  }
}
