// The account titles editors: refused numbers, where and in which colour a
// new title is redrawn, and the titles file written on leaving.
#include "month/titles_editor.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "month/month_books.h"

namespace tallimon {
namespace {

using testing::Cut;
using testing::FailFirstSave;
using testing::ReadBytes;
using testing::SplitCrLf;
using testing::TestProgram;

enum class Kind { PE, SI };

void OpenEditor(TestProgram& t, Kind kind) {
  if (kind == Kind::PE)
    EditPETitles(t.program);
  else
    EditSITitles(t.program);
}

std::vector<std::string> TitlesFile(const TestProgram& t) { return SplitCrLf(ReadBytes(t.dir.Path() / "ACCTNAME.TMD")); }

class TitlesEditorTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteEmptyMonths(t); }
  TestProgram t;
};

TEST_F(TitlesEditorTest, EnterOnTheUntouchedNumberLeavesAndWritesTheFile) {
  t.terminal.Keys({keys::kEnter});
  EditPETitles(t.program);
  const auto lines = TitlesFile(t);
  ASSERT_EQ(lines.size(), 75u);
  EXPECT_EQ(lines[0], "\"Expense 1     \"");
  EXPECT_EQ(lines[59], "\"Expense 60    \"");
  EXPECT_EQ(lines[60], "\"Income 1      \"");
  EXPECT_EQ(t.terminal.beeps, 0);
  EXPECT_EQ(Cut(t.screen.RowText(20), 10, 26), "Account # for editing [  ]");
}

TEST_F(TitlesEditorTest, NumbersOutsideTheKindAreRefusedWithABeep) {
  struct Case {
    Kind kind;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {Kind::PE, {"6", "1", keys::kEnter}},
      {Kind::PE, {"0", keys::kEnter}},
      {Kind::PE, {keys::kUp}},
      {Kind::PE, {keys::kDown}},
      {Kind::SI, {"1", "6", keys::kEnter}},
      {Kind::SI, {"0", keys::kEnter}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys[0] + (c.kind == Kind::PE ? " P/E" : " S/I"));
    TestProgram fresh;
    testing::WriteEmptyMonths(fresh);
    for (const auto& key : c.keys) fresh.terminal.queue.push_back(key);
    fresh.terminal.Keys({keys::kEsc});
    OpenEditor(fresh, c.kind);
    EXPECT_TRUE(fresh.terminal.Empty());
    EXPECT_EQ(fresh.terminal.beeps, 1);
    // The title rows were never shown.
    EXPECT_EQ(fresh.screen.RowText(21), std::string(80, ' '));
    EXPECT_EQ(TitlesFile(fresh)[0], "\"Expense 1     \"");
  }
}

