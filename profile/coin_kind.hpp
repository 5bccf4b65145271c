#pragma once
// The kinds of coin movement the ledger records, each with the text stored
// in its rows.
#include <string_view>

namespace slots {

enum class CoinKind {
  Stake,         // a paid spin's bet
  LineWin,       // a paid spin's line wins
  SeriesTotal,   // a free-spin series' winnings, credited when it ends
  LevelReward,   // the coins of a level reached
  Gift,          // coins given: the out-of-coins offer, the free bonus
  ChestGame,     // the chest pick game's winnings
  TripCredit,    // the winnings brought back from a bonus scene
  Boost,         // coins paid for or by a boost
  GambleStake,   // the double-up's stake
  GambleReturn,  // the double-up's return
  TopUp,         // tools and tests refilling the balance
};

std::string_view CoinKindName(CoinKind kind);

}  // namespace slots
