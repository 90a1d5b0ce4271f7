/*
 * Counts the lines on the current page, starts each page with the report's heading and ends a full
 * one with a form feed.
 */
#include "reports/page_writer.h"

#include <utility>

namespace tallimon {

PageWriter::PageWriter(const ReportRun& run, int headingLines, std::function<void(int page)> heading)
    : run_(run), headingLines_(headingLines), heading_(std::move(heading)) {
  Heading();
}

void PageWriter::Heading() {
  heading_(page_);
  lines_ = headingLines_;
}

void PageWriter::Line(std::string_view text) {
  run_.Line(text);
  ++lines_;
}

void PageWriter::BreakIfFull(bool more) {
  if (lines_ < kPageFull) return;
  run_.Line("\f");
  ++page_;
  // Without a new heading the count stays full, so another call would feed again.
  if (more) Heading();
}

}  // namespace tallimon
