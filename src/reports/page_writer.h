// The frame of a printed report's pages: the heading on each page, the
// lines counted towards a full page, and the form feed that ends a page.
// A report says what goes on the lines; when a page is full, where a page
// ends and whether a next one begins is the writer's.
#pragma once

#include <functional>
#include <string_view>

#include "reports/report_lines.h"

namespace tallimon {

class PageWriter {
 public:
  // A page is full once 50 lines are counted on it.
  static constexpr int kPageFull = 50;

  // Prints page 1's heading at once. heading prints a page's heading for
  // its number; a page starts with headingLines counted, which is what the
  // reports have always counted, not always the lines the heading has.
  PageWriter(const ReportRun& run, int headingLines, std::function<void(int page)> heading);

  // A line that counts towards the page.
  void Line(std::string_view text);
  // A line printed with a block that stays whole on its page (a range's
  // closing total): it does not count, so the block never breaks.
  void Uncounted(std::string_view text) const { run_.Line(text); }

  // Where a page may end: when the page is full, a form feed ends it and,
  // when more follows, the next page's heading begins the next one.
  void BreakIfFull(bool more = true);

  // The form feed after the report's last line.
  void End() const { run_.Line("\f"); }

  int Page() const { return page_; }

 private:
  void Heading();

  const ReportRun& run_;
  int headingLines_;
  std::function<void(int page)> heading_;
  int page_ = 1;
  int lines_ = 0;
};

}  // namespace tallimon
