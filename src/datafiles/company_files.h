// ACCTNAME.TMD (75 titles) and SUMMARY.TMD (company line and the 900
// stored monthly totals). Readers throw FileError (53 when missing) or
// DamagedFile; writers replace the file atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shell/ledger_state.h"

namespace tallimon {

inline constexpr const char* kTitlesFileName = "ACCTNAME.TMD";
inline constexpr const char* kSummaryFileName = "SUMMARY.TMD";

// The bytes each writer puts in its file.
std::string TitlesFileBytes(const LedgerState& state);
std::string SummaryFileBytes(const LedgerState& state);

void ReadTitlesFile(LedgerState& state, const std::filesystem::path& dir);
void WriteTitlesFile(const LedgerState& state, const std::filesystem::path& dir);
// The same, told in the books' history as what did it.
void WriteTitlesFile(const LedgerState& state, const std::filesystem::path& dir, std::string_view what);
void ReadSummaryFile(LedgerState& state, const std::filesystem::path& dir);
void WriteSummaryFile(const LedgerState& state, const std::filesystem::path& dir);

}  // namespace tallimon
