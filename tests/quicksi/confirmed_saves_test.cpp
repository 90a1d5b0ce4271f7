// Every quick amount entered, deleted or moved and every daily comment is
// on disk before the next key is read; a refused form saves nothing; a save
// that fails goes through the error trap and is retried.
#include <gtest/gtest.h>

#include "ledgers/disk_watch.h"
#include "quick_books.h"
#include "quicksi/quick_si_menu.h"

namespace tallimon::testing {
namespace {

using keys::kEnter;
using keys::kEsc;

struct Case {
  const char* what;
  // Fields typed after the menu key, each followed by Enter.
  std::string menuKey;
  std::vector<std::vector<std::string>> forms;
  int saves;
  void (*check)(const LedgerState& disk);
};

const Case kCases[] = {
    {"two amounts entered", "2", {{"5", "3", "12.50"}, {"6", "4", "1"}}, 2,
     [](const LedgerState& d) {
       EXPECT_EQ(d.QuickAmounts(5, 3), 37.50);
       EXPECT_EQ(d.QuickAmounts(6, 4), 1.0);
       EXPECT_EQ(d.SITotals(3, 2), 37.50);
     }},
    {"an amount deleted, then one refused", "3", {{"5", "3", "10"}, {"5", "3", "30"}}, 1,
     [](const LedgerState& d) {
       EXPECT_EQ(d.QuickAmounts(5, 3), 15.0);
       EXPECT_EQ(d.SITotals(3, 2), 15.0);
     }},
    {"an amount moved", "4", {{"5", "3", "20"}, {"7", "9"}}, 1,
     [](const LedgerState& d) {
       EXPECT_EQ(d.QuickAmounts(5, 3), 5.0);
       EXPECT_EQ(d.QuickAmounts(7, 9), 20.0);
       EXPECT_EQ(d.SITotals(3, 2), 5.0);
       EXPECT_EQ(d.SITotals(9, 2), 20.0);
     }},
    {"two daily comments", "5", {{"3", "rain"}, {"31", "closed"}}, 2,
     [](const LedgerState& d) {
       EXPECT_EQ(d.DailyComments(3), "rain      ");
       EXPECT_EQ(d.DailyComments(31), "closed    ");
     }},
    {"a comment left with Up and one with Esc", "5", {{"3"}}, 0,
     [](const LedgerState& d) { EXPECT_EQ(d.DailyComments(3), ""); }},
};

TEST(QuickConfirmedChanges, AreOnDiskBeforeTheNextKey) {
  for (bool fault : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (fault ? ", first save failing" : ""));
      QuickBooks books;
      books.Hold(5, 3, 25);
      books.terminal.Keys({c.menuKey});
      for (const auto& form : c.forms) {
        for (const auto& field : form) {
          books.terminal.Type(field);
          books.terminal.Keys({kEnter});
        }
      }
      if (c.saves == 0) {
        // Up in the comment field, then Esc there.
        books.terminal.Keys({keys::kUp, kEnter, kEsc});
      } else {
        // Enter on the untouched day ends the action or leaves the screen.
        books.terminal.Keys({kEnter});
      }
      books.terminal.Keys({"R"});
      DiskWatch watch(books.program, books.terminal, fault);
      QuickSIMenu(books.program);
      EXPECT_TRUE(books.terminal.Empty());
      EXPECT_EQ(watch.mismatches, 0) << watch.firstMismatch;
      EXPECT_EQ(watch.saves, c.saves);
      EXPECT_EQ(watch.trapWaits, fault && c.saves > 0 ? 1 : 0);
      c.check(JanuaryOnDisk(books.dir.Path()));
    }
  }
}

}  // namespace
}  // namespace tallimon::testing
