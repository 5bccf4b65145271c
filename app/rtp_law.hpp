#pragma once
// `slots rtp`'s law figures: one spin's hit frequency and win sizes from the
// exact law of its line win (rules::ComputeSpinLaw), and one paid round's
// hit frequency and win-size bands from that law compounded over the
// free-spin series (rules::ComputeRoundLaw), with the same bands and edges
// `slots simulate` counts (app/sim_report.hpp).
#include <array>
#include <string>
#include <vector>

#include "app/bonus_payouts.hpp"
#include "app/sim_report.hpp"
#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/spin_law.hpp"

namespace slots {

struct SpinLawFigures {
  double hitFrequency = 0;                   // P(a spin's lines pay more than 0)
  std::array<double, kWinBuckets> winSizes{};  // P(a spin's line win in each bucket, line bets)
  double largestLineBets = 0;                // the largest line win a drawable face pays
  size_t peakStates = 0;
};

struct RoundLawFigures {
  double hitFrequency = 0;                     // P(a paid round wins anything)
  std::array<double, kRoundBands> bands{};     // P(the round's coins in each band of its stake)
  double unresolved = 0;                       // rounds left out: series nesting deeper than walked
  int generations = 0;
  double gridCoins = 0;                        // the grid's unit, coins
  // What is not exact, one sentence each (empty: nothing).
  std::vector<std::string> approximations;
};

// `law` in units of the table (before boosts); `boostFactor` the payout boosts' factor.
SpinLawFigures SpinFiguresOf(const rules::SpinLaw& law, double boostFactor);

// One paid round at the line bet `lineBet` with `lineCount` lines. The
// bonus games' coins come from `f.bonusState`, the chest values (line bets)
// and the trips' figures. Throws rules::ExactRefusal when the coins cannot be
// put on one grid.
// Whether one paid round wins anything, from whether its spins' lines pay
// (rules::ComputeSpinHit), where the whole law of a spin is not worked out.
struct RoundHitFigures {
  double hitFrequency = 0;    // P(a paid round wins anything)
  double unresolved = 0;      // rounds left out: series nesting deeper than walked
  int generations = 0;
  std::vector<std::string> approximations;
};
RoundHitFigures RoundHitOf(const rules::SpinHit& hit, const rules::ExactFigures& f,
                           const std::vector<float>& chestValues, const TripPayouts& trips);

RoundLawFigures RoundFiguresOf(const rules::SpinLaw& law, int boostFactor, const rules::ExactFigures& f,
                               const std::vector<float>& chestValues, double lineBet, int lineCount,
                               const TripPayouts& trips);

}  // namespace slots
