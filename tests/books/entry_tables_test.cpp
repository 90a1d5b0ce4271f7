// Entry tables: what appending, deleting and replacing do to the slots and
// to the month totals, and that the totals stay exact over long runs.
#include "books/entry_tables.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "ledgers/ledger_fixture.h"

namespace tallimon::testing {
namespace {

struct Books {
  Books() {
    state.MonthColumn = 6;  // the third month of the year
  }
  // The month total of an account, as the kind keeps it.
  double Total(EntryKind kind, int account) const {
    return kind == EntryKind::PE ? state.PETotals(account, 6) : state.SITotals(account, 6);
  }
  // The account's month total is exactly zero, in the detailed totals too where the kind
  // keeps them.
  void ExpectZero(EntryKind kind, int account) const {
    EXPECT_EQ(Total(kind, account), 0.0);
    if (kind == EntryKind::DetailedSI) {
      EXPECT_EQ(state.DetailedMonthTotals(account), 0.0);
    }
  }
  LedgerState state;
};

class EntryTablesTest : public ::testing::TestWithParam<EntryKind> {};

TEST_P(EntryTablesTest, DecimalAmountsCancelToExactlyZero) {
  Books books;
  const EntryKind kind = GetParam();
  AppendEntry(books.state, kind, Entry(1, "A", 4, 0.10));
  AppendEntry(books.state, kind, Entry(2, "B", 4, 0.20));
  AppendEntry(books.state, kind, Entry(3, "C", 4, 0.30));
  MarkEntryDeleted(books.state, kind, 3, 4, 0.30);
  MarkEntryDeleted(books.state, kind, 2, 4, 0.20);
  MarkEntryDeleted(books.state, kind, 1, 4, 0.10);
  books.ExpectZero(kind, 4);
  EXPECT_FALSE(std::signbit(books.Total(kind, 4)));
}

TEST_P(EntryTablesTest, TakingOffThirtyCentsFromTenAndTwentyLeavesZero) {
  // In doubles 0.1 + 0.2 - 0.3 is 5.55e-17; the books must show 0.
  Books books;
  const EntryKind kind = GetParam();
  AppendEntry(books.state, kind, Entry(9, "A", 2, 0.10));
  AppendEntry(books.state, kind, Entry(9, "B", 2, 0.20));
  ASSERT_NE(0.1 + 0.2 - 0.3, 0.0);
  PostEntryAmount(books.state, kind, 2, -0.30);
  books.ExpectZero(kind, 2);
}

TEST_P(EntryTablesTest, EditMovesTheAmountBetweenAccounts) {
  Books books;
  const EntryKind kind = GetParam();
  AppendEntry(books.state, kind, Entry(5, "Other", 3, 40.00));
  AppendEntry(books.state, kind, Entry(6, "Edited", 3, 10.00));
  ReplaceEntry(books.state, kind, 2, Entry(6, "Edited", 7, 12.50));
  EXPECT_EQ(books.Total(kind, 3), 40.00);
  EXPECT_EQ(books.Total(kind, 7), 12.50);
  EXPECT_EQ(books.state.Entries(kind)(2).Account, 7);
  if (kind == EntryKind::DetailedSI) {
    EXPECT_EQ(books.state.DetailedMonthTotals(3), 40.00);
    EXPECT_EQ(books.state.DetailedMonthTotals(7), 12.50);
  } else {
    EXPECT_EQ(books.state.SITotals(7, 6), 0.0);
    EXPECT_EQ(books.state.DetailedMonthTotals(7), 0.0);
  }
}

TEST_P(EntryTablesTest, DeletedSlotKeepsItsPlaceAndTexts) {
  Books books;
  const EntryKind kind = GetParam();
  for (int i = 1; i <= 3; ++i) AppendEntry(books.state, kind, Entry(i, "Payee " + std::to_string(i), 1, i * 10.0));
  MarkEntryDeleted(books.state, kind, 2, 1, 20.0);
  const EntryTable& table = books.state.Entries(kind);
  EXPECT_EQ(table.Count, 3);
  EXPECT_EQ(table.Deleted, 1);
  EXPECT_EQ(table(2).Day, kDeletedDay);
  EXPECT_EQ(table(2).PaidTo, PadTo("Payee 2", kPaidToWidth));
  EXPECT_EQ(table(2).Amount, 20.0);
  EXPECT_EQ(books.Total(kind, 1), 40.0);
  // A deleted slot can be neither deleted nor replaced again.
  MarkEntryDeleted(books.state, kind, 2, 1, 20.0);
  ReplaceEntry(books.state, kind, 2, Entry(1, "X", 1, 99.0));
  EXPECT_EQ(table.Deleted, 1);
  EXPECT_EQ(books.Total(kind, 1), 40.0);
  EXPECT_EQ(table(2).PaidTo, PadTo("Payee 2", kPaidToWidth));
}

TEST_P(EntryTablesTest, OnlyTheWorkingMonthColumnMoves) {
  Books books;
  const EntryKind kind = GetParam();
  if (kind == EntryKind::PE) {
    books.state.PETotals(5, 4) = 11.0;
    books.state.PETotals(5, 5) = 22.0;
  } else {
    books.state.SITotals(5, 4) = 11.0;
    books.state.SITotals(5, 5) = 22.0;
  }
  AppendEntry(books.state, kind, Entry(1, "A", 5, 7.0));
  const auto& other = [&](int column) {
    return kind == EntryKind::PE ? books.state.PETotals(5, column) : books.state.SITotals(5, column);
  };
  EXPECT_EQ(other(4), 11.0);
  EXPECT_EQ(other(5), 22.0);
  EXPECT_EQ(other(6), 7.0);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, EntryTablesTest, ::testing::Values(EntryKind::PE, EntryKind::DetailedSI));

TEST(SumLiveAmounts, SkipsDeletedSlotsAndStopsAtTheCount) {
  EntryTable table;
  table.Count = 3;
  table(1) = Entry(1, "A", 1, 0.10);
  table(2) = Entry(kDeletedDay, "B", 1, 5.00);
  table(3) = Entry(3, "C", 1, 0.20);
  table(4) = Entry(4, "beyond the count", 1, 100.0);
  EXPECT_DOUBLE_EQ(SumLiveAmounts(table, table.Count), 0.30);

  EntryTable deletedOnly;
  deletedOnly.Count = 2;
  deletedOnly(1) = Entry(kDeletedDay, "A", 1, 0.10);
  deletedOnly(2) = Entry(kDeletedDay, "B", 1, 0.20);
  EXPECT_EQ(SumLiveAmounts(deletedOnly, 2), 0.0);
  EXPECT_EQ(SumLiveAmounts(EntryTable{}, 0), 0.0);
}

// A long random run of appends, deletes and edits on both tables: every
// account's month total equals the sum of its live entries to the cent, and
// is exactly 0 when they cancel.
TEST(EntryTablesProperty, MonthTotalIsTheSumOfLiveEntries) {
  std::mt19937 random(20261222);
  LedgerState state;
  state.MonthColumn = 8;
  for (EntryKind kind : {EntryKind::PE, EntryKind::DetailedSI}) {
    const int accounts = kind == EntryKind::PE ? kPEAccounts : kSIAccounts;
    // A few accounts so that entries pile up and cancel on each.
    std::uniform_int_distribution<int> account(1, std::min(accounts, 6));
    std::uniform_int_distribution<int> cents(-2000, 5000);
    std::uniform_int_distribution<int> bigCents(0, 99999999);
    std::uniform_int_distribution<int> op(0, 9);
    EntryTable& table = state.Entries(kind);
    auto randomAmount = [&] { return (random() % 10 == 0 ? bigCents(random) : cents(random)) / 100.0; };
    auto liveSlot = [&]() -> int {
      std::vector<int> live;
      for (int n = 1; n <= table.Count; ++n)
        if (table(n).Day != kDeletedDay) live.push_back(n);
      if (live.empty()) return 0;
      return live[random() % live.size()];
    };
    for (int step = 0; step < 3000; ++step) {
      const int what = op(random);
      if (what < 4 && table.Count < kEntrySlots) {
        AppendEntry(state, kind, Entry(1 + static_cast<int>(random() % 31), "P", account(random), randomAmount()));
      } else if (what < 7) {
        if (const int n = liveSlot()) MarkEntryDeleted(state, kind, n, table(n).Account, table(n).Amount);
      } else if (const int n = liveSlot()) {
        ReplaceEntry(state, kind, n, Entry(table(n).Day, "E", account(random), randomAmount()));
      }
      // When the table fills up, start the month afresh from its live
      // entries, as writing and reading it again would.
      if (table.Count == kEntrySlots && table.Deleted > 0) {
        EntryTable kept;
        for (int n = 1; n <= table.Count; ++n)
          if (table(n).Day != kDeletedDay) kept(++kept.Count) = table(n);
        table = kept;
      }
      if (step % 100 != 99) continue;
      std::map<int, std::int64_t> expected;
      for (int n = 1; n <= table.Count; ++n)
        if (table(n).Day != kDeletedDay) expected[table(n).Account] += std::llround(table(n).Amount * 100);
      for (int a = 1; a <= accounts; ++a) {
        const double total = kind == EntryKind::PE ? state.PETotals(a, 8) : state.SITotals(a, 8);
        const std::int64_t want = expected[a];
        ASSERT_EQ(std::llround(total * 100), want) << "account " << a << " step " << step;
        ASSERT_NEAR(total, want / 100.0, 1e-6);
        if (want == 0) {
          ASSERT_EQ(total, 0.0) << "account " << a << " step " << step;
        }
        if (kind == EntryKind::DetailedSI) {
          ASSERT_EQ(state.DetailedMonthTotals(a), total);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tallimon::testing
