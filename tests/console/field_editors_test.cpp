// The three field editors walked key by key: the buffer, the cursor, the
// result, the changed flag, the exit key and the beeps each sequence leaves.
#include "console/field_editors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "console/terminal_keys.h"
#include "support/scripted_terminal.h"

namespace tallimon {
namespace {

using testing::ScriptedTerminal;

// Drives the number, text and amount editors with scripted keys and checks what each call leaves
// behind. Fixture::Run draws the buffer, queues the keys, calls the chosen editor and gathers
// buffer, result, cursor cell and beeps into an Outcome, which the table test compares with its
// Case. The remaining tests call the editors directly to look at colours, cursor shape and state
// between calls. The last one checks NumericValue, which reads a number out of text that may hold
// blanks.
enum class Editor { Number, Text, Amount };

constexpr int kRow = 10;
// Cell 1 of the field lies on this screen column; cursor cells are counted from here, so column 22
// is cell 3.
constexpr int kCol = 20;

struct Outcome {
  std::string buffer;
  // Stays 0 for the text editor, which yields no number.
  double result = 0;
  FieldEdit edit;
  // Can be one more than the field's length, since the cursor may rest just past the last cell.
  int p = 0;  // cursor cell in the field
  int beeps = 0;
};

// The terminal must be declared before the screen: members are constructed in declaration order,
// and the screen is built from the terminal.
struct Fixture {
  ScriptedTerminal terminal;
  TextScreen screen{terminal};

