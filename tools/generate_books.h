// Books of a chosen size made up from a seed: a full year in the program's
// own files, for the benchmarks and the stress trials. The same seed and
// size always give the same bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tallimon {

struct BooksShape {
  std::uint32_t seed = 1;
  int entries = 200;         // P/E and detailed S/I entries in every month (0..200)
  int quickDays = 31;        // days of every month with quick amounts (0..31)
  int startMonth = 1;        // the fiscal year's first calendar month
  std::string year = "2026";
  std::string company = "GENERATED BOOKS CO";
};

// Writes ACCTNAME.TMD, SUMMARY.TMD and the twelve month files into dir (which
// must exist). The summary's totals are the sums of the month files, formed
// by the same posting rules the entry screens use, so the books agree.
void GenerateBooks(const std::filesystem::path& dir, const BooksShape& shape);

}  // namespace tallimon
