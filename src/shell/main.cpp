// The entry point: wires the real terminal, the printer file, the system
// clock and the current directory into a Program and runs it. Takes no
// arguments; the books are the files of the directory it is started in.
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "console/ncurses_terminal.h"
#include "datafiles/books_store.h"
#include "datafiles/file_printer.h"
#include "shell/errors.h"
#include "shell/main_menu.h"
#include "shell/program.h"

namespace tallimon {
namespace {

// Today's date from the system, as report headings print it.
class SystemClock : public Clock {
 public:
  std::string DateText() override {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    if (std::strftime(text, sizeof text, "%m-%d-%Y", &local) == 0) return "00-00-0000";
    return text;
  }
};

int Run() {
  // The books folder by a relative name, so that the program keeps working
  // on the same folder if it is renamed or moved while the program runs; its
  // absolute path would then name nothing, and the next save would fail.
  const std::filesystem::path books = ".";
  // One program per books folder, taken before any file is read or the
  // screen is touched; held until the program ends.
  BooksLock lock(books);
  NcursesTerminal terminal;
  FilePrinter printer(books / "PRINTER.TXT");
  SystemClock clock;
  Program program(terminal, printer, clock, books);
  return RunTallimon(program);
}

}  // namespace
}  // namespace tallimon

int main() {
  try {
    return tallimon::Run();
  } catch (const tallimon::BooksBusy& busy) {
    std::cerr << "tallimon: " << busy.what() << '\n';
    return 3;
  } catch (const tallimon::ProgramEnd& end) {
    tallimon::RestoreTerminalNow();
    std::cerr << end.what() << '\n';
    return 1;
  } catch (const std::exception& error) {
    tallimon::RestoreTerminalNow();
    std::cerr << "tallimon: " << error.what() << '\n';
    return 2;
  } catch (...) {
    tallimon::RestoreTerminalNow();
    std::cerr << "tallimon: unexpected failure\n";
    return 2;
  }
}
