/*
 * Tracks experience and level in a caller-owned LevelState, with evenly spaced thresholds after
 * the first.
 */
#include "slot_engine/rules/levels.hpp"

namespace slots::rules {

bool AddExperience(LevelState& s, double amount) {
  s.experience += amount;
  // Tested once per call, so a larger surplus stays in experience until the next call.
  if (s.experience >= s.experienceToLevel) {
    s.lastLevelExperience = s.experienceToLevel;
    s.experienceToLevel += kExperiencePerLevel;
    s.level += 1;
    return true;
  }
  return false;
}

// Level 2 starts at kFirstLevelExperience, level 3 one kExperiencePerLevel later.
double LevelThreshold(int level) {
  if (level <= 1) return 0;
  return kFirstLevelExperience + kExperiencePerLevel * (level - 2);
}

double LevelProgress(const LevelState& s) {
  const double span = s.experienceToLevel - s.lastLevelExperience;
  // Written negated so a NaN span also yields 0.
  if (!(span > 0)) return 0;
  return (s.experience - s.lastLevelExperience) / span;
}

double LevelReward(int level) { return static_cast<double>(level) * kLevelRewardPerLevel; }

double SpinExperience(float lineBet, int lineCount) {
  return static_cast<double>(lineBet) * lineCount;
}

}  // namespace slots::rules
