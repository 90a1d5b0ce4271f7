// The selected-entries search put out on paper (a heading per page of 22
// matches) or on the screen (ten matches a screen).
#include "reports/selected_entries.h"

#include <string>
#include <vector>

#include "console/amounts.h"
#include "month/working_month.h"
#include "reports/page_writer.h"
#include "reports/report_lines.h"
#include "reports/selected_search.h"
#include "reports/year_entries.h"
#include "shell/error_trap.h"

namespace tallimon {

namespace {

// The line count a page starts with: seven, as it always was, though the
// heading has nine lines.
constexpr int kHeadingLines = 7;

// Month, day, paid to, check, account and amount of one match, after its
// number; the printed form groups thousands.
const char* const kPrintedMatchMask = " \\ \\ ##  \\                            \\  \\    \\     ##   ######,.##";
const char* const kScreenMatchMask = " \\ \\ ##  \\                            \\  \\    \\     ##   ######.##";
// The comment's field is one wider than the comment itself, so the
// line ends with a blank.
const char* const kCommentMask = "              \\                             \\";

// Four digits and the period take five characters, which puts the month at column 7 and the name
// at column 15, under "Date" and "Paid to" in the heading.
std::string MatchNumber(int count) { return FormatWithMask("####", {static_cast<double>(count)}) + "."; }

// The order must be that of the fields in both match masks, which differ only in the amount's
// comma.
std::vector<MaskValue> MatchValues(const std::string& month, const EntryRecord& entry) {
  return {month,       static_cast<double>(entry.Day),     entry.PaidTo,
          entry.Check, static_cast<double>(entry.Account), entry.Amount};
}

void PrintSearchHeading(const ReportRun& run, const SearchRequest& request, int page) {
  const LedgerState& state = run.state;
  PrintCompanyHeading(run);
  run.Line(HeadingDateLine(run, "Selected " + EntriesName(request.entries) + " Entries Report",
                           "Page " + PlainNumber(page)));
  run.Line(LineBuilder().At(27, "From " + request.startMonth + " To " + request.endMonth).Text());
  if (request.by == SearchBy::kAccount) {
    const std::string& title =
        request.entries == EntryKind::PE ? state.PETitles(request.account) : state.SITitles(request.account);
    run.Line(LineBuilder().At(27, "Searching for Acct " + PlainNumber(request.account) + " - " + title).Text());
  } else {
    run.Line(LineBuilder().At(27, "Searching for Name - " + request.name).Text());
  }
  run.Line("");
  run.Line("####  Date    Paid to                         Check    Acct       Amount");
  run.Line(std::string(72, '-'));
}

}  // namespace

void WriteSelectedEntries(const ReportRun& run, const std::filesystem::path& dir, const SearchRequest& request) {
  double total = 0;
  int matches = 0;
  PageWriter pages(run, kHeadingLines, [&](int page) { PrintSearchHeading(run, request, page); });
  ForEachMatch(run.state, dir, request, [&](const std::string& month, const EntryRecord& entry) {
    ++matches;
    pages.Line(MatchNumber(matches) + FormatWithMask(kPrintedMatchMask, MatchValues(month, entry)));
    pages.Line(FormatWithMask(kCommentMask, {entry.Comment}));
    total = SnapToZero(total + entry.Amount);
    // Whether another match follows is not known here: a full page always
    // gets the next one's heading.
    pages.BreakIfFull();
  });
  pages.Line(std::string(72, '='));
  pages.Line(LineBuilder()
                 .At(7, "No. of Matches  " + FormatWithMask("####", {static_cast<double>(matches)}))
                 .At(52, "Total    " + FormatWithMask("########,.##", {total}))
                 .Text());
  pages.End();
}

namespace {

void ShowHeading(TextScreen& screen) {
  screen.SetColour(10);
  screen.PlaceCursor(1, 1);
  screen.WriteLine("####  date    paid to                         check    acct      amount");
  screen.SetColour(7);
}

void ShowMatches(Program& program, const SearchRequest& request) {
  TextScreen& screen = program.screen;
  double total = 0;
  int matches = 0;
  int shown = 0;
  screen.ClearPage();
  ShowHeading(screen);
  screen.ShowCursor(false);

  ForEachMatch(program.state, program.dataDir, request, [&](const std::string& month, const EntryRecord& entry) {
    // The next screen of matches is begun only when there is one to show,
    // so the closing lines stay under the last screen.
    if (shown == 0 && matches >= 10) {
      screen.ClearPage();
      ShowHeading(screen);
    }
    ++matches;
    screen.SetColour(15);
    screen.Write(MatchNumber(matches));
    screen.SetColour(7);
    screen.WriteLine(FormatWithMask(kScreenMatchMask, MatchValues(month, entry)));
    screen.WriteLine(FormatWithMask(kCommentMask, {entry.Comment}));
    total = SnapToZero(total + entry.Amount);
    // Ten matches of two lines fill rows 2 to 21 under the heading, which leaves rows 23 and 24
    // free for the prompt and the closing lines.
    if (++shown == 10) {
      screen.PlaceCursor(24, 15);
      screen.Write("Hit any key to continue search");
      screen.WaitKey();
      shown = 0;
    }
  });

  // After exactly ten matches the continue prompt is still on this row, in columns 15 to 44; this
  // text runs from 8 to 47 and covers it completely.
  screen.PlaceCursor(24, 8);
  screen.Write("Search completed. Hit any key to return.");
  screen.SetColour(1, 7);
  screen.PlaceCursor(23, 8);
  screen.Write("No. of Matches  " + FormatWithMask("####", {static_cast<double>(matches)}));
  screen.PlaceCursor(23, 51);
  screen.Write("Total    " + FormatWithMask("########.##", {total}));
  screen.SetColour(7, 0);
  screen.WaitKey();
}

}  // namespace

void PrintSelectedEntries(Program& program, SearchBy by, EntryKind entries) {
  SearchRequest request;
  request.by = by;
  request.entries = entries;
  if (!EditSearchForm(program, request, true)) return;

  TextScreen& screen = program.screen;
  screen.PlaceCursor(9, 15, false);
  screen.SetColour(15, 1);
  screen.Write("Print Report");
  screen.SetColour(7, 0);

  SaveWorkingMonth(program, "Selected entries search");
  PrintFromMenu(program, [&](const ReportRun& run) { WriteSelectedEntries(run, program.dataDir, request); });
}

void ShowSelectedEntries(Program& program, SearchBy by, EntryKind entries) {
  SearchRequest request;
  request.by = by;
  request.entries = entries;
  if (!EditSearchForm(program, request, false)) return;

  SaveWorkingMonth(program, "Selected entries search");
  ShowMatches(program, request);
}

void PrintSelectedEntries(Program& program, int searchKind, int tableKind, const std::string&) {
  PrintSelectedEntries(program, SearchByCode(searchKind), EntryKindCode(tableKind));
}

void ShowSelectedEntries(Program& program, int searchKind, int tableKind) {
  ShowSelectedEntries(program, SearchByCode(searchKind), EntryKindCode(tableKind));
}

}  // namespace tallimon
