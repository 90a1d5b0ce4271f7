// Small books for the printed report tests, built straight into the
// ledger state, and the comparison of the printer's output with an expected
// page kept in tests/reports/golden.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/scripted_terminal.h"

namespace tallimon::testing {

// "Harbour Tools", a fiscal year from APR 2026, working month JUN (column
// 6). P/E account a: "Expense a", Current a * 12.50 (account 5: -30.75),
// Prior a * 100.25 (account 60: 1,234,567.25). S/I account a: "Income a"
// (account 7 titled blank), Current a * 40.50, Prior a * 310.75. The
// neighbouring columns hold figures no report may show.
inline void BuildHarbourBooks(LedgerState& s) {
  s.CompanyName = PadTo("Harbour Tools", kCompanyWidth);
  s.CurrentYear = "2026";
  s.StartMonth = 4;
  BuildMonthNames(s);
  s.WorkingMonth = "JUN";
  s.MonthColumn = 6;
  for (int a = 1; a <= kPEAccounts; ++a) {
    s.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
    s.PETotals(a, 6) = a == 5 ? -30.75 : a * 12.5;
    s.PETotals(a, 5) = a == 60 ? 1234567.25 : a * 100.25;
    s.PETotals(a, 4) = 999;
    s.PETotals(a, 7) = 555;
  }
  for (int a = 1; a <= kSIAccounts; ++a) {
    s.SITitles(a) = PadTo(a == 7 ? "" : "Income " + std::to_string(a), kTitleWidth);
    s.SITotals(a, 6) = a * 40.5;
    s.SITotals(a, 5) = a * 310.75;
    s.SITotals(a, 4) = 888;
    s.SITotals(a, 7) = 444;
  }
}

inline std::string GoldenPath(const std::string& name) {
  return (std::filesystem::path(TALLIMON_SOURCE_DIR) / "tests/reports/golden" / name).string();
}

// Line for line, then the whole bytes as the printer file would hold them.
inline void ExpectGolden(const MemoryPrinter& printer, const std::string& name) {
  const std::string expected = ReadBytes(GoldenPath(name));
  ASSERT_FALSE(expected.empty()) << "missing " << GoldenPath(name);
  const std::vector<std::string> want = SplitCrLf(expected);
  ASSERT_EQ(printer.lines.size(), want.size()) << name;
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(printer.lines[i], want[i]) << name << " line " << i + 1;
    EXPECT_LE(printer.lines[i].size(), 80u) << name << " line " << i + 1;
  }
  EXPECT_EQ(printer.Text(), expected);
}

}  // namespace tallimon::testing
