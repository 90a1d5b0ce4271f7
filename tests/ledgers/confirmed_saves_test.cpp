// Every change confirmed in the ledger menus is on disk before the next key
// is read: the month's file and the summary hold it while the menu is still
// open, and a save that fails goes through the error trap and is retried.
#include <gtest/gtest.h>

#include "disk_watch.h"
#include "ledger_fixture.h"
#include "ledgers/entry_menus.h"
#include "books/entry_tables.h"

namespace tallimon::testing {
namespace {

using keys::kEnter;
using keys::kEsc;

struct Case {
  const char* what;
  void (*menu)(Program&);
  std::vector<std::string> keys;
  int saves;  // one per confirmed change
  // What the month read back from disk must hold afterwards.
  void (*check)(const LedgerState& disk);
};

std::vector<std::string> Chars(const std::string& text) {
  std::vector<std::string> out;
  for (char c : text) out.emplace_back(1, c);
  return out;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The keys of one entry in the form, ending with Enter on the amount.
std::vector<std::string> EntryKeys(const std::string& day, const std::string& paidTo, const std::string& account,
                                   const std::string& amount) {
  return Join({Chars(day), {kEnter}, Chars(paidTo), {kEnter, kEnter, kEnter}, Chars(account), {kEnter},
               Chars(amount), {kEnter}});
}

const Case kCases[] = {
    {"two P/E entries entered", PurchasesExpensesMenu,
     Join({{"2"}, EntryKeys("5", "Paper Co", "3", "12.50"), EntryKeys("6", "Ink Co", "4", "2"), {kEnter, "r"}}), 2,
     [](const LedgerState& d) {
       ASSERT_EQ(d.PEEntries.Count, 4);
       EXPECT_EQ(d.PEEntries(3).PaidTo, PadTo("Paper Co", kPaidToWidth));
       EXPECT_EQ(d.PEEntries(4).Amount, 2.0);
       EXPECT_EQ(d.PETotals(3, 2), 12.50);
     }},
    {"a P/E entry deleted", PurchasesExpensesMenu, {"3", "1", kEnter, "y", kEsc, "r"}, 1,
     [](const LedgerState& d) {
       ASSERT_EQ(d.PEEntries.Count, 1);
       EXPECT_EQ(d.PEEntries(1).PaidTo, PadTo("Second", kPaidToWidth));
       EXPECT_EQ(d.PETotals(1, 2), 0.0);
     }},
    {"a P/E entry edited", PurchasesExpensesMenu,
     Join({{"4", "2", kEnter, kEnter, kEnter, kEnter, kEnter, "7", kEnter}, Chars("9.75"), {kEnter, kEnter, "r"}}), 1,
     [](const LedgerState& d) {
       ASSERT_EQ(d.PEEntries.Count, 2);
       EXPECT_EQ(d.PEEntries(2).Account, 7);
       EXPECT_EQ(d.PEEntries(2).Amount, 9.75);
       EXPECT_EQ(d.PETotals(2, 2), 0.0);
       EXPECT_EQ(d.PETotals(7, 2), 9.75);
     }},
    {"P/E entries sorted twice", PurchasesExpensesMenu, {"5", "2", "6", "r", "r"}, 2,
     [](const LedgerState& d) {
       ASSERT_EQ(d.PEEntries.Count, 2);
       EXPECT_EQ(d.PEEntries(1).PaidTo, PadTo("Second", kPaidToWidth));  // 5.00 before 10.00
     }},
    {"a detailed S/I entry entered", DetailedSalesIncomeMenu,
     Join({{"2"}, EntryKeys("9", "Fair stall", "3", "40"), {kEnter, "r"}}), 1,
     [](const LedgerState& d) {
       ASSERT_EQ(d.DetailedSIEntries.Count, 1);
       EXPECT_EQ(d.DetailedSIEntries(1).Account, 3);
       EXPECT_EQ(d.SITotals(3, 2), 40.0);
     }},
    {"a detailed S/I entry deleted and another edited", DetailedSalesIncomeMenu,
     Join({{"2"}, EntryKeys("9", "Fair stall", "3", "40"), EntryKeys("10", "Market", "2", "15"), {kEnter},
           {"3", "1", kEnter, "Y", kEsc},
           {"4", "2", kEnter, kEnter, kEnter, kEnter, kEnter, kEnter}, Chars("16"), {kEnter, kEnter, "r"}}),
     4,
     [](const LedgerState& d) {
       ASSERT_EQ(d.DetailedSIEntries.Count, 1);
       EXPECT_EQ(d.DetailedSIEntries(1).Amount, 16.0);
       EXPECT_EQ(d.SITotals(3, 2), 0.0);
       EXPECT_EQ(d.SITotals(2, 2), 16.0);
     }},
    // The titles go to their own file, compared at every key wait.
    {"a P/E title changed", PurchasesExpensesMenu, Join({{"8", "1", "2", kEnter}, Chars("Fuel"), {kEnter, kEnter, "r"}}),
     0, [](const LedgerState& d) { EXPECT_EQ(d.PEEntries.Count, 2); }},
    {"nothing confirmed: forms left with Esc, a cancelled delete", PurchasesExpensesMenu,
     Join({{"2"}, Chars("5"), {kEnter}, Chars("Never"), {kEsc}, {"3", "1", kEnter, "n", kEsc},
           {"4", "1", kEnter, kEsc, "r"}}),
     0,
     [](const LedgerState& d) {
       ASSERT_EQ(d.PEEntries.Count, 2);
       EXPECT_EQ(d.PETotals(1, 2), 10.0);
     }},
};

// Two P/E entries, their totals in the summary.
void StartingBooks(LedgerProgram& t) {
  for (int a = 1; a <= kPEAccounts; ++a) t.state.PETitles(a) = PadTo("Expense " + std::to_string(a), kTitleWidth);
  for (int a = 1; a <= kSIAccounts; ++a) t.state.SITitles(a) = PadTo("Income " + std::to_string(a), kTitleWidth);
  t.state.CompanyName = PadTo("Bramble Books", kCompanyWidth);
  t.state.CurrentYear = "2026";
  AppendEntry(t.state, EntryKind::PE, Entry(3, "First", 1, 10.00));
  AppendEntry(t.state, EntryKind::PE, Entry(4, "Second", 2, 5.00));
}

TEST(ConfirmedChanges, AreOnDiskBeforeTheNextKey) {
  for (bool fault : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + (fault ? ", first save failing" : ""));
      LedgerProgram t;
      StartingBooks(t);
      for (const auto& key : c.keys) t.terminal.queue.push_back(key);
      DiskWatch watch(t.program, t.terminal, fault);
      c.menu(t.program);
      EXPECT_TRUE(t.terminal.Empty());
      EXPECT_EQ(watch.mismatches, 0) << watch.firstMismatch;
      EXPECT_EQ(watch.saves, c.saves);
      // The titles file's save meets the full disk the same way.
      const bool writes = c.saves > 0 || std::string(c.what).find("title") != std::string::npos;
      EXPECT_EQ(watch.trapWaits, fault && writes ? 1 : 0);
      // The menu has been left, but nothing quit or left the month: what is
      // on disk was saved when each change was confirmed.
      c.check(JanuaryOnDisk(t.dir.Path()));
      // A deleted entry still shows as deleted until the month is read again.
      if (std::string(c.what) == "a P/E entry deleted") {
        EXPECT_EQ(t.state.PEEntries.Count, 2);
        EXPECT_EQ(t.state.PEEntries(1).Day, kDeletedDay);
      }
    }
  }
}

}  // namespace
}  // namespace tallimon::testing