TEST_F(TitlesEditorTest, ANewTitleIsRedrawnInTheListAndSaved) {
  struct Case {
    Kind kind;
    int account;
    int row, col, colour;
  };
  const Case cases[] = {
      {Kind::PE, 1, 2, 6, 10},   {Kind::PE, 15, 16, 6, 10},  {Kind::PE, 16, 2, 26, 10},
      {Kind::PE, 31, 2, 46, 10}, {Kind::PE, 47, 3, 66, 10},  {Kind::PE, 48, 4, 66, 10},
      {Kind::PE, 49, 5, 66, 12}, {Kind::PE, 60, 16, 66, 12}, {Kind::SI, 1, 2, 25, 10},
      {Kind::SI, 15, 16, 25, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.account) + (c.kind == Kind::PE ? " P/E" : " S/I"));
    TestProgram fresh;
    testing::WriteEmptyMonths(fresh);
    std::string currentRow;
    fresh.terminal.onKeyWait = [&] {
      if (Cut(fresh.screen.RowText(21), 10, 15) == "Current Title :") currentRow = fresh.screen.RowText(21);
    };
    fresh.terminal.Type(std::to_string(c.account));
    fresh.terminal.Keys({keys::kEnter});
    fresh.terminal.Type("Rent, office");
    fresh.terminal.Keys({keys::kEnter, keys::kEnter});
    OpenEditor(fresh, c.kind);

    const std::string expected = "Rent, office  ";
    const std::string before = (c.kind == Kind::PE ? "Expense " : "Income ") + std::to_string(c.account);
    EXPECT_EQ(Cut(currentRow, 10, 42), "Current Title :  " + PadTo(before, kTitleWidth) + "           ");
    EXPECT_EQ(Cut(fresh.screen.RowText(c.row), c.col, 14), expected);
    for (int col = c.col; col < c.col + 14; ++col) EXPECT_EQ(fresh.screen.CellAt(c.row, col).fg, c.colour);
    const std::string& title =
        c.kind == Kind::PE ? fresh.state.PETitles(c.account) : fresh.state.SITitles(c.account);
    EXPECT_EQ(title, expected);
    const int line = (c.kind == Kind::PE ? 0 : kPEAccounts) + c.account - 1;
    EXPECT_EQ(TitlesFile(fresh)[static_cast<std::size_t>(line)], "\"" + expected + "\"");
    // The dialog's title rows are blanked for the next account.
    EXPECT_EQ(Cut(fresh.screen.RowText(21), 10, 52), std::string(52, ' '));
    EXPECT_EQ(Cut(fresh.screen.RowText(22), 10, 52), std::string(52, ' '));
    EXPECT_EQ(fresh.screen.Foreground(), 7);
    EXPECT_EQ(fresh.terminal.beeps, 0);
  }
}

TEST_F(TitlesEditorTest, TheTitleFieldsWaysOut) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string title;       // account 5 afterwards
    std::string numberRow;   // row 20 from column 10 when the editor returns
  };
  const Case cases[] = {
      {"Esc stores nothing and leaves", {"5", keys::kEnter, "N", "e", "w", keys::kEsc},
       PadTo("Expense 5", kTitleWidth), "Account # for editing [5 ]"},
      {"Up goes back to the number, still shown", {"5", keys::kEnter, "N", keys::kUp, keys::kEsc},
       PadTo("Expense 5", kTitleWidth), "Account # for editing [5 ]"},
      {"Down stores like Enter", {"5", keys::kEnter, "N", "e", "w", keys::kDown, keys::kEnter},
       PadTo("New", kTitleWidth), "Account # for editing [  ]"},
      {"Enter on the untouched title stores a blank title", {"5", keys::kEnter, keys::kEnter, keys::kEnter},
       std::string(kTitleWidth, ' '), "Account # for editing [  ]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestProgram fresh;
    testing::WriteEmptyMonths(fresh);
    for (const auto& key : c.keys) fresh.terminal.queue.push_back(key);
    EditPETitles(fresh.program);
    EXPECT_TRUE(fresh.terminal.Empty());
    EXPECT_EQ(fresh.state.PETitles(5), c.title);
    EXPECT_EQ(TitlesFile(fresh)[4], "\"" + c.title + "\"");
    EXPECT_EQ(Cut(fresh.screen.RowText(20), 10, 26), c.numberRow);
    EXPECT_EQ(fresh.terminal.beeps, 0);
  }
}

