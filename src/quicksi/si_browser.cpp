// BrowseSIPages: three screens kept ready on the three display pages (the
// shown one, the next and the previous), so a step shows a prepared page at
// once and only the page behind it is drawn again.
#include "quicksi/si_browser.h"

#include <array>

#include "console/menu_box.h"
#include "quicksi/si_pages.h"

namespace tallimon {

namespace {

struct Browser {
  Program& program;
  int mode;
  int count;
  std::array<int, 3> item{};  // item shown on each display page
};

void DrawItem(Browser& browser, int page) {
  if (browser.mode == 1)
    DrawQuickAccountPage(browser.program, browser.item[page]);
  else
    DrawSIMonthYtdPage(browser.program, 2 * browser.item[page]);
}

// "Wait " blinking white on red on the page being shown while another page
// is drawn behind it.
void ShowBusyMark(TextScreen& screen, int shownPage) {
  screen.SetPages(shownPage, shownPage);
  screen.PlaceCursor(1, 70);
  screen.SetColour(23, 4);
  screen.WriteLine("Wait ");
  screen.SetColour(7, 0);
  screen.Refresh();
}

void RemoveBusyMark(TextScreen& screen, int shownPage) {
  screen.SetPages(shownPage, shownPage);
  screen.PlaceCursor(1, 70);
  screen.SetColour(0, 0);
  screen.WriteLine("     ");
  screen.SetColour(7, 0);
}

bool IsForward(const std::string& key) { return key == keys::kDown || key == keys::kRight || key == keys::kPgDn; }
bool IsBackward(const std::string& key) { return key == keys::kUp || key == keys::kLeft || key == keys::kPgUp; }

}  // namespace

void BrowseSIPages(Program& program, int mode, int count) {
  TextScreen& screen = program.screen;
  Browser browser{program, mode, count};
  screen.ShowCursor(false);
  int current = 1;

  if (mode == 1) {
    browser.item = {count, 1, 2};
  } else {
    const int month = program.state.MonthColumn / 2;
    browser.item = {month == 1 ? count : month - 1, month, month == count ? 1 : month + 1};
  }
  for (int page : {1, 2, 0}) {
    screen.SetPages(page, 1);
    DrawItem(browser, page);
  }
  screen.SetPages(1, 1);

  for (;;) {
    const std::string key = screen.WaitKey();
    const int next = (current + 1) % 3;
    const int previous = (current + 2) % 3;
    if (IsForward(key)) {
      ShowBusyMark(screen, current);
      screen.SetPages(previous, current);
      browser.item[previous] = browser.item[next] + 1 > count ? 1 : browser.item[next] + 1;
      DrawItem(browser, previous);
      RemoveBusyMark(screen, current);
      screen.SetPages(next, next);
      current = next;
    } else if (IsBackward(key)) {
      ShowBusyMark(screen, current);
      screen.SetPages(next, current);
      browser.item[next] = browser.item[previous] - 1 < 1 ? count : browser.item[previous] - 1;
      DrawItem(browser, next);
      RemoveBusyMark(screen, current);
      screen.SetPages(previous, previous);
      current = previous;
    } else if (key == keys::kEnter || key == keys::kEsc) {
      break;
    } else {
      screen.Beep();
    }
  }

  ClearDisplayPages(screen, current);
  screen.ShowCursor(true);
}

}  // namespace tallimon
