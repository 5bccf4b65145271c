#pragma once
// The exact law of one strip position's draw and of the wild pieces a strip
// hands on, shared by the exact return and the law of a whole face.
#include <array>
#include <vector>

#include "slot_engine/rules/reel_strips.hpp"
#include "slot_engine/rules/slot_types.hpp"
#include "slot_engine/rules/symbol_draw.hpp"

namespace slots::rules {

// Strips shorter than this show part of the previous face (positions 0-3).
inline constexpr int kIndependentStrip = 2 * kNumSlots;

struct DrawLaw {
  WildRange wild;
  int states = 1;                        // pending counts 0 .. states - 1
  std::vector<int> outcome;              // symbols one draw can give (a wild as its first piece)
  std::vector<double> chance;            // their probabilities
  double wildChance = 0;
  // Per reel: P(pending at the face's first position = s | carried in = s0), [s0 * states + s].
  std::array<std::vector<double>, kNumReels> faceStart;
};

// Throws ExactRefusal (exact_return.hpp) for tables with nothing drawable and
// strips short enough to show the previous face.
DrawLaw MakeDrawLaw(std::span<const SymbolRule> table, int wildIconID, const StripGeometry& geometry);

}  // namespace slots::rules
