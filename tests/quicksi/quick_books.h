// Test books for the quick S/I screens: a Program over a temporary folder
// whose terminal also records what was on show when the program paused or
// waited for a key, and a month (JAN) with S/I titles and totals.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "shell/program.h"
#include "support/scripted_terminal.h"

namespace tallimon::testing {

// What the program had on its three pages while it waited for a key.
struct WaitSnapshot {
  std::array<Page, 3> pages;
  int active = 0;
  int visible = 0;
  CursorState cursor;
  std::size_t presentsBefore = 0;  // how many pages had been presented
};

class RecordingTerminal : public ScriptedTerminal {
 public:
  std::string PollKey(int timeoutMs) override {
    if (timeoutMs > 0) pauseFrames.push_back(lastShown);
    if (timeoutMs < 0 && recordWaits && screen != nullptr)
      waits.push_back({{screen->PageCells(0), screen->PageCells(1), screen->PageCells(2)},
                       screen->ActivePage(),
                       screen->VisiblePage(),
                       screen->Cursor(),
                       shown.size()});
    return ScriptedTerminal::PollKey(timeoutMs);
  }
  void Present(const Page& page, const CursorState& cursor) override {
    ScriptedTerminal::Present(page, cursor);
    if (recordWaits) shown.push_back(page);
  }

  const TextScreen* screen = nullptr;
  bool recordWaits = false;
  std::vector<Page> pauseFrames;     // the page on show at each pause
  std::vector<WaitSnapshot> waits;   // every key wait, when recordWaits
  std::vector<Page> shown;           // every page presented, when recordWaits
};

// Row text of a recorded page, 80 characters.
inline std::string RowOf(const Page& page, int row) {
  std::string text;
  for (const Cell& cell : page[static_cast<std::size_t>(row - 1)]) text.push_back(static_cast<char>(cell.ch));
  return text;
}

// Characters of a row from a column on.
inline std::string TextAt(const Page& page, int row, int col, int length) {
  return RowOf(page, row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(length));
}

inline const Cell& CellOf(const Page& page, int row, int col) {
  return page[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

struct QuickBooks {
  QuickBooks() : program(terminal, printer, clock, dir.Path()), state(program.state), screen(program.screen) {
    terminal.screen = &screen;
    state.StartMonth = 1;
    BuildMonthNames(state);
    state.CompanyName = PadTo("Corner Shop", 20);
    state.CurrentYear = "2026";
    state.WorkingMonth = "JAN";
    state.MonthColumn = 2;
    for (int a = 1; a <= kSIAccounts; ++a) state.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  }

  // Gives a day an amount (on top of what it holds) with the month totals
  // kept as the menu keeps them.
  void Hold(int day, int account, double amount) {
    state.QuickAmounts(day, account) += amount;
    state.QuickMonthTotals(account) += amount;
    state.SITotals(account, state.MonthColumn) += amount;
  }

  // A detailed part of an account's month total.
  void Detailed(int account, double amount) {
    state.DetailedMonthTotals(account) += amount;
    state.SITotals(account, state.MonthColumn) += amount;
  }

  // Queues each field's text followed by Enter.
  void Fields(std::initializer_list<std::string> fields) {
    for (const auto& field : fields) {
      terminal.Type(field);
      terminal.Keys({keys::kEnter});
    }
  }

  // The page on show now.
  const Page& Shown() const { return screen.PageCells(screen.VisiblePage()); }

  TempDir dir;
  RecordingTerminal terminal;
  MemoryPrinter printer;
  FixedClock clock;
  Program program;
  LedgerState& state;
  TextScreen& screen;
};

}  // namespace tallimon::testing
