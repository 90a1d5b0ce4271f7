// Test fixtures of the ledgers: a Program over a terminal that also keeps
// what the screen looked like each time the program waited for a key, and
// small builders of entries and books.
#pragma once

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/scripted_terminal.h"

namespace tallimon::testing {

// The three pages and the page numbers at one key wait.
struct ScreenShot {
  std::array<Page, 3> pages;
  int active = 0;
  int visible = 0;
  CursorState cursor;

  std::string Row(int page, int row) const {
    std::string text;
    for (const Cell& cell : pages[static_cast<std::size_t>(page)][static_cast<std::size_t>(row - 1)])
      text.push_back(static_cast<char>(cell.ch));
    return text;
  }
  std::string Row(int row) const { return Row(visible, row); }
  const Cell& At(int row, int col) const {
    return pages[static_cast<std::size_t>(visible)][static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  }
  // The visible row from column col, count characters.
  std::string Text(int row, int col, int count) const { return Row(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(count)); }
};

class SnoopingTerminal : public ScriptedTerminal {
 public:
  std::string PollKey(int timeoutMs) override {
    if (screen != nullptr && recording) {
      ScreenShot shot;
      for (int p = 0; p < 3; ++p) shot.pages[static_cast<std::size_t>(p)] = screen->PageCells(p);
      shot.active = screen->ActivePage();
      shot.visible = screen->VisiblePage();
      shot.cursor = screen->Cursor();
      shots.push_back(shot);
    }
    return ScriptedTerminal::PollKey(timeoutMs);
  }

  const TextScreen* screen = nullptr;
  bool recording = true;
  std::vector<ScreenShot> shots;
};

// A Program like TestProgram's, over the snooping terminal.
struct LedgerProgram {
  LedgerProgram() : program(terminal, printer, clock, dir.Path()), state(program.state), screen(program.screen) {
    terminal.screen = &program.screen;
    state.StartMonth = 1;
    BuildMonthNames(state);
    state.WorkingMonth = "JAN";
    state.MonthColumn = 2;
  }

  // True when some key wait showed the text at (row, col) of the visible page.
  bool Showed(int row, int col, const std::string& text) const {
    for (const auto& shot : terminal.shots)
      if (shot.Text(row, col, static_cast<int>(text.size())) == text) return true;
    return false;
  }

  TempDir dir;
  SnoopingTerminal terminal;
  MemoryPrinter printer;
  FixedClock clock;
  Program program;
  LedgerState& state;
  TextScreen& screen;
};

inline EntryRecord Entry(int day, const std::string& paidTo, int account, double amount,
                         const std::string& check = "", const std::string& comment = "") {
  EntryRecord record;
  record.Day = static_cast<std::int16_t>(day);
  record.PaidTo = PadTo(paidTo, kPaidToWidth);
  record.Comment = PadTo(comment, kCommentWidth);
  record.Check = PadTo(check, kCheckWidth);
  record.Account = static_cast<std::int16_t>(account);
  record.Amount = amount;
  return record;
}

}  // namespace tallimon::testing
