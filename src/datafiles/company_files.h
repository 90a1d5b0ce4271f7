// ACCTNAME.TMD (75 titles) and SUMMARY.TMD (company line and the 900
// stored monthly totals). Readers throw FileError (53 when missing) or
// DamagedFile; writers replace the file atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "books/ledger_state.h"

namespace tallimon {

inline constexpr const char* kTitlesFileName = "ACCTNAME.TMD";
inline constexpr const char* kSummaryFileName = "SUMMARY.TMD";

// The year a summary file may give, one rule for the screens, check, print,
// the exports and the import alike: four digits from 0001 to 9998 (a
// fiscal year that starts after January ends in the next calendar year,
// which must still have four digits), blanks around them allowed; or no
// year at all, all blanks, as old books may have. Gives the year, 0 for a
// blank one, -1 for any other text ("26", "20X6", "0000", "../."), which
// the reader refuses as damage.
int SummaryYear(std::string_view text);

// The bytes each writer puts in its file.
std::string TitlesFileBytes(const LedgerState& state);
std::string SummaryFileBytes(const LedgerState& state);

// Each reader gives back the file's bytes as they were read (a caller that
// also checks them need not read the file again).
std::string ReadTitlesFile(LedgerState& state, const std::filesystem::path& dir);
void WriteTitlesFile(const LedgerState& state, const std::filesystem::path& dir);
// The same, told in the books' history as what did it.
void WriteTitlesFile(const LedgerState& state, const std::filesystem::path& dir, std::string_view what);
std::string ReadSummaryFile(LedgerState& state, const std::filesystem::path& dir);
// The same readers over bytes already in memory, as the file would hold
// them (an undo reads the files it would write before writing any); damage
// is told as in that file.
std::string ReadTitlesFromBytes(LedgerState& state, std::string bytes);
std::string ReadSummaryFromBytes(LedgerState& state, std::string bytes);
void WriteSummaryFile(const LedgerState& state, const std::filesystem::path& dir);

}  // namespace tallimon
