// ACCTNAME.TMD: 75 lines, one quoted title each (P/E 1..60, then S/I 1..15).
// SUMMARY.TMD: 901 lines: "name",StartMonth,"year", then the P/E totals of
// month 1..12 (outer) and account 1..60 (inner), then the S/I totals of
// month 1..12 and account 1..15, one double per line. Only the even (month)
// columns are stored. Each reader fills the state only once the whole file
// has read cleanly, as one stream of fields (however its lines break) that
// ends with the last field the layout calls for.
#include "datafiles/company_files.h"

#include <array>
#include <utility>

#include "datafiles/books_store.h"
#include "datafiles/file_io.h"
#include "datafiles/record_lines.h"

namespace tallimon {

namespace {

bool IsBlank(char c) { return c == ' '; }

}  // namespace

int SummaryYear(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return 0;
  if (text.size() != 4) return -1;
  int year = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    year = year * 10 + (c - '0');
  }
  return year >= 1 && year <= 9998 ? year : -1;
}

std::string ReadTitlesFile(LedgerState& state, const std::filesystem::path& dir) {
  return ReadTitlesFromBytes(state, ReadWholeFile(dir / kTitlesFileName));
}

std::string ReadTitlesFromBytes(LedgerState& state, std::string bytes) {
  RecordReader in(std::move(bytes), kTitlesFileName);
  std::array<std::string, kPEAccounts + kSIAccounts> titles;
  for (std::string& title : titles) {
    title = in.ReadText();
    in.EndRecord();
  }
  in.ExpectEnd();
  for (int a = 1; a <= kPEAccounts; ++a) state.PETitles(a) = titles[static_cast<std::size_t>(a - 1)];
  for (int a = 1; a <= kSIAccounts; ++a)
    state.SITitles(a) = titles[static_cast<std::size_t>(kPEAccounts + a - 1)];
  return in.TakeBytes();
}

std::string TitlesFileBytes(const LedgerState& state) {
  RecordWriter out;
  for (int a = 1; a <= kPEAccounts; ++a) out.Text(state.PETitles(a)).EndLine();
  for (int a = 1; a <= kSIAccounts; ++a) out.Text(state.SITitles(a)).EndLine();
  return out.Bytes();
}

void WriteTitlesFile(const LedgerState& state, const std::filesystem::path& dir, std::string_view what) {
  CommitChange(dir, {FileImage{kTitlesFileName, TitlesFileBytes(state)}}, what, ChangeKind::kScreen);
}

void WriteTitlesFile(const LedgerState& state, const std::filesystem::path& dir) {
  SaveFileAtomically(dir / kTitlesFileName, TitlesFileBytes(state));
}

std::string ReadSummaryFile(LedgerState& state, const std::filesystem::path& dir) {
  return ReadSummaryFromBytes(state, ReadWholeFile(dir / kSummaryFileName));
}

std::string ReadSummaryFromBytes(LedgerState& state, std::string bytes) {
  RecordReader in(std::move(bytes), kSummaryFileName);
  const std::string company = in.ReadText();
  // Any whole starting month is usable: month names are built from it by
  // turning the calendar round, so 1 or less keeps the calendar order. Past
  // seven digits a single cannot be written back as it was read.
  const int startMonth = in.ReadWholeSingle();
  if (startMonth < -9999999 || startMonth > 9999999) in.Damaged("a starting month out of range");
  const std::string year = in.ReadText();
  if (SummaryYear(year) < 0) in.Damaged("a year that is no calendar year, \"" + year + "\"");
  in.EndRecord();
  std::array<double, 12 * kPEAccounts> peTotals;
  std::array<double, 12 * kSIAccounts> siTotals;
  // A total as the writer puts it, one to a line, is taken in one pass.
  const auto readTotal = [&](double& total) {
    std::size_t at = in.PlainLineStart();
    if (at != RecordReader::kNoPlainLine && in.PlainAmount(at, '\n', total)) {
      in.EndPlainLine(at);
      return;
    }
    total = in.ReadDouble();
    in.EndRecord();
  };
  for (double& total : peTotals) readTotal(total);
  for (double& total : siTotals) readTotal(total);
  in.ExpectEnd();

  state.CompanyName = company;
  state.StartMonth = startMonth;
  state.CurrentYear = year;
  for (int m = 1; m <= 12; ++m) {
    for (int a = 1; a <= kPEAccounts; ++a)
      state.PETotals(a, 2 * m) = peTotals[static_cast<std::size_t>((m - 1) * kPEAccounts + a - 1)];
    for (int a = 1; a <= kSIAccounts; ++a)
      state.SITotals(a, 2 * m) = siTotals[static_cast<std::size_t>((m - 1) * kSIAccounts + a - 1)];
  }
  return in.TakeBytes();
}

std::string SummaryFileBytes(const LedgerState& state) {
  RecordWriter out;
  out.Text(state.CompanyName).Single(static_cast<float>(state.StartMonth)).Text(state.CurrentYear).EndLine();
  for (int m = 1; m <= 12; ++m)
    for (int a = 1; a <= kPEAccounts; ++a) out.Double(state.PETotals(a, 2 * m)).EndLine();
  for (int m = 1; m <= 12; ++m)
    for (int a = 1; a <= kSIAccounts; ++a) out.Double(state.SITotals(a, 2 * m)).EndLine();
  return out.TakeBytes();
}

void WriteSummaryFile(const LedgerState& state, const std::filesystem::path& dir) {
  SaveFileAtomically(dir / kSummaryFileName, SummaryFileBytes(state));
}

}  // namespace tallimon
