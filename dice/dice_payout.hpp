#pragma once
// What the dice game pays, found by throwing: the scene "demoDice" run
// headless with the real physics, one tap per throw, until the dice lie
// still. The slot's return figures count the mean against the ideal 7000
// (two fair dice at 1000 coins a pip).
#include <array>
#include <cstdint>
#include <functional>

#include "slot_engine/rules/bonus_payout.hpp"

namespace slots {

struct DicePayout {
  int throws = 0;
  double meanCoins = 0;
  double stddevCoins = 0;
  std::array<int, 13> sums{};   // throws by the sum of their pips (2 ... 12; 0 ... 11 with a die on an edge)
  std::array<int, 7> faces{};   // dice by the side they showed (1 ... 6; 0 on an edge)
  int settledWithin6s = 0;      // throws at rest within 6 s of game time of the tap
  double longestSettle = 0;     // seconds
  int nudged = 0;               // dice given a hop off an edge
  static constexpr double kIdealMean = 7000;
};

// Throws `throws` times in an engine of its own seeded with `seed`; `progress`
// hears the throws done so far.
DicePayout SimulateDicePayout(int throws, uint64_t seed, const std::function<void(int)>& progress = {});

// What one dice trip pays, as the simulator and `slots rtp` count it: the
// figures of SimulateDicePayout(10000, 20261224) (bench_dice_payout, Release:
// --benchmark_filter=Long), kept here because a run takes seconds. The
// payout doesn't depend on the bet.
rules::BonusPayout DiceTripPayout(const rules::BonusPayoutQuery& q);
inline constexpr double kMeasuredDiceMean = 7016.2;
inline constexpr double kMeasuredDiceSd = 2395.32;
inline constexpr uint64_t kMeasuredDiceThrows = 10000;

// The chi-square statistic of the faces against a fair die (5 degrees of freedom).
double FaceChiSquare(const DicePayout& p);

}  // namespace slots