  // Shows the buffer as a form would, then edits it with the given keys.
  Outcome Run(Editor editor, std::string buffer, const std::vector<std::string>& keyList) {
    // The buffer is drawn first so that screen and buffer agree before the first key; the table
    // test later compares both with the same expected text.
    screen.PlaceCursor(kRow, kCol);
    screen.Write(buffer);
    // The whole script is queued before the editor starts, so it has to end with a key that leaves
    // the field. Otherwise the editor asks for a key that is not there and ScriptExhausted is
    // thrown.
    for (const auto& key : keyList) terminal.queue.push_back(key);
    Outcome out;
    // The starting text sets the field's width, so a case must write out its blanks: "  " is an
    // empty field of two cells.
    const int length = static_cast<int>(buffer.size());
    switch (editor) {
      case Editor::Number: out.result = EditNumber(screen, kRow, kCol, length, buffer, out.edit); break;
      case Editor::Text: EditText(screen, kRow, kCol, length, buffer, out.edit); break;
      case Editor::Amount: out.result = EditAmount(screen, kRow, kCol, length, buffer, out.edit); break;
    }
    out.buffer = buffer;
    // With kCol 20, typing 1 and 2 into an empty field leaves the cursor on column 22, which gives
    // cell 3.
    out.p = screen.Cursor().col - kCol + 1;
    out.beeps = terminal.beeps;
    return out;
  }
};

struct Case {
  const char* name;
  Editor editor;
  std::string buffer;
  std::vector<std::string> keys;
  // Must be as long as the field, because its size also decides how much of the screen row is
  // compared.
  std::string expected;
  int p;
  double result;
  // Not a comparison of the buffer before and after. Delete and Backspace leave the flag clear
  // although they alter the text, while a digit sets it, even one typed past the end of a full
  // field.
  bool changed;
  ExitKey exitKey;
  int beeps;
};

TEST(FieldEditorsTest, KeySequences) {
  using namespace keys;
  const std::string Lf = kLeft, Rt = kRight, Ins = kInsert, Del = kDelete, BS = kBackspace;
  const auto N = Editor::Number, T = Editor::Text, A = Editor::Amount;
  const auto Ret = ExitKey::Ret;
  // Insert, Delete and Backspace treat the neighbouring cells differently. From "12345" with the
  // cursor on cell 2, inserting 9 gives "19234" and drops the 5, and Delete closes the gap to
  // "1345 ". Backspace from cell 3 only blanks cell 2, giving "1 345", which still reads as 1345.
  // An amount with three decimals refuses Enter, Up and Down with a beep each, but Esc leaves with
  // it.
  const std::vector<Case> cases = {
      // Typing to the end of a field, and past it.
      {"two digits fill the field", N, "  ", {"1", "2", kEnter}, "12", 3, 12, true, Ret, 0},
      {"a third digit beeps", N, "  ", {"1", "2", "3", kEnter}, "12", 3, 12, true, Ret, 1},
      {"untouched blank field", N, "  ", {kEnter}, "  ", 1, 0, false, Ret, 0},
      {"untouched field keeps its value", N, " 7", {kEnter}, " 7", 1, 7, false, Ret, 0},
      {"a typed 0 is changed", N, "  ", {"0", kEnter}, "0 ", 2, 0, true, Ret, 0},
      // Insert mode.
      {"insert moves the rest right", N, "123  ", {Rt, Ins, "9", kEnter}, "1923 ", 3, 1923, true, Ret, 0},
      {"insert loses the last cell", N, "12345", {Rt, Ins, "9", kEnter}, "19234", 3, 19234, true, Ret, 0},
      {"insert stops on the last cell", N, "12345", {Rt, Rt, Rt, Rt, Ins, "8", "9", kEnter}, "12349", 5, 12349, true,
       Ret, 0},
      {"insert past the end beeps", N, "12345", {Rt, Rt, Rt, Rt, Rt, Ins, "9", kEnter}, "12345", 6, 12345, true, Ret,
       1},
      {"Insert twice is overwrite again", N, "123", {Ins, Ins, "9", kEnter}, "923", 2, 923, true, Ret, 0},
      // Cursor movement.
      {"Right reaches L + 1", N, "123", {Rt, Rt, Rt, kEnter}, "123", 4, 123, false, Ret, 0},
      {"a second Right past the end beeps", N, "123", {Rt, Rt, Rt, Rt, kEnter}, "123", 4, 123, false, Ret, 1},
      {"Left on cell 1 beeps", N, "123", {Lf, kEnter}, "123", 1, 123, false, Ret, 1},
      {"Left moves back", N, "123", {Rt, Rt, Lf, "9", kEnter}, "193", 3, 193, true, Ret, 0},
      // Delete and Backspace.
      {"Delete on cell 2", N, "12345", {Rt, Del, kEnter}, "1345 ", 2, 1345, false, Ret, 0},
      {"Delete on the last cell", N, "12345", {Rt, Rt, Rt, Rt, Del, kEnter}, "1234 ", 5, 1234, false, Ret, 0},
      {"Delete past the end does nothing", N, "123", {Rt, Rt, Rt, Del, kEnter}, "123", 4, 123, false, Ret, 0},
      {"Backspace blanks the cell before", N, "12345", {Rt, Rt, BS, kEnter}, "1 345", 2, 1345, false, Ret, 0},
      {"Backspace on cell 1 beeps", N, "12345", {BS, kEnter}, "12345", 1, 12345, false, Ret, 1},
      // Leaving the field.
      {"Up", N, "5 ", {kUp}, "5 ", 1, 5, false, ExitKey::Up, 0},
      {"Down", T, "ab", {kDown}, "ab", 1, 0, false, ExitKey::Down, 0},
      {"Esc still sets the result", N, "  ", {"4", kEsc}, "4 ", 2, 4, true, ExitKey::Esc, 0},
      // What each editor refuses.
      {"digits only in a number", N, "   ", {"a", ".", "-", " ", kEnter}, "   ", 1, 0, false, Ret, 4},
      {"other extended keys beep", N, "   ", {kHome, kEnd, kPgUp, kPgDn, F(1), F(10), kEnter}, "   ", 1, 0, false, Ret,
       6},
      {"text takes blank, ! and ~", T, "xxxx", {" ", "!", "~", "-", kEnter}, " !~-", 5, 0, true, Ret, 0},
      {"text refuses quote, Tab, controls and what the books cannot hold", T, "    ",
       {"\"", kTab, "\x01", UnknownKey(), kEnter}, "    ", 1, 0, false, Ret, 4},
      {"text takes the code page's letters and signs", T, "      ", {"\x82", "\x9C", "\xE1", "\xAB", "\x7F", "\xFF", kEnter},
       "\x82\x9C\xE1\xAB\x7F\xFF", 7, 0, true, Ret, 0},
      {"an Alt key beeps in a field", T, "ab", {AltKey('a'), AltKey('1'), kEnter}, "ab", 1, 0, false, Ret, 2},
      {"text beeps on Home to F10", T, "  ", {kHome, kEnd, kPgUp, kPgDn, F(1), F(10), kEnter}, "  ", 1, 0, false, Ret, 6},
      // Amounts: the minus sign.
      {"a negative amount", A, "         ", {"-", "5", ".", "2", "5", kEnter}, "-5.25    ", 6, -5.25, true, Ret, 0},
      {"minus alone leaves the flag clear", A, "   ", {"-", kEnter}, "-  ", 2, 0, false, Ret, 0},
      {"minus after a digit beeps", A, "     ", {"5", Lf, "-", kEnter}, "5    ", 1, 5, true, Ret, 1},
      {"minus away from cell 1 beeps", A, "     ", {Rt, "-", kEnter}, "     ", 2, 0, false, Ret, 1},
      {"minus in insert mode beeps", A, "     ", {Ins, "-", kEnter}, "     ", 1, 0, false, Ret, 1},
      {"minus over a point clears the point", A, ".5   ", {"-", "3", ".", kEnter}, "-3.  ", 4, -3, true, Ret, 0},
      // Amounts: the point.
      {"a second point beeps", A, "      ", {"1", ".", "5", ".", kEnter}, "1.5   ", 4, 1.5, true, Ret, 1},
      {"a point over the point, overwriting", A, "12.50    ", {Rt, Rt, ".", kEnter}, "12.50    ", 4, 12.5, true, Ret, 0},
      {"a point over the point, inserting", A, "12.50    ", {Rt, Rt, Ins, ".", kEnter}, "12.50    ", 3, 12.5, false, Ret,
       1},
      {"overwriting the point frees it", A, "1.5  ", {Rt, "3", ".", "7", kEnter}, "13.7 ", 5, 13.7, true, Ret, 0},
      {"Backspace over the point frees it", A, "1.5  ", {Rt, Rt, BS, ".", kEnter}, "1.5  ", 3, 1.5, true, Ret, 0},
      {"Delete of the point frees it", A, "1.5  ", {Rt, Del, Rt, Rt, ".", kEnter}, "15 . ", 5, 15, true, Ret, 0},
      {"a point pushed off the end stays counted", A, "12.", {Ins, "9", Ins, Rt, ".", kEnter}, "912", 3, 912, true, Ret,
       1},
      {"amounts refuse letters and blanks", A, "   ", {"a", " ", "+", kEnter}, "   ", 1, 0, false, Ret, 3},
      // Amounts: the decimals check.
      {"three decimals will not leave", A, "         ", {"1", ".", "2", "3", "4", kEnter, BS, kEnter}, "1.23     ", 5,
       1.23, true, Ret, 1},
      {"nor with Up or Down", A, "         ", {"1", ".", "2", "3", "4", kUp, kDown, BS, kDown}, "1.23     ", 5, 1.23,
       true, ExitKey::Down, 2},
      {"Esc leaves with three decimals", A, "         ", {"1", ".", "2", "3", "4", kEsc}, "1.234    ", 6, 1.234, true,
       ExitKey::Esc, 0},
      {"blanks between decimals are skipped", A, "1.2 3 4  ", {kEnter, Rt, Rt, Rt, Rt, Rt, Rt, Del, kEnter},
       "1.2 3    ", 7, 1.23, false, Ret, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case starts the beep count and the key queue from nothing, so one
    // case cannot disturb the next.
    Fixture f;
    const Outcome out = f.Run(c.editor, c.buffer, c.keys);
    EXPECT_EQ(out.buffer, c.expected);
    // Columns count from 1 and string positions from 0, hence kCol - 1. This catches an editor
    // that changes the buffer without redrawing it.
    EXPECT_EQ(f.screen.RowText(kRow).substr(kCol - 1, c.expected.size()), c.expected);
    EXPECT_EQ(out.p, c.p);
    // Allows the last-place differences that a decimal such as 13.7 may pick up in conversion.
    EXPECT_DOUBLE_EQ(out.result, c.result);
    EXPECT_EQ(out.edit.changed, c.changed);
    EXPECT_EQ(out.edit.exitKey, c.exitKey);
    EXPECT_EQ(out.beeps, c.beeps);
    // Keys left over mean the editor returned too early, for example on an Up that the decimals
    // check should have refused.
    EXPECT_TRUE(f.terminal.Empty());
  }
}

TEST(FieldEditorsTest, ColoursWhileEditingAndOnReturn) {
  Fixture f;
  // Colours other than the editor's own bright 15, so that the checks can tell a kept background
  // and a restored foreground from values the editor set.
  f.screen.SetColour(7, 1);
  // The field is shown bright while typing; the background is kept.
  f.terminal.Type("42");
  f.terminal.Keys({keys::kEnter});
  std::string buffer = "   ";
  FieldEdit edit;
  f.screen.PlaceCursor(kRow, kCol);
  f.screen.Write(buffer);
  EXPECT_EQ(EditNumber(f.screen, kRow, kCol, 3, buffer, edit), 42);
  // Covers all three cells although only two digits are typed; the untouched blank must be bright
  // as well.
  for (int col = kCol; col < kCol + 3; ++col) {
    EXPECT_EQ(f.screen.CellAt(kRow, col).fg, 15);
    EXPECT_EQ(f.screen.CellAt(kRow, col).bg, 1);
  }
  // The cells stay bright after the return, but the drawing colour goes back to the caller's, so
  // later writes are not affected.
  EXPECT_EQ(f.screen.Foreground(), 7);
  EXPECT_EQ(f.screen.Background(), 1);
  EXPECT_TRUE(f.screen.Cursor().visible);
}

TEST(FieldEditorsTest, CursorShapeFollowsInsertMode) {
  Fixture f;
  std::string buffer = "    ";
  FieldEdit edit;
  // Each Insert switches the shape; the terminal is shown the cursor while
  // the next key is awaited, so read it off what the terminal last got.
  f.screen.ShowCursor(false);
  // The script ends without a leaving key on purpose. The exception stops the editor while it
  // waits, and lastCursor then holds the shape shown in that mode.
  f.terminal.Keys({keys::kInsert});
  EXPECT_THROW(EditText(f.screen, kRow, kCol, 4, buffer, edit), testing::ScriptExhausted);
  // The cursor was hidden before the call, so the editor itself must have switched it on.
  EXPECT_TRUE(f.terminal.lastCursor.visible);
  EXPECT_EQ(f.terminal.lastCursor.start, 0);
  EXPECT_EQ(f.terminal.lastCursor.stop, 7);
  EXPECT_EQ(f.terminal.lastCursor.row, kRow);
  EXPECT_EQ(f.terminal.lastCursor.col, kCol);

  // Two presses switch insert on and off again. The result also depends on the new call starting
  // in overwrite mode: had insert survived the exception, two presses would end in the tall shape.
  f.terminal.Keys({keys::kInsert, keys::kInsert});
  EXPECT_THROW(EditText(f.screen, kRow, kCol, 4, buffer, edit), testing::ScriptExhausted);
  EXPECT_TRUE(f.terminal.lastCursor.visible);
  EXPECT_EQ(f.terminal.lastCursor.start, 7);
  EXPECT_EQ(f.terminal.lastCursor.stop, 7);
}

TEST(FieldEditorsTest, AnEditorStartsEachCallAfresh) {
  Fixture f;
  std::string buffer = "    ";
  FieldEdit edit;
  // Insert mode and the changed flag from one call do not carry over.
  f.terminal.Keys({keys::kInsert, "1", keys::kEnter});
  EditNumber(f.screen, kRow, kCol, 4, buffer, edit);
  EXPECT_TRUE(edit.changed);
  // Overwriting turns "1   " into "2   ". If insert mode had carried over, the 1 would move right
  // and the value would be 21.
  f.terminal.Keys({"2", keys::kEnter});
  EXPECT_EQ(EditNumber(f.screen, kRow, kCol, 4, buffer, edit), 2);
  EXPECT_EQ(buffer, "2   ");
  // The same FieldEdit still says changed from the call before, so a lone Enter shows that the
  // editor clears it.
  f.terminal.Keys({keys::kEnter});
  EditNumber(f.screen, kRow, kCol, 4, buffer, edit);
  EXPECT_FALSE(edit.changed);
}

TEST(NumericValueTest, BlanksIgnoredAndReadingStopsAtTheFirstStranger) {
  // Blanks are skipped even inside the number, so "- . 7 5" is -0.75. Reading stops at the first
  // character that does not fit, keeping what came before: "12a3" gives 12, and "--5" gives 0
  // because no digit was reached.
  const std::vector<std::pair<std::string, double>> cases = {
      {"  12", 12},  {"1 2", 12},     {"-  5.25", -5.25}, {"     ", 0},   {"", 0},     {"12a3", 12},
      {"1.2.3", 1.2}, {"-", 0},      {".5", 0.5},        {"--5", 0},    {"5-", 5},   {"- . 7 5", -0.75},
      {"0.1", 0.1},  {"007", 7},     {"1234567.89", 1234567.89},
  };
  for (const auto& [text, value] : cases) {
    // An exact comparison: the parsed value must be the same double as the literal, also for 0.1
    // and 1234567.89.
    EXPECT_EQ(NumericValue(text), value) << '"' << text << '"';
  }
  // The sign bit is checked on its own because EXPECT_EQ cannot tell -0.0 from 0.0.
  EXPECT_FALSE(std::signbit(NumericValue("-0")));
}

}  // namespace
}  // namespace tallimon
