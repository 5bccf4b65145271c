/*
 * Plays one chest game on the caller's own values, reshuffling them in place first, so that the
 * clamped pick count takes the leading entries.
 */
#include "slot_engine/rules/bonus_rotation.hpp"

#include <algorithm>

namespace slots::rules {

ChestGameResult PlayChestGame(std::span<float> values, int picks, float lineBet, eng::Random& random) {
  ShuffleChestValues(values, random);
  ChestGameResult r;
  r.picks = std::clamp(picks, 0, static_cast<int>(values.size()));
  for (int i = 0; i < r.picks; ++i) r.won += static_cast<double>(values[static_cast<size_t>(i)] * lineBet);
  return r;
}

}  // namespace slots::rules
