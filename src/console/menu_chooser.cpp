// The menu chooser: draws a menu's lines and moves the highlight bar over
// them until a key makes the choice. Everything the chooser knows lives in
// the caller's MenuLayout, MenuText and MenuCursor.
#include "console/menu_chooser.h"

namespace tallimon {
namespace {

constexpr int kNormalFg = 7;
constexpr int kNormalBg = 0;
constexpr int kHighlightFg = 15;
constexpr int kHighlightBg = 9;

// The cell's text; a position outside the table counts as blank, so a
// cursor from a damaged copy never reads past the table.
const std::string& TextOf(const MenuText& text, int row, int col) {
  static const std::string blank;
  if (row < 0 || row >= static_cast<int>(text.cells.size()) || col < 0 || col >= 3) return blank;
  return text(row, col);
}

bool IsBlank(const MenuText& text, int row, int col) { return TextOf(text, row, col).empty(); }

int SecondColumn(const MenuLayout& layout) {
  return layout.K == 2 ? layout.C0 + layout.W + 3 : layout.C0;
}

// The keys that end a choice: for a plain key its character, for an
// extended key its scan code.
bool EndsChoice(int k) {
  return k == 'R' || k == 'r' || k == 13 || k == 27 || (k >= '0' && k <= '9');
}

struct Chooser {
  TextScreen& screen;
  const MenuLayout& layout;
  const MenuText& text;
  MenuCursor& cur;

  int C2() const { return SecondColumn(layout); }
  int OtherColumn(int x) const { return x == 2 ? 1 : layout.K; }
  int OtherScreenColumn() const { return cur.SC == layout.C0 ? C2() : layout.C0; }
  bool CandidateIsLast() const { return cur.CI == layout.N && cur.CJ == layout.K; }

  void Show(int fg, int bg) {
    screen.SetColour(fg, bg);
    screen.PlaceCursor(cur.SR, cur.SC);
    screen.Write(TextOf(text, cur.I, cur.J));
  }
  void Highlight() { Show(kHighlightFg, kHighlightBg); }
  void Unhighlight() { Show(kNormalFg, kNormalBg); }

  void Down() {
    cur.CI = cur.CI + 1;
    cur.CJ = cur.J;
    if (cur.CI > layout.N) {
      cur.CI = 1;
      cur.CJ = OtherColumn(cur.CJ);
    }
    if (IsBlank(text, cur.CI, cur.CJ) && CandidateIsLast()) {
      Unhighlight();
      cur.I = cur.J = cur.CI = cur.CJ = 1;
      cur.SR = layout.R0;
      cur.SC = layout.C0;
    } else if (!IsBlank(text, cur.CI, cur.CJ)) {
      Unhighlight();
      cur.SR = cur.SR + 1;
      cur.I = cur.CI;
      cur.J = cur.CJ;
      if (cur.SR > layout.R0 + layout.N - 1) {
        cur.SR = layout.R0;
        cur.SC = OtherScreenColumn();
      }
    }
  }

  void Up() {
    cur.CI = cur.CI - 1;
    cur.CJ = cur.J;
    if (cur.CI < 1) {
      cur.CI = layout.N;
      cur.CJ = OtherColumn(cur.CJ);
    }
    if (IsBlank(text, cur.CI, cur.CJ) && CandidateIsLast()) {
      Unhighlight();
      cur.CI = cur.CI - 1;
      cur.I = cur.CI;
      cur.J = cur.CJ;
      cur.SR = layout.R0 + layout.N - 2;
      cur.SC = C2();
    } else if (!IsBlank(text, cur.CI, cur.CJ)) {
      Unhighlight();
      cur.SR = cur.SR - 1;
      cur.I = cur.CI;
      cur.J = cur.CJ;
      if (cur.SR < layout.R0) {
        cur.SR = layout.R0 + layout.N - 1;
        cur.SC = OtherScreenColumn();
      }
    }
  }

