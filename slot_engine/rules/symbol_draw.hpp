#pragma once
// The weighted symbol draw that fills reel strips, exactly as the machine
// does it: pick an entry uniformly (never the last one), accept it with
// probability 1 / ((frequency + 1) * pieces) using a unit float that can be 1,
// and expand a multi-piece wild into its pieces on the following positions,
// carrying unplaced pieces into the next strip.
#include <cstdint>
#include <span>

#include "platform/engine/random.hpp"
#include "slot_engine/rules/slot_types.hpp"

namespace slots::rules {

// The wild's piece range [first, first + count) clipped to the table, so a
// piece can never name an entry that does not exist. count is 0 when the
// table has no usable wild.
struct WildRange {
  int first = 0;
  int count = 0;
  bool Contains(int k) const { return count > 0 && k >= first && k < first + count; }
};
WildRange FindWildRange(std::span<const SymbolRule> table, int wildIconID);

// First entry of the given type, or -1.
int FirstOfType(std::span<const SymbolRule> table, IconType type);

// A stored or boosted frequency outside MostCommon..Rare reads as the nearest one.
int ClampedFrequency(Frequency f);

// The divisor d of entry k: frequency + 1, times the piece count inside the wild's range.
int DrawDivisor(std::span<const SymbolRule> table, const WildRange& wild, int k);

// The acceptance test of one draw attempt: v < 1 / d.
inline bool Accepts(float v, int d) { return v < 1.0f / static_cast<float>(d); }

// How many of the 2^24 + 1 equally likely unit floats Random::Value() can
// return pass Accepts(v, d). Exact: it binary-searches the very predicate.
uint64_t AcceptedSteps(int d);

// Draws one strip position's symbol. nextIconWild holds the wild pieces still
// to be placed (the caller keeps it across positions and reels). Tables with
// fewer than 2 entries have nothing drawable and give 0 without consuming
// randomness.
int DrawSymbol(std::span<const SymbolRule> table, int wildIconID, int& nextIconWild,
               eng::Random& random);

}  // namespace slots::rules
