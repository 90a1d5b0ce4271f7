// tallimon check [--repair]: the summary's month totals against the month
// files, account by account.
#pragma once

#include <filesystem>
#include <ostream>

namespace tallimon {

// Reads every file of the books in dir (with repair as their writer, under
// the books' lock; without, as a reader) and lists each month and account
// whose total in SUMMARY.TMD differs, to the cent, from its month file:
// for P/E the sum of its entries, for S/I the sum of its detailed entries
// and its quick amounts. With repair, the summary is then rewritten in one
// step with the month files' totals in place of those that differ.
// Returns exit_status::kOk when the books agree (or were repaired),
// kBooksDisagree when they differ. Throws as CommandBooks does.
int CheckBooks(const std::filesystem::path& dir, bool repair, std::ostream& out);

}  // namespace tallimon
