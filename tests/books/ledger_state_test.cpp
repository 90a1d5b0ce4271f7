// The books' state is made without being cleared first (the commands make
// one at every start): every member must have its own initial value.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>

#include "books/ledger_state.h"

namespace tallimon {
namespace {

TEST(LedgerStateTest, AStateMadeOverGarbageIsAClearedOne) {
  const auto room = std::make_unique<unsigned char[]>(sizeof(LedgerState) + alignof(LedgerState));
  void* at = room.get();
  std::size_t space = sizeof(LedgerState) + alignof(LedgerState);
  at = std::align(alignof(LedgerState), sizeof(LedgerState), at, space);
  ASSERT_NE(at, nullptr);
  std::memset(at, 0xA5, sizeof(LedgerState));
  LedgerState* made = new (at) LedgerState;
  const auto cleared = std::make_unique<LedgerState>();
  EXPECT_TRUE(*made == *cleared);
  made->~LedgerState();
}

}  // namespace
}  // namespace tallimon
