// Experience and level thresholds.
#include <gtest/gtest.h>

#include "slot_engine/rules/levels.hpp"

namespace slots::rules {
namespace {

TEST(Levels, SecondLevelAt1000ThenEvery3000) {
  LevelState s;
  EXPECT_FALSE(AddExperience(s, 999));
  EXPECT_EQ(s.level, 1);
  EXPECT_TRUE(AddExperience(s, 1));
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.lastLevelExperience, 1000);
  EXPECT_EQ(s.experienceToLevel, 4000);
  EXPECT_FALSE(AddExperience(s, 2999.5));
  EXPECT_TRUE(AddExperience(s, 0.5));
  EXPECT_EQ(s.level, 3);
  for (int n = 2; n <= 6; ++n) EXPECT_EQ(LevelThreshold(n), 1000 + 3000 * (n - 2));
  EXPECT_EQ(LevelThreshold(1), 0);
  EXPECT_EQ(LevelReward(3), 300);
}

TEST(Levels, AtMostOneLevelPerGain) {
  LevelState s;
  EXPECT_TRUE(AddExperience(s, 5000));
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.experience, 5000);
  EXPECT_EQ(s.experienceToLevel, 4000);
  EXPECT_TRUE(AddExperience(s, 0.01));  // any further gain moves on one more
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.experienceToLevel, 7000);
}

TEST(Levels, ProgressAndSpinExperience) {
  LevelState s;
  AddExperience(s, 250);
  EXPECT_DOUBLE_EQ(LevelProgress(s), 0.25);
  s.experienceToLevel = s.lastLevelExperience;  // an empty span reads 0, not a division by zero
  EXPECT_EQ(LevelProgress(s), 0);
  EXPECT_EQ(SpinExperience(2.5f, 40), 100);
  // Doubles keep counting single points far beyond a float's 2^24.
  LevelState big{50, 20000000.0, 19000000.0, 21000000.0};
  AddExperience(big, 1);
  EXPECT_EQ(big.experience, 20000001.0);
}

}  // namespace
}  // namespace slots::rules