  // Left and Right both switch to the other column on the same row.
  void Across() {
    cur.CI = cur.I;
    cur.CJ = OtherColumn(cur.CJ);
    if (IsBlank(text, cur.CI, cur.CJ)) {
      cur.CJ = OtherColumn(cur.CJ);
      return;
    }
    Unhighlight();
    cur.I = cur.CI;
    cur.J = cur.CJ;
    cur.SC = OtherScreenColumn();
  }

  void Home() {
    Unhighlight();
    cur.SR = layout.R0;
    cur.SC = layout.C0;
    cur.I = cur.J = cur.CI = cur.CJ = 1;
  }

  void End() {
    Unhighlight();
    cur.CJ = layout.K;
    cur.SC = C2();
    cur.J = layout.K;
    ToLastLine(layout.K);
  }

  void PgUp() {
    Unhighlight();
    cur.SR = layout.R0;
    cur.I = 1;
    cur.CI = 1;
  }

  void PgDn() {
    Unhighlight();
    ToLastLine(cur.CJ);
  }

  // The highlight to line N of the column, or to line N - 1 when line N of
  // that column is blank.
  void ToLastLine(int col) {
    cur.CI = layout.N;
    if (!IsBlank(text, layout.N, col)) {
      cur.SR = layout.R0 + layout.N - 1;
      cur.I = layout.N;
    } else {
      cur.SR = layout.R0 + layout.N - 2;
      cur.I = layout.N - 1;
      cur.CI = layout.N - 1;
    }
  }

  // Acts on an extended key; returns true (with the result) when it ends
  // the choice.
  bool Extended(const std::string& key, int& result) {
    if (key == keys::kDown) {
      Down();
    } else if (key == keys::kUp) {
      Up();
    } else if (key == keys::kRight || key == keys::kLeft) {
      Across();
    } else if (key == keys::kHome) {
      Home();
    } else if (key == keys::kEnd) {
      End();
    } else if (key == keys::kPgUp) {
      PgUp();
    } else if (key == keys::kPgDn) {
      PgDn();
    } else {
      result = 20;
      return EndsChoice(static_cast<unsigned char>(key[1]));
    }
    return false;
  }

  bool Plain(int k, int& result) {
    if (k == 13) {
      result = cur.J == 1 ? cur.I : layout.N + cur.I;
    } else if (k >= '1' && k <= '9') {
      result = k - '0';
    } else if (k == '0') {
      result = 10;
    } else if (k == 'R' || k == 'r') {
      result = 0;
    } else if (k == 27) {
      result = -1;
    }
    return EndsChoice(k);
  }
};

}  // namespace

void DrawMenu(TextScreen& screen, const MenuLayout& layout, const MenuText& text, MenuCursor& cursor) {
  screen.SetColour(kNormalFg, kNormalBg);
  const int c2 = SecondColumn(layout);
  for (int i = 1; i <= layout.N; ++i) {
    for (int j = 1; j <= layout.K; ++j) {
      screen.PlaceCursor(layout.R0 + i - 1, j == 1 ? layout.C0 : c2, false);
      if (!IsBlank(text, i, j)) screen.Write(text(i, j));
    }
  }
  cursor = MenuCursor{layout.R0, layout.C0, 1, 1, 1, 1};
}

int MenuChooser(TextScreen& screen, const MenuLayout& layout, const MenuText& text, MenuCursor& cursor) {
  Chooser chooser{screen, layout, text, cursor};
  int result = 0;
  for (;;) {
    chooser.Highlight();
    const std::string key = screen.WaitKey();
    const bool done = keys::IsExtended(key)
                          ? chooser.Extended(key, result)
                          : chooser.Plain(static_cast<unsigned char>(key[0]), result);
    if (done) break;
  }
  screen.SetColour(kNormalFg, kNormalBg);
  return result;
}

}  // namespace tallimon
