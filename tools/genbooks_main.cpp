// tallimon-genbooks DIR [--seed N] [--entries N] [--quick-days N]
//                       [--start-month M] [--year YYYY]
//                       tallimon-genbooks --help
// Writes a generated year of books into DIR (made if missing).
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "generate_books.h"

namespace {

// Turns the command line into a BooksShape and a directory, then has GenerateBooks write the books
// there. Arguments are read left to right: an option takes the next argument as its value, and the
// one argument left over is the directory. The first unusable argument ends the run through Usage
// before anything is written. The exit status is 0 for success or help, 1 when creating the
// directory or generating the books throws, and 2 for a bad command line or help that could not be
// printed.
constexpr const char* kUsage =
    "usage: tallimon-genbooks DIR [--seed N] [--entries N] [--quick-days N] [--start-month M] [--year YYYY]\n";

int Usage() {
  std::cerr << kUsage << "Try 'tallimon-genbooks --help' for more information.\n";
  return 2;
}

int Help() {
  std::cout << kUsage
            << "\n"
               "Writes a generated year of books into DIR (made if missing), for the\n"
               "benchmarks and the stress trials; the same options give the same books.\n"
               "\n"
               "  --seed N         the random seed, 0 to 4294967295 (1)\n"
               "  --entries N      P/E and detailed S/I entries in every month, 0 to 200 (200)\n"
               "  --quick-days N   days of every month with quick amounts, 0 to 31 (31)\n"
               "  --start-month M  the fiscal year's first calendar month, 1 to 12 (1)\n"
               "  --year YYYY      the year (2026)\n"
               "  -h, --help       show this help and exit\n";
  // Flushed first, so that a failed write (a full disk, say) shows in the stream state while the
  // exit status can still report it.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "tallimon-genbooks: cannot write to standard output\n";
    return 2;
  }
  return 0;
}

// The whole text must be the number: for "12x" strtol stops at the x, so *end is not the
// terminator and the result is false. out is written even on failure, so use it only after true.
bool WholeNumber(const std::string& text, long lo, long hi, long& out) {
  char* end = nullptr;
  out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0' && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
  tallimon::BooksShape shape;
  std::filesystem::path dir;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Help();
    if (arg.starts_with("--")) {
      if (i + 1 >= argc) return Usage();
      // Taken whatever it looks like: "--seed --help" makes "--help" the seed's value, which fails
      // as a number and ends in Usage.
      const std::string value = argv[++i];
      long n = 0;
      // A value out of range fails its own test and matches no later name, so it reaches the same
      // Usage as an unknown option.
      if (arg == "--seed" && WholeNumber(value, 0, 4294967295L, n)) shape.seed = static_cast<std::uint32_t>(n);
      else if (arg == "--entries" && WholeNumber(value, 0, 200, n)) shape.entries = static_cast<int>(n);
      else if (arg == "--quick-days" && WholeNumber(value, 0, 31, n)) shape.quickDays = static_cast<int>(n);
      else if (arg == "--start-month" && WholeNumber(value, 1, 12, n)) shape.startMonth = static_cast<int>(n);
      else if (arg == "--year" && value.size() == 4) shape.year = value;
      else return Usage();
    } else if (dir.empty()) {
      dir = arg;
    } else {
      return Usage();
    }
  }
  if (dir.empty()) return Usage();
  try {
    // GenerateBooks needs the directory to exist; one already there is no error.
    std::filesystem::create_directories(dir);
    tallimon::GenerateBooks(dir, shape);
  } catch (const std::exception& error) {
    std::cerr << "tallimon-genbooks: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