TEST_F(TitlesEditorTest, ALongTitleFromTheFileStaysInsideTheBoxAndLeavesNoTrace) {
  // The titles file may hold titles of any length; the editor runs inside the
  // calling menu's box, whose right edge is column 76.
  t.state.PETitles(1) = "Advertising and promotion, print and web ads";
  DrawBox(t.screen, 17, 2, 75, 9);
  std::vector<std::string> currentRows;
  t.terminal.onKeyWait = [&] {
    if (Cut(t.screen.RowText(21), 10, 15) == "Current Title :") currentRows.push_back(t.screen.RowText(21));
  };
  t.terminal.Keys({"1", keys::kEnter, keys::kUp, "2", keys::kEnter, keys::kUp, "4", keys::kEnter});
  t.terminal.Type("Fuel");
  t.terminal.Keys({keys::kEnter, keys::kEsc});
  EditPETitles(t.program);
  EXPECT_TRUE(t.terminal.Empty());
  for (int row = 18; row <= 24; ++row) EXPECT_EQ(t.screen.CellAt(row, 76).ch, 0xBA) << row;
  ASSERT_FALSE(currentRows.empty());
  EXPECT_EQ(Cut(currentRows.front(), 10, 66), "Current Title :  Advertising and promotion, print and web ads     ");
  // Account 2 after account 1: nothing of the long title beside the short one.
  const auto second = std::find_if(currentRows.begin(), currentRows.end(),
                                   [](const std::string& row) { return Cut(row, 27, 9) == "Expense 2"; });
  ASSERT_NE(second, currentRows.end());
  EXPECT_EQ(Cut(*second, 10, 66), "Current Title :  " + PadTo("Expense 2", 49));
  // After a title is stored both dialog rows are blank up to the frame.
  EXPECT_EQ(Cut(t.screen.RowText(21), 3, 73), std::string(73, ' '));
  EXPECT_EQ(t.state.PETitles(1), "Advertising and promotion, print and web ads");
  EXPECT_EQ(t.state.PETitles(4), PadTo("Fuel", kTitleWidth));
}

// Each stored title is in the file before the next key is read, while the
// editor is still open; leaving writes the file once more.
TEST_F(TitlesEditorTest, EachStoredTitleIsOnDiskBeforeTheNextKey) {
  WriteTitlesFile(t.state, t.dir.Path());
  std::vector<std::string> fileAtWait;
  t.terminal.onKeyWait = [&] { fileAtWait.push_back(ReadBytes(t.dir.Path() / "ACCTNAME.TMD")); };
  t.terminal.Keys({"4", "7", keys::kEnter});
  t.terminal.Type("Fuel");
  t.terminal.Keys({keys::kEnter, "2", keys::kEnter});
  t.terminal.Type("Rent");
  t.terminal.Keys({keys::kUp, keys::kEsc});
  EditPETitles(t.program);
  ASSERT_EQ(fileAtWait.size(), 16u);
  const std::string changed = TitlesFileBytes(t.state);  // 47 changed; 2 left by Up
  // The waits up to the title's Enter see the old file; from the next
  // account number on, the new title is there.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_NE(fileAtWait[i], changed) << "wait " << i;
  for (std::size_t i = 8; i < fileAtWait.size(); ++i) EXPECT_EQ(fileAtWait[i], changed) << "wait " << i;
  EXPECT_EQ(TitlesFile(t)[46], "\"Fuel          \"");
  EXPECT_EQ(TitlesFile(t)[1], "\"Expense 2     \"");
}

TEST_F(TitlesEditorTest, ADiskFaultWhileWritingTheFileIsRetriedAfterAKey) {
  FailFirstSave fault(t, "ACCTNAME.TMD");
  // The fault is met when the title is stored, before the editor is left:
  // the dialog is still open behind the trap's message.
  std::string numberRowAtTrap;
  std::string listedAtTrap;
  fault.onTrap = [&] {
    numberRowAtTrap = Cut(t.screen.RowText(20), 10, 23);
    listedAtTrap = Cut(t.screen.RowText(4), 25, 4);
  };
  t.terminal.Keys({"3", keys::kEnter});
  t.terminal.Type("Fuel");
  t.terminal.Keys({keys::kEnter, keys::kEsc});
  EditSITitles(t.program);
  EXPECT_EQ(fault.trapWaits, 1);
  EXPECT_EQ(numberRowAtTrap, "Account # for editing [");
  EXPECT_EQ(listedAtTrap, "Fuel");
  ASSERT_EQ(TitlesFile(t).size(), 75u);
  EXPECT_EQ(TitlesFile(t)[kPEAccounts + 2], "\"Fuel          \"");
}

}  // namespace
}  // namespace tallimon
