#pragma once
// A ledger row to append in a store test.
#include <cstdint>

#include "platform/engine/ledger.hpp"

namespace testing_support {

inline eng::LedgerRow Row(const char* kind, double amount, double balance, int64_t play = 0) {
  eng::LedgerRow r;
  r.kind = kind;
  r.amount = amount;
  r.balance = balance;
  r.play = play;
  return r;
}

}  // namespace testing_support
