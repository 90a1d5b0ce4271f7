// The error trap and the Esc abort.
#include "shell/error_trap.h"
#include "text/visible_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>

namespace tallimon {

namespace {

// The cells of row 25 that the message and "Hit any key to continue."
// span, from column 5.
constexpr int kMessageWidth = 70;

// Row 25's text for a code. Every code has one, so that no fault is ever
// shown as a bare "Hit any key to continue.": a code outside the table of
// the printer's and the disk's faults is some other failure of a file or
// folder step (something other than a file where a file should go, a name
// the system refuses), which the user can only put right in the folder.
const char* RowMessage(int code) {
  switch (code) {
    case failure::kDeviceTimeout:
    case failure::kDeviceFault:
    case failure::kOutOfPaper:
      return "Please check printer/paper.";
    case failure::kDiskFull:
    case failure::kTooManyFiles:
    case failure::kPermissionDenied:
    case failure::kDiskNotReady:
    case failure::kDiskMedia:
      return "Please check disk/drive.";
    case failure::kUnexpected:
      return "Unexpected failure; back to main menu.";
    default:
      return "Please check the books folder.";
  }
}

// A folder as the messages name it. The books folder itself, once deleted,
// is named by the path it had at start rather than as ".".
std::string FolderNamed(const Program& program, const std::filesystem::path& folder) {
  const std::string text = FolderText(folder);
  if (!text.starts_with('/') && (folder == program.dataDir || folder == "." || folder.empty())) return program.folderText;
  return text;
}

// The line after "File is missing...": which file, in which folder, and how
// new books are begun. A name of the program's own (a temporary file, the
// commit record, all starting with ".") is missing only when the folder
// itself has gone.
std::string MissingFileLine(const Program& program, const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : program.dataDir;
  if (name.empty() || name.front() == '.') return "The books folder " + FolderNamed(program, folder) + " was not found.";
  return VisibleName(name) + " was not found in " + FolderNamed(program, folder) +
         ". To start new books, copy the starter books into this folder (tallimon --help shows where they are).";
}

// Writes the text from the cursor's row on, broken between words to the
// screen's width.
void WriteWrapped(TextScreen& screen, const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    // At most 79 cells a row: a full row of 80 would carry the cursor on to
    // the next row by itself, and the line end would then leave a row blank.
    std::size_t end = std::min(text.size(), start + kScreenCols - 1);
    if (end < text.size()) {
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    screen.WriteLine(std::string_view(text).substr(start, end - start));
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
}

void Trap(Program& program, int code, const std::filesystem::path& file) {
  TextScreen& screen = program.screen;
  screen.SetColour(7, 4);
  screen.SetEscTrap(false);
  // A report that failed half-way lets go of the printer; the next line
  // sent opens it again.
  program.printer.EndReport();
  if (code == failure::kFileNotFound) {
    screen.SetColour(7, 0);
    screen.ClearPage();
    screen.SetColour(7, 4);
    screen.PlaceCursor(1, 1);
    screen.WriteLine(kFileMissingMessage);
    const std::string detail = MissingFileLine(program, file);
    WriteWrapped(screen, detail);
    screen.SetColour(7, 0);
    throw ProgramEnd(kFileMissingMessage, detail);
  }
  // The message goes over whatever row 25 held (on some screens a box's
  // bottom edge), which is put back when the message goes: the step that
  // is done again may not draw it anew.
  const int page = screen.ActivePage();
  std::array<Cell, kMessageWidth> covered;
  for (int i = 0; i < kMessageWidth; ++i) covered[static_cast<std::size_t>(i)] = screen.CellAt(page, 25, 5 + i);
  screen.PlaceCursor(25, 5);
  screen.Write(RowMessage(code));
  screen.PlaceCursor(25, 45);
  screen.Write("Hit any key to continue.");
  screen.SetColour(7, 0);
  screen.WaitKey();
  screen.PlaceCursor(25, 5);
  for (const Cell& cell : covered) {
    screen.SetColour(cell.fg, cell.bg);
    screen.Write(std::string(1, static_cast<char>(cell.ch)));
  }
  screen.SetColour(7, 0);
}

}  // namespace

bool SayIfNothingCanBeSaved(Program& program) {
  const std::filesystem::path& dir = program.dataDir;
  // As the process itself is let: root may write to a folder of mode 0555,
  // not to a read-only disk.
  if (::faccessat(AT_FDCWD, dir.empty() ? "." : dir.c_str(), W_OK, AT_EACCESS) == 0) return false;
  if (errno != EACCES && errno != EROFS && errno != EPERM) return false;
  TextScreen& screen = program.screen;
  screen.SetColour(7, 0);
  screen.ClearPage();
  screen.SetColour(7, 4);
  screen.PlaceCursor(1, 1);
  WriteWrapped(screen, "Nothing can be saved in the books folder " + FolderNamed(program, dir) +
                           ": the program may not write there. The screens can still be used to look at the books.");
  screen.SetColour(7, 0);
  screen.WriteLine("");
  screen.SetColour(7, 4);
  screen.Write("Hit any key to continue.");
  screen.SetColour(7, 0);
  screen.ShowCursor(false);
  screen.WaitKey();
  screen.ClearPage();
  return true;
}

void ErrorTrap(Program& program, int code) { Trap(program, code, {}); }

void ErrorTrap(Program& program, const FileError& error) { Trap(program, error.Code(), error.File()); }

void NameTheFolder(const Program& program, DamagedFile& damaged) {
  if (damaged.Detail().empty())
    damaged.SetDetail("The file is " + VisibleName(damaged.File()) + " in the folder " + FolderNamed(program, program.dataDir) + ".");
}

void RetryStep(Program& program, const std::function<void()>& step) {
  for (;;) {
    try {
      step();
      return;
    } catch (const FileError& error) {
      ErrorTrap(program, error);
    }
  }
}

void RunMenuFromMain(Program& program, const std::function<void()>& menu) {
  for (;;) {
    try {
      menu();
      return;
    } catch (const FileError& error) {
      ErrorTrap(program, error);
    } catch (const ProgramEnd&) {
      throw;
    } catch (const std::exception&) {
      // Any other failure inside the menu is trapped too. Such a failure
      // may come back each time the menu opens, so after the key the user is
      // on the main menu, where the books in memory can still be saved by
      // quitting.
      ErrorTrap(program, failure::kUnexpected);
      return;
    }
  }
}

void PrintReportLine(Program& program, std::string_view text) {
  try {
    program.screen.CheckEscTrap();
  } catch (const TerminalClosed&) {
    // Told to stop (or the window closed) half-way through a report: its
    // page is ended as the Esc abort ends it, so that the next report starts
    // on a fresh sheet; the books are saved on the way out as on any stop.
    // There is no screen left to report a printer fault on, and it must not
    // keep the books from being saved.
    try {
      program.printer.PrintLine("\f");
    } catch (const FileError&) {
    }
    throw;
  }
  program.printer.PrintLine(text);
}

void FinishEscAbort(Program& program) {
  RetryStep(program, [&] { program.printer.PrintLine("\f"); });
  program.printer.EndReport();
  program.screen.SetEscTrap(false);
  program.screen.SetColour(7, 0);
  program.screen.ClearPage();
}

}  // namespace tallimon
