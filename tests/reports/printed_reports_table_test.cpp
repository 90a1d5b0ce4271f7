// The printed reports table against the menu it names: each row's menu
// line stands on the printed reports menu, in the table's order, so the
// helps that quote the table quote the menu.
#include "reports/printed_reports.h"

#include <gtest/gtest.h>

#include <set>

#include "reports/printed_books.h"
#include "reports/reports_menus.h"

namespace tallimon::testing {
namespace {

TEST(PrintedReportsTable, EachRowsMenuLineIsOnTheMenuInTheTablesOrder) {
  TestProgram t;
  BuildHarbourBooks(t.state);
  EXPECT_THROW(PrintedReportsMenu(t.program), ScriptExhausted);
  std::set<std::string_view> names;
  int lastRow = 0;
  for (const PrintedReport& report : PrintedReports()) {
    EXPECT_TRUE(names.insert(report.name).second) << report.name << " twice";
    EXPECT_EQ(FindPrintedReport(report.name), &report);
    int row = 0;
    for (int r = 6; r <= 16 && row == 0; ++r)
      if (t.screen.RowText(r).find(std::string(report.menuLine)) != std::string::npos) row = r;
    EXPECT_GT(row, lastRow) << report.menuLine;
    lastRow = row;
  }
  EXPECT_EQ(FindPrintedReport("pe-month"), nullptr);
}

}  // namespace
}  // namespace tallimon::testing
