// TextScreen: the cell buffer and the keyboard queue.
#include "console/text_screen.h"

#include <algorithm>
#include <cassert>
#include <string>
#include <utility>

namespace tallimon {

// Drawing calls change only the active page's cells, the colours and the one cursor that all pages
// share; the terminal sees nothing until Refresh presents the visible page. Key reads go through
// NextKey, which serves keys queued by Pause or CheckEscTrap first and otherwise refreshes before
// it polls, so the screen is current while the user thinks. TakeKey then turns Esc into an
// exception while the trap is on.
TextScreen::TextScreen(Terminal& terminal) : terminal_(terminal) {}

// Bit 16 blinks and the low four bits pick the colour: 27 is blinking 11.
void TextScreen::SetColour(int fg) { fg_ = fg & 31; }

void TextScreen::SetColour(int fg, int bg) {
  fg_ = fg & 31;
  bg_ = bg & 15;
}

void TextScreen::PlaceCursor(int row, int col) {
  cursor_.row = std::clamp(row, 1, kScreenRows);
  cursor_.col = std::clamp(col, 1, kScreenCols);
}

void TextScreen::PlaceCursor(int row, int col, bool visible) {
  PlaceCursor(row, col);
  cursor_.visible = visible;
}

void TextScreen::PlaceCursor(int row, int col, bool visible, int start, int stop) {
  PlaceCursor(row, col, visible);
  cursor_.start = start;
  cursor_.stop = stop;
}

void TextScreen::ShowCursor(bool visible) { cursor_.visible = visible; }

void TextScreen::ShowCursor(bool visible, int start, int stop) {
  cursor_.visible = visible;
  cursor_.start = start;
  cursor_.stop = stop;
}

void TextScreen::SetPages(int active, int visible) {
  assert(active >= 0 && active <= 2 && visible >= 0 && visible <= 2);
  // The assert is gone in an NDEBUG build; the clamp still keeps both indexes inside pages_.
  active_ = std::clamp(active, 0, 2);
  visible_ = std::clamp(visible, 0, 2);
}

void TextScreen::ClearPage() {
  const Cell blank{' ', static_cast<std::uint8_t>(fg_), static_cast<std::uint8_t>(bg_)};
  for (auto& row : pages_[active_]) row.fill(blank);
  cursor_.row = 1;
  cursor_.col = 1;
}

void TextScreen::Write(std::string_view text) {
  for (char c : text) {
    Cell& cell = At(cursor_.row, cursor_.col);
    cell.ch = static_cast<std::uint8_t>(c);
    cell.fg = static_cast<std::uint8_t>(fg_);
    cell.bg = static_cast<std::uint8_t>(bg_);
    // The wrap comes right after column 80 is filled, so a character written at 25,80 leaves the
    // cursor at 25,1 and the next one overwrites that row.
    if (++cursor_.col > kScreenCols) {
      cursor_.col = 1;
      cursor_.row = std::min(cursor_.row + 1, kScreenRows);
    }
  }
}

void TextScreen::WriteLine(std::string_view text) {
  Write(text);
  // Text that exactly fills a row has already wrapped: 80 characters from 3,1 leave the cursor at
  // 4,1, and this step takes it on to 5,1.
  cursor_.col = 1;
  cursor_.row = std::min(cursor_.row + 1, kScreenRows);
}

void TextScreen::TabTo(int col) {
  col = std::clamp(col, 1, kScreenCols);
  // From column 30, TabTo(20) goes to column 20 of the next row; cells passed over keep their
  // contents.
  if (cursor_.col > col) cursor_.row = std::min(cursor_.row + 1, kScreenRows);
  cursor_.col = col;
}

void TextScreen::Beep() {
  Refresh();
  terminal_.Beep();
}

void TextScreen::Refresh() {
  CursorState shown = cursor_;
  // The cursor lives on the active page; while another page is on show it
  // is not drawn there.
  if (active_ != visible_) shown.visible = false;
  terminal_.Present(pages_[visible_], shown);
}

std::string TextScreen::NextKey(int timeoutMs) {
  if (!pending_.empty()) {
    std::string key = pending_.front();
    pending_.pop_front();
    return key;
  }
  Refresh();
  return terminal_.PollKey(timeoutMs);
}

std::string TextScreen::TakeKey(std::string key) {
  // The key has already left the queue, so an Esc that throws is not read again.
  if (escTrap_ && key == keys::kEsc) throw EscAbortSignal{};
  return key;
}

std::string TextScreen::ReadKey() { return TakeKey(NextKey(0)); }

std::string TextScreen::WaitKey() {
  for (;;) {
    std::string key = NextKey(-1);
    if (!key.empty()) return TakeKey(key);
  }
}

void TextScreen::Pause(double seconds) {
  if (!pending_.empty() || seconds <= 0) return;
  // A key typed ahead ends the pause before it begins: the page it was
  // to show would be gone before anyone could read it, so it is not drawn.
  if (std::string key = terminal_.PollKey(0); !key.empty()) {
    pending_.push_back(std::move(key));
    return;
  }
  Refresh();
  // One wait: a key ends it and stays queued. A terminal may come back early
  // without a key (a resize, or a scripted terminal on its virtual clock);
  // the pause is only a courtesy to the reader, so that ends it too.
  std::string key = terminal_.PollKey(static_cast<int>(seconds * 1000));
  if (!key.empty()) pending_.push_back(key);
}

void TextScreen::SetEscTrap(bool on) { escTrap_ = on; }

void TextScreen::CheckEscTrap() {
  if (!escTrap_) return;
  // Look at keys typed since the last step; Esc aborts, the rest wait.
  for (auto it = pending_.begin(); it != pending_.end(); ++it) {
    // Keys queued before and after the Esc stay in order; the throw leaves the loop before the
    // erased iterator is used.
    if (*it == keys::kEsc) {
      pending_.erase(it);
      throw EscAbortSignal{};
    }
  }
  for (;;) {
    std::string key = terminal_.PollKey(0);
    if (key.empty()) return;
    if (key == keys::kEsc) throw EscAbortSignal{};
    pending_.push_back(key);
  }
}

const Cell& TextScreen::CellAt(int page, int row, int col) const {
  assert(page >= 0 && page <= 2 && row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols);
  return pages_[page][row - 1][col - 1];
}

const Cell& TextScreen::CellAt(int row, int col) const { return CellAt(visible_, row, col); }

std::string TextScreen::RowText(int page, int row) const {
  std::string text;
  for (int col = 1; col <= kScreenCols; ++col) text.push_back(static_cast<char>(CellAt(page, row, col).ch));
  return text;
}

std::string TextScreen::RowText(int row) const { return RowText(visible_, row); }

void DrawBox(TextScreen& screen, int row, int col, int width, int height) {
  screen.SetColour(11, 0);
  screen.PlaceCursor(row, col, false);
  screen.WriteLine("\xC9" + std::string(std::max(width - 2, 0), '\xCD') + "\xBB");
  // With row 5 and height 4 the sides fill rows 6 and 7, between the top at 5 and the bottom at 8.
  for (int r = row + 1; r <= row + height - 2; ++r) {
    // This overload leaves visibility alone, so the cursor stays hidden after the box is drawn.
    screen.PlaceCursor(r, col);
    screen.Write("\xBA");
    screen.PlaceCursor(r, col + width - 1);
    screen.Write("\xBA");
  }
  screen.PlaceCursor(row + height - 1, col);
  screen.Write("\xC8" + std::string(std::max(width - 2, 0), '\xCD') + "\xBC");
  screen.SetColour(7, 0);
}

void ClearBox(TextScreen& screen, int row, int col, int width, int height) {
  screen.SetColour(7, 0);
  for (int r = row; r <= row + height - 1; ++r) {
    screen.PlaceCursor(r, col, false);
    // The rectangle must fit the page, since Write would wrap blanks past column 80 onto the next
    // row.
    screen.Write(std::string(std::max(width, 0), ' '));
  }
}

}  // namespace tallimon
