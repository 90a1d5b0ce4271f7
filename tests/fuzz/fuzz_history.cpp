// libFuzzer target for the history's reader and undo's planner. The first
// byte picks how the rest is taken: as HISTORY.TXT as it is, or re-chained
// (each change set numbered in turn, its check of the one before and its
// own check made as the program makes them, so that mutations reach the
// told lines' checks and the planner rather than stopping at the chain).
// The forward and the backward readers must agree on whether the history
// is whole and how many change sets it holds; the listing and an undo's
// preview over the demo books must end in a listing or a refusal the
// program words itself, never in any other exception or a crash.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "books/errors.h"
#include "command/books_access.h"
#include "history/change_set_scan.h"
#include "history/history_file.h"
#include "history/history_reader.h"
#include "history_commands/history_command.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    char name[] = "/tmp/tallimon-fuzz-history-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    for (const auto& entry : std::filesystem::directory_iterator(TALLIMON_DEMO_DIR))
      std::filesystem::copy(entry.path(), std::filesystem::path(name) / entry.path().filename());
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return std::filesystem::path(name);
  }();
  return folder;
}

// The history with every change set chained to the one before as the
// writer chains it.
std::string Rechained(const std::string& bytes) {
  const std::size_t header = bytes.find('\n');
  if (header == std::string::npos) return bytes;
  std::string out = bytes.substr(0, header + 1);
  std::uint64_t previous = 0;
  int number = 0;
  for (std::size_t at = header + 1; at < bytes.size();) {
    std::size_t end = bytes.find("\n\n", at);
    end = end == std::string::npos ? bytes.size() : end + 2;
    std::string set = bytes.substr(at, end - at);
    at = end;
    if (set.starts_with("change ")) {
      const std::size_t space = set.find(' ', 7);
      if (space != std::string::npos) set.replace(7, space - 7, std::to_string(++number));
    }
    const std::size_t check = set.rfind("  check ");
    if (check != std::string::npos && set.ends_with("\n\n") && set.size() >= check + 8 + 33) {
      const std::string books = set.substr(check + 8 + 17, 16);
      set.resize(check);
      set += "  check " + tallimon::CheckHex(previous) + " " + books;
      set += " " + tallimon::CheckHex(tallimon::BytesCheck(set)) + "\n\n";
    }
    previous = tallimon::BytesCheck(set);
    out += set;
  }
  return out;
}

// The quick way through each change set takes only what the full reader
// takes, read the same, and its side-by-side checks are BytesCheck's.
void Quick(const std::string& bytes) {
  std::vector<std::string_view> sets;
  const std::string_view all(bytes);
  const std::size_t header = all.find('\n');
  for (std::size_t at = header == std::string_view::npos ? all.size() : header + 1; at < all.size();) {
    std::size_t end = all.find("\n\n", at);
    end = end == std::string_view::npos ? all.size() : end + 2;
    const std::string_view text = all.substr(at, end - at);
    sets.push_back(text);
    at = end;
    for (const bool runsOn : {false, true}) {
      tallimon::ChangeSetView quick, full;
      if (!tallimon::ScanChangeSet(runsOn ? all.substr(text.data() - all.data()) : text, quick, runsOn, true)) continue;
      std::size_t faultLine = 0;
      bool incomplete = false;
      if (!tallimon::ParseChangeSetLines(runsOn ? all.substr(text.data() - all.data()) : text, full, faultLine, true,
                                         runsOn ? &incomplete : nullptr)
               .empty())
        std::abort();
      if (quick.number != full.number || quick.kind != full.kind || quick.told != full.told ||
          quick.files != full.files || quick.books != full.books || quick.fileCount != full.fileCount ||
          quick.bookCount != full.bookCount || quick.previousCheck != full.previousCheck ||
          quick.booksValue != full.booksValue || quick.lineCount != full.lineCount ||
          quick.bytes.size() != full.bytes.size())
        std::abort();
      for (int i = 0; i < quick.fileCount; ++i)
        if (quick.fileChecks[i].file != full.fileChecks[i].file || quick.fileChecks[i].after != full.fileChecks[i].after)
          std::abort();
    }
  }
  std::vector<std::uint64_t> checks(sets.size());
  tallimon::BytesChecks(sets.data(), sets.size(), checks.data());
  for (std::size_t i = 0; i < sets.size(); ++i)
    if (checks[i] != tallimon::BytesCheck(sets[i])) std::abort();
}

void Read(const std::string& history) {
  Quick(history);
  const tallimon::HistorySource source(history);
  tallimon::HistoryForward forward(source);
  tallimon::ChangeSetView set;
  std::size_t forwardSets = 0;
  while (forward.Next(set)) ++forwardSets;
  tallimon::HistoryBackward backward(source);
  std::size_t backwardSets = 0;
  while (backward.Next(set)) ++backwardSets;
  if (forward.Fault().empty() != backward.Fault().empty()) std::abort();
  if (forward.Fault().empty() && forwardSets != backwardSets) std::abort();
  if (forward.Fault().empty() && tallimon::ReadHistory(history).sets.size() != forwardSets) std::abort();
  tallimon::FindLastChangeSet(history);
  tallimon::VerifyHistory(source, {});
}

// The commands over the history in the demo books' folder.
void Commands(const std::string& history) {
  {
    std::ofstream out(Folder() / "HISTORY.TXT", std::ios::binary | std::ios::trunc);
    out << history;
  }
  std::string listing;
  try {
    tallimon::ListHistory(Folder(), {}, listing);
  } catch (const tallimon::CommandFailure&) {
  }
  for (const int number : {0, 1, 2}) {
    std::ostringstream said;
    try {
      tallimon::UndoChange(Folder(), number, false, said);
    } catch (const tallimon::CommandFailure&) {
    } catch (const tallimon::FileError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 1) bytes = Rechained(bytes);
  Read(bytes);
  Commands(bytes);
  return 0;
}
