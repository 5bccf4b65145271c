#pragma once
// The bonus rotation and the chest game's draw, shared by the machine and
// the math-mode simulator: which bonus game comes next, the shuffle of the
// chest values, and what a chest game with a number of picks pays.
#include <span>

#include "platform/engine/random.hpp"

namespace slots::rules {

// Bonus game kinds in the rotation's order of numbers.
enum class BonusKind : int { Chest = 1, Wheel = 2, Memory = 3, Dice = 4, HorseRace = 5 };
inline constexpr int kBonusKinds = 5;

// The kind after `current` (1 to 5, wrapping to 1; anything above 5 goes to 1).
inline int NextBonusGame(int current) { return current + 1 > kBonusKinds ? 1 : current + 1; }

// Shuffles in place: for n from the last index down to 1, values[n] swaps
// with values[m], m uniform in [0, n) and never n, so no value stays put.
template <typename T>
void ShuffleChestValues(std::span<T> values, eng::Random& random) {
  for (size_t n = values.size(); n-- > 1;) {
    const auto m = static_cast<size_t>(random.Below(n));
    const T kept = values[n];
    values[n] = values[m];
    values[m] = kept;
  }
}

// One chest game as the player opens chests from the first onwards: the
// values shuffled (the order carries over to the next game), the first
// `picks` opened, each worth its value times the line bet.
struct ChestGameResult {
  int picks = 0;     // chests opened (at most the number of chests)
  double won = 0;    // coins credited
};
ChestGameResult PlayChestGame(std::span<float> values, int picks, float lineBet, eng::Random& random);

}  // namespace slots::rules
