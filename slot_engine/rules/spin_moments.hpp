#pragma once
// The spread of one spin's line win, worked out exactly from the draw's law.
//
// The win is the sum of the active lines' wins, so its second moment is the
// sum over every pair of lines of E[win_a * win_b]. One pair's law follows
// from a walk over the face's 20 cells in the order the strips draw them
// (reel 0's bottom row first, carrying the wild pieces still pending) whose
// state is just the two runs and the pending count; a single line walked with
// the scatters counted gives the win jointly with the free spins awarded.
// Lines counted from the right read the cells from reel 4's top row on,
// through the time-reversed law of the same draws.
#include <array>
#include <span>

#include "slot_engine/rules/reel_strips.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots::rules {

struct SpinMomentQuery {
  std::span<const SymbolRule> table;
  int wildIconID = -1;
  StripGeometry geometry;
  std::span<const LineRows> lines;  // the active lines
  PayoutOrder order = PayoutOrder::fromLeft;
  // Threads the pair walks run on, 0: every core (the figures are the same
  // on any number).
  int threads = 0;
};

// In line bets, before the payout boosts.
struct SpinMoments {
  double mean = 0;    // E[win]
  double second = 0;  // E[win^2]
  // E[win * 1{n scatter cells on the face}], n = 0 .. 20.
  std::array<double, kFaceCells + 1> byScatters{};
};

// Throws ExactRefusal for tables and strips the draw's law refuses.
SpinMoments ComputeSpinMoments(const SpinMomentQuery& q);

}  // namespace slots::rules
