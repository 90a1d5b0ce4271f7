// check tells a summary total from its month file's to the cent, as Cents
// rounds each: totals summed in another order differ in a far decimal, and
// those next to a half cent are where a quicker rounding would go wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "books/money.h"
#include "command/summary_agreement.h"

namespace tallimon {
namespace {

TEST(SummaryAgreement, TotalsDifferExactlyWhereTheirCentsDo) {
  std::vector<double> amounts = {0.0, -0.0, 0.005, -0.005, 0.015, 1e-9, -1e-9, 1713.05, 4137.62, 0.1 + 0.2,
                                 999999999.995, 1e9, 1e9 + 0.005, 12345678901.23, INFINITY, NAN};
  std::mt19937_64 random(7);
  for (int i = 0; i < 400; ++i) {
    const double cents = static_cast<double>(static_cast<long long>(random() % 2000000000ull) - 1000000000ll);
    // A whole cent, a half cent, and each as a sum in another order leaves
    // it: a few steps of the double's spacing either way.
    for (const double base : {cents / 100, (cents + 0.5) / 100}) {
      double up = base, down = base;
      for (int step = 0; step < 4; ++step) {
        amounts.push_back(up);
        amounts.push_back(down);
        up = std::nextafter(up, INFINITY);
        down = std::nextafter(down, -INFINITY);
      }
    }
  }
  const auto books = std::make_unique<LedgerState>();
  for (std::size_t i = 0; i + 1 < amounts.size(); ++i)
    for (const std::size_t j : {i + 1, (i * 7919) % amounts.size()}) {
      const double summary = amounts[i];
      const double files = amounts[j];
      books->PETotals(1, 2) = summary;
      MonthFileSums sums;
      sums.pe[1] = files;
      for (int a = 2; a <= kPEAccounts; ++a) sums.pe[static_cast<std::size_t>(a)] = books->PETotals(a, 2);
      for (int a = 1; a <= kSIAccounts; ++a) sums.si[static_cast<std::size_t>(a)] = books->SITotals(a, 2);
      std::vector<TotalDifference> differences;
      AddMonthDifferences(*books, 1, sums, differences);
      EXPECT_EQ(!differences.empty(), Cents(summary) != Cents(files)) << summary << " against " << files;
    }
}

}  // namespace
}  // namespace tallimon
