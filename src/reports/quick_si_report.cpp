// The quick S/I report: its account form and its one-page day table.
#include "reports/quick_si_report.h"

#include <array>
#include <string>

#include "console/amounts.h"
#include "console/field_editors.h"
#include "reports/menu_parts.h"
#include "reports/page_writer.h"
#include "reports/report_lines.h"
#include "shell/program.h"
#include "text/plain_text.h"

namespace tallimon {
namespace {

constexpr int kColumns = 4;
// Printer columns of each report column's title and of its amounts.
constexpr std::array<int, kColumns> kTitleAt = {16, 31, 46, 61};
// Amounts start two columns right of their titles. The mask is 12 characters wide, so the first
// amount fills columns 18 to 29, clear of the next title at 31.
constexpr std::array<int, kColumns> kAmountAt = {18, 33, 48, 63};
constexpr const char* kAmountMask = "########,.##";

std::string RightAlignedTitle(const std::string& title) {
  const std::string trimmed(TrimTrailing(title));
  // Cutting a long title here also keeps the unsigned subtraction below from wrapping round to a
  // huge pad length.
  if (trimmed.size() >= kTitleWidth) return trimmed.substr(0, kTitleWidth);
  return std::string(kTitleWidth - trimmed.size(), ' ') + trimmed;
}

}  // namespace

// Account numbers are not checked here: anything but 0 goes straight to the ledger lookups, so the
// caller must keep to 0..15. An account given twice is printed and totalled in both columns.
void WriteQuickSIReport(const ReportRun& run, const QuickSIColumns& accounts) {
  const LedgerState& state = run.state;
  std::array<double, kColumns> totals{};
  // One page: the month's 31 days.
  const PageWriter page(run, 0, [&](int) {
    PrintCompanyHeading(run);
    run.Line(HeadingDateLine(run, "Quick S/I Report for Month of " + state.WorkingMonth, "Page 1"));
  });
  run.Line("");
  run.Line("");

  LineBuilder titles;
  titles.Add("Day    Comment");
  LineBuilder underline;
  underline.Add("--- ----------");
  for (int c = 0; c < kColumns; ++c) {
    // At pads to an absolute column, so a skipped account leaves its gap: accounts 3, 0, 5, 0 put
    // titles at columns 16 and 46 only.
    if (accounts[c] == 0) continue;
    titles.At(kTitleAt[c], RightAlignedTitle(state.SITitles(accounts[c])));
    underline.At(kTitleAt[c], std::string(kTitleWidth, '-'));
  }
  run.Line(titles.Text());
  run.Line(underline.Text());

  // Days without amounts get a row too. The rows go straight to run.Line, so no page break is
  // asked for between them.
  for (int day = 1; day <= kDays; ++day) {
    LineBuilder line;
    // The day and the ten-character comment field end at column 15, short of the first amount at
    // 18.
    line.Add(FormatWithMask(" ##  \\        \\", {static_cast<double>(day), state.DailyComments(day)}));
    for (int c = 0; c < kColumns; ++c) {
      if (accounts[c] == 0) continue;
      const double amount = state.QuickAmounts(day, accounts[c]);
      line.At(kAmountAt[c], FormatWithMask(kAmountMask, {amount}));
      totals[c] = SnapToZero(amount + totals[c]);
    }
    run.Line(line.Text());
  }

  // With all four accounts 0 the rule is an empty line and the sums line holds only its label.
  LineBuilder rule;
  LineBuilder sums;
  sums.Add("      Totals ");
  for (int c = 0; c < kColumns; ++c) {
    if (accounts[c] == 0) continue;
    rule.At(kAmountAt[c], std::string(12, '-'));
    sums.At(kAmountAt[c], FormatWithMask(kAmountMask, {totals[c]}));
  }
  run.Line(rule.Text());
  run.Line(sums.Text());
  page.End();
}

namespace {

void DrawFormFrame(Program& program) {
  TextScreen& screen = program.screen;
  screen.SetColour(7, 0);
  screen.ClearPage();
  DrawReportsTitleRow(program, "Printed Reports Menu");
  DrawBox(screen, 4, 11, 61, 10);
  screen.SetColour(14);
  screen.PlaceCursor(5, 15);
  screen.Write("Quick S/I");
  screen.SetColour(7, 0);
}

// The labels put each opening bracket at column 27, so the two-character fields edited at column
// 28 fall inside. Repainting them for each new report also takes the highlight off "Print Report".
void DrawFormFields(TextScreen& screen) {
  static const char* const kLabels[] = {"First Acct  [  ]", "Second Acct [  ]", "Third Acct  [  ]", "Fourth Acct [  ]",
                                        "Print Report"};
  screen.SetColour(7, 0);
  for (int i = 0; i < 5; ++i) {
    screen.PlaceCursor(6 + i, 15);
    screen.Write(kLabels[i]);
  }
}

}  // namespace

void PrintQuickSIReport(Program& program) {
  TextScreen& screen = program.screen;
  DrawFormFrame(program);
  for (;;) {
    // Every round starts from blank fields; the accounts of the last report are not kept.
    std::array<std::string, kColumns> fields;
    fields.fill("  ");
    DrawFormFields(screen);
    int field = 0;
    for (;;) {
      FieldEdit edit;
      const int value = EditNumber(screen, 6 + field, 28, 2, fields[field], edit);
      if (edit.exitKey == ExitKey::Esc) return;
      if (field == 0 && edit.exitKey == ExitKey::Ret && value == 0 && !edit.changed) return;
      // This test comes before the Up key is looked at, so a number that is too large holds the
      // user in its field.
      if (value > kSIAccounts) {
        screen.Beep();
        continue;
      }
      if (edit.exitKey == ExitKey::Up) {
        // Up wraps round: from the first field, (0 + 3) % 4 gives the fourth.
        field = (field + kColumns - 1) % kColumns;
        continue;
      }
      // Leaving the fourth field starts the report, even when Up from the first field led there
      // and the ones between are still blank.
      if (field == kColumns - 1) break;
      ++field;
    }
    QuickSIColumns accounts;
    // The accounts are read back from the texts, since value holds only the field edited last. A
    // blank field counts as 0 and drops its column.
    for (int c = 0; c < kColumns; ++c) accounts[c] = static_cast<int>(NumericValue(fields[c]));
    screen.SetColour(15, 1);
    screen.PlaceCursor(10, 15, false);
    screen.Write("Print Report");
    screen.SetColour(7, 0);
    PrintFromMenu(program, [&](const ReportRun& run) { WriteQuickSIReport(run, accounts); });
  }
}

}  // namespace tallimon
