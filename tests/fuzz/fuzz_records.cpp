// libFuzzer target for the data-file readers. The first byte picks what the
// rest is fed to: the bare field stream, a monthly file, the summary file or
// the titles file. Any input must read cleanly or be refused as a damaged
// file; a month must read exactly as the field-by-field reading reads it
// (the same values or the same refusal); and a month or summary that read
// cleanly, written back, must read cleanly again.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "datafiles/company_files.h"
#include "datafiles/month_files.h"
#include "datafiles/record_lines.h"
#include "books/errors.h"
#include "../datafiles/month_reference.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    char name[] = "/tmp/tallimon-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return std::filesystem::path(name);
  }();
  return folder;
}

void Put(const char* name, const std::string& bytes) {
  std::ofstream out(Folder() / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Reads fields until the stream gives out, the kind of each picked by the
// bytes of a cycling pattern taken from the input itself.
void ReadStream(const std::string& bytes) {
  tallimon::RecordReader in(bytes, "STREAM");
  for (std::size_t i = 0;; ++i) {
    switch (static_cast<unsigned char>(bytes[i % bytes.size()]) % 5) {
      case 0: in.ReadText(); break;
      case 1: in.ReadDouble(); break;
      case 2: in.ReadSingle(); break;
      case 3: in.ReadInteger(); break;
      default: in.ReadWholeSingle(); break;
    }
  }
}

void ReadMonth(const std::string& bytes) {
  Put("MAR.TMD", bytes);
  const tallimon::reference::MonthOutcome expected = tallimon::reference::ReadMonthFieldByField(bytes, "MAR.TMD");
  tallimon::LedgerState state;
  try {
    tallimon::ReadMonthFileNamed(state, Folder(), "MAR");
  } catch (const tallimon::DamagedFile& damage) {
    if (!expected.damaged || expected.message != damage.what()) std::abort();
    throw;
  }
  if (expected.damaged || !tallimon::reference::SameMonth(state, expected.month)) std::abort();
  tallimon::WriteMonthFile(state, Folder(), "APR");
  tallimon::LedgerState again;
  try {
    tallimon::ReadMonthFileNamed(again, Folder(), "APR");
  } catch (const tallimon::DamagedFile&) {
    std::abort();  // the writer produced a file its reader refuses
  }
  if (again.PEEntries.Count != state.PEEntries.Count ||
      again.DetailedSIEntries.Count != state.DetailedSIEntries.Count)
    std::abort();
}

void ReadSummary(const std::string& bytes) {
  Put("SUMMARY.TMD", bytes);
  tallimon::LedgerState state;
  tallimon::ReadSummaryFile(state, Folder());
  tallimon::WriteSummaryFile(state, Folder());
  tallimon::LedgerState again;
  try {
    tallimon::ReadSummaryFile(again, Folder());
  } catch (const tallimon::DamagedFile&) {
    std::abort();
  }
  if (again.StartMonth != state.StartMonth) std::abort();
}

void ReadTitles(const std::string& bytes) {
  Put("ACCTNAME.TMD", bytes);
  tallimon::LedgerState state;
  tallimon::ReadTitlesFile(state, Folder());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    switch (data[0] % 4) {
      case 0:
        if (!bytes.empty()) ReadStream(bytes);
        break;
      case 1: ReadMonth(bytes); break;
      case 2: ReadSummary(bytes); break;
      default: ReadTitles(bytes); break;
    }
  } catch (const tallimon::DamagedFile&) {
    // The expected refusal of a bad file.
  }
  return 0;
}
