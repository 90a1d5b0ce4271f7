// The run: the ledger state, the screen, the books folder and the devices.
// Every screen procedure takes it by reference; tests build their own.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "console/menu_loop.h"
#include "console/text_screen.h"
#include "books/devices.h"
#include "books/ledger_state.h"

namespace tallimon {

struct Program {
  Program(Terminal& terminal, Printer& printerDevice, Clock& clockDevice, std::filesystem::path folder);

  LedgerState state;
  TextScreen screen;
  std::filesystem::path dataDir;
  // The books folder by its full path as it was at start: a folder deleted
  // while the program runs has no path left to ask the system for.
  std::string folderText;
  Printer& printer;
  Clock& clock;
  // Menus that remember their highlight across visits, by menu name.
  std::map<std::string, MenuMemory> menus;
  // Called after each save of the working month and the summary has put
  // both on disk; the stress trials compare the books on disk with the
  // books in memory here. Empty in the real program.
  std::function<void()> afterSave;
};

}  // namespace tallimon
