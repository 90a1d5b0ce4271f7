// The run's state and devices, put together.
#include "shell/program.h"

#include <utility>

#include "books/errors.h"

namespace tallimon {

Program::Program(Terminal& terminal, Printer& printerDevice, Clock& clockDevice, std::filesystem::path folder)
    : screen(terminal),
      dataDir(std::move(folder)),
      folderText(FolderText(dataDir)),
      printer(printerDevice),
      clock(clockDevice) {}

}  // namespace tallimon
