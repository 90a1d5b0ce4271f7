// The upper part of the two ledger menus' screens: the P/E account titles,
// or the S/I titles with each account's detailed total and their sum.
#pragma once

#include "shell/program.h"

namespace tallimon {

// The 60 P/E titles in four columns on rows 1..16.
void DrawPETitlesScreen(Program& program);

// The 15 S/I titles with their detailed month totals on rows 1..16 and the
// total box at column 60; returns the sum shown in the box.
double DrawDetailedTitlesScreen(Program& program);

// One line of an S/I titles list (row account + 1): the number, the title
// and a month figure in black on white from column 40, whose overflow room
// ends at column 59 where the total box starts. Used by the detailed and
// the quick S/I menus.
void DrawSITitleLine(Program& program, int account, double figure);

// Rewrites one account's detailed total (accounts outside 1..15 are
// ignored).
void ShowDetailedAccount(Program& program, int account);

// Rewrites the sum in the total box (row 7, column 60).
void ShowDetailedSum(TextScreen& screen, double sum);

}  // namespace tallimon
