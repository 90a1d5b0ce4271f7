// Sorting a month's entry table in place by one of six keys, and the sort
// menu that the two ledger menus open inside their box.
#pragma once

#include <functional>

#include "shell/program.h"

namespace tallimon {

// Sort keys, as numbered on the sort menu.
namespace sortkey {
inline constexpr int kDate = 1;
inline constexpr int kPaidTo = 2;
inline constexpr int kComment = 3;
inline constexpr int kCheck = 4;
inline constexpr int kAccount = 5;
inline constexpr int kAmount = 6;
}  // namespace sortkey

// One insertion pass over the chains of slots gap apart (slots 1..count).
void SortPass(int key, int count, int gap, EntryTable& table);

// Ascending by the key, gaps halving from count/2 down to 1. Records with
// equal keys end in the order these passes leave them, which users see.
void SortEntries(int key, int count, EntryTable& table);

// How the calling ledger menu redraws its screen: its titles screen, then
// (after the list was shown) a fresh box, then its header row.
struct LedgerRedraw {
  std::function<void()> titles;
  std::function<void()> header;
};

// The sort menu for one kind's table. sortMemory is the sort menu's last
// choice and highlight, kept by the ledger menu while it runs.
void SortMenu(Program& program, EntryKind kind, MenuMemory& sortMemory, const LedgerRedraw& redraw);

}  // namespace tallimon
