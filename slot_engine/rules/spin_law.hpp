#pragma once
// The exact law of one spin's line win, jointly with the scatter cells on the
// face, worked out from the draw's law without playing a spin.
//
// The face's cells are walked in the order the strips draw them. The lines
// are read as a tree of row prefixes in counting order (d0, then d0 d1, ...):
// lines that share their first k rows share their run up to there. After a
// reel the walk keeps, for each prefix still in use, how its run stands (the
// symbol it counts, all wilds so far, or settled), plus the wild pieces
// pending, the scatters seen and the coins already settled by runs that
// ended, as an exact integer. A prefix is forgotten once its extensions are
// set, and runs that can no longer pay are settled at once, so almost every
// prefix is gone after two or three reels and equal states merge.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "slot_engine/rules/reel_strips.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots::rules {

// The most walk states the law of a spin holds by default: past this the
// lines' joint law is refused (the shipped 40 lines need far more).
inline constexpr size_t kSpinLawStateLimit = 200'000;
// The same for the walk of whether lines pay, whose states are smaller and
// far fewer (the shipped 40 lines need about 100 000).
inline constexpr size_t kSpinHitStateLimit = 1'000'000;

struct SpinLawQuery {
  std::span<const SymbolRule> table;
  int wildIconID = -1;
  StripGeometry geometry;
  std::span<const LineRows> lines;  // the active lines
  PayoutOrder order = PayoutOrder::fromLeft;
  // The walk refuses (ExactRefusal) rather than hold more states than this.
  size_t stateLimit = kSpinLawStateLimit;
  // Threads the walk runs on, 0: every core. The figures are the same on any
  // number: the states are cut into parts by their keys and counts alone.
  int threads = 0;
};

// A win in units of (unitNumerator / unitDenominator) line bets, before the
// payout boosts: every multiplier of the table is a whole number of units.
struct SpinLaw {
  int64_t unitNumerator = 1, unitDenominator = 1;
  // byScatters[n]: (win in units, probability) over the faces with n scatter
  // cells, ascending in the win, with the probabilities of that n adding up
  // to P(n scatters).
  std::array<std::vector<std::pair<int64_t, double>>, kFaceCells + 1> byScatters;
  double hitChance = 0;  // P(the lines pay more than 0)
  int64_t largest = 0;   // the largest win of any face that can be drawn, units
  size_t peakStates = 0;  // the most walk states held at once

  double UnitLineBets() const {
    return static_cast<double>(unitNumerator) / static_cast<double>(unitDenominator);
  }
};

// Whether a spin's lines pay, jointly with the scatters of the faces where
// they do not. Far cheaper than the whole law (a face is followed only until
// it pays or cannot pay any more), so it is worked out for line sets whose
// whole law is refused, the shipped 40 lines among them.
struct SpinHit {
  double hitChance = 0;  // P(the lines pay more than 0)
  std::array<double, kFaceCells + 1> zeroByScatters{};  // P(they pay 0 and n scatters show)
  size_t peakStates = 0;
};

// Throws ExactRefusal (exact_return.hpp) for tables and strips the draw's law
// refuses, multipliers that are negative, not finite or not whole multiples
// of 1/1000 line bet, tables too large for the walk's labels, and line sets
// whose joint law needs more states than the query allows.
SpinLaw ComputeSpinLaw(const SpinLawQuery& q);
// The same refusals, for what the walk of whether lines pay cannot hold.
SpinHit ComputeSpinHit(const SpinLawQuery& q);

}  // namespace slots::rules
