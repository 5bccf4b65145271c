#pragma once
// Experience and player levels: level 2 at 1000 experience, each further level
// 3000 later, at most one level gained per experience gain.
namespace slots::rules {

inline constexpr double kFirstLevelExperience = 1000;
inline constexpr double kExperiencePerLevel = 3000;
inline constexpr int kLevelRewardPerLevel = 100;

struct LevelState {
  int level = 1;
  double experience = 0;
  double lastLevelExperience = 0;
  double experienceToLevel = kFirstLevelExperience;
};

// Adds experience; returns true when a level was gained (then the caller
// stores the level fields and marks the level-up show pending).
bool AddExperience(LevelState& s, double amount);

// Experience at which level n begins on a steady climb (n >= 2; 0 for n <= 1).
double LevelThreshold(int level);

// Fraction of the current level done, for the experience bar (0 when the
// level's span is empty).
double LevelProgress(const LevelState& s);

// Coins paid by the level-up show for reaching `level`.
double LevelReward(int level);

// The experience a spin earns: its total bet, free spins included.
double SpinExperience(float lineBet, int lineCount);

}  // namespace slots::rules
