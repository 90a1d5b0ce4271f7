// The twelve monthly files JAN.TMD .. DEC.TMD: P/E entries, detailed S/I
// entries, 465 quick amounts and 31 daily comments.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "books/ledger_state.h"

namespace tallimon {

// The month part of the state as the bytes of its file, deleted slots left
// out; and the file's name for a month abbreviation ("JAN" -> "JAN.TMD").
std::string MonthFileBytes(const LedgerState& state);
std::string MonthFileName(std::string_view month);
// Writes the month part of the state to <month>.TMD, leaving deleted slots
// out. The state is not changed.
void WriteMonthFile(const LedgerState& state, const std::filesystem::path& dir, std::string_view month);
// Clears the month part and loads WorkingMonth's file into it.
void ReadMonthFile(LedgerState& state, const std::filesystem::path& dir);
// Clears the month part of the given state and loads <month>.TMD into it;
// the search reads other months this way without touching the books.
void ReadMonthFileNamed(LedgerState& state, const std::filesystem::path& dir, std::string_view month);
// The same, giving back the file's bytes as they were read.
std::string ReadMonthFileKeepingBytes(LedgerState& state, const std::filesystem::path& dir, std::string_view month);

}  // namespace tallimon
