// The balance, its count-up display and sounds, experience and levels.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/audio.hpp"
#include "platform/engine/render_components.hpp"
#include "profile_fixture.hpp"
#include "slot_engine/rules/levels.hpp"

namespace {

using profile_test::Launch;

// Checks how a coin gain reaches the balance, the store and the number on screen, and how
// experience turns into levels. Tests start from a fresh Launch whose profile holds 1000 coins and
// step the frames by hand, so a field can be read between two frames. AddCoins changes coins and
// the stored "Coins" within the call; fluxCoins, the amount shown, either jumps along or climbs
// over the next frames, depending on the second argument. The level tests call AddExperience
// directly and need no frames.
eng::AudioSource& SoundOf(slots::UserData& p) { return *p.gameObject().GetComponent<eng::AudioSource>(); }

TEST(UserDataCoins, CoinsAddedAtOnceJumpAndPlayTheCoinSound) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);

  p.AddCoins(500, false, 2);
  EXPECT_EQ(p.coins, 1500);
  EXPECT_EQ(p.fluxCoins, 1500);
  EXPECT_EQ(launch.store->cache.GetFloat("Coins", 0), 1500);
  EXPECT_EQ(p.coinText->text, "1500");
  eng::AudioSource& sound = SoundOf(p);
  EXPECT_EQ(sound.clip.name, "coin_added");
  EXPECT_FLOAT_EQ(sound.volume, 0.9f);
  EXPECT_FALSE(sound.loop);
  EXPECT_TRUE(sound.isPlaying());
}

// A small amount joining a big count-up (a level reward during a big win)
// keeps the big count-up's pace; once the display has caught up, a new
// count-up starts at its own pace again.
TEST(UserDataCoins, ASmallAmountJoiningARunningCountUpKeepsItsPace) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);

  p.AddCoins(46000, true, 2);
  launch.run.RunFrames(30);
  const int rate = p.incrementMuliplier;
  ASSERT_GT(rate, 20);
  ASSERT_LT(p.fluxCoins, p.coins);
  // Joins while fluxCoins is still below coins; the assertion above makes sure of that, as
  // otherwise this call would start a fresh count-up.
  p.AddCoins(200, true, 2);
  EXPECT_GE(p.incrementMuliplier, rate);
  // The big gain set 46000 / 500 + 4 = 96. The 200 alone would give 4.4, so a second call that
  // overwrote the step would show here.
  EXPECT_DOUBLE_EQ(p.fluxInc, 46000 / 500.0 + 4);
  EXPECT_DOUBLE_EQ(p.coins, 1000 + 46000 + 200);

  ASSERT_TRUE(launch.run.RunUntil([&] { return p.fluxCoins == p.coins; }, 60));
  p.AddCoins(200, true, 2);
  EXPECT_EQ(p.incrementMuliplier, 20);
  EXPECT_DOUBLE_EQ(p.fluxInc, 200 / 500.0 + 4);
}

TEST(UserDataCoins, CountUpAcceleratesAndStopsExactlyOnTheBalance) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);

  p.AddCoins(500, true, 2);
  EXPECT_EQ(launch.store->cache.GetFloat("Coins", 0), 1500);  // stored at once, shown over time
  EXPECT_EQ(p.incrementMuliplier, 20);
  EXPECT_DOUBLE_EQ(p.fluxInc, 5);
  EXPECT_EQ(p.coinText->text, "1000");

  // The step is rounded to a float before the products are formed, because a tolerance of 1e-9 is
  // fine enough for that rounding to matter.
  const double dt = static_cast<float>(launch.run.step());
  launch.run.RunFrames(1);
  // The display moves first and speeds up afterwards: this frame adds 20 * dt, then fluxInc (500 /
  // 500 + 4 = 5) raises the multiplier to 25 for the next one.
  EXPECT_NEAR(p.fluxCoins, 1000 + 20 * dt, 1e-9);
  EXPECT_EQ(p.incrementMuliplier, 25);
  launch.run.RunFrames(1);
  EXPECT_NEAR(p.fluxCoins, 1000 + 20 * dt + 25 * dt, 1e-9);
  eng::AudioSource& sound = SoundOf(p);
  EXPECT_EQ(sound.clip.name, "coin_countup_loop");
  EXPECT_TRUE(sound.isPlaying());

  // Comparing doubles for equality works only because the last step is cut to land on the balance.
  ASSERT_TRUE(launch.run.RunUntil([&] { return p.fluxCoins == p.coins; }, 3));
  EXPECT_EQ(p.fluxCoins, 1500);  // never past it
  EXPECT_EQ(p.coinText->text, "1500");
  launch.run.RunFrames(1);
  EXPECT_FALSE(sound.loop);  // the loop's last play runs out
  EXPECT_EQ(p.fluxCoins, 1500);
}

TEST(UserDataCoins, NegativeAmountPullsTheDisplayDownNextFrame) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);
  p.AddCoins(-200, false, 1);
  EXPECT_EQ(p.coins, 800);
  // A loss leaves the display alone during the call; the next frame drops it straight to 800
  // instead of counting down.
  EXPECT_EQ(p.fluxCoins, 1000);
  launch.run.RunFrames(1);
  EXPECT_EQ(p.fluxCoins, 800);
  EXPECT_EQ(p.coinText->text, "800");
}

TEST(UserDataCoins, LargeBalancesCountSingleCoinsAndExtremeSpeedsSaturate) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  launch.run.RunFrames(1);
  // Brings the balance to 2^24, above which a float can no longer hold every whole number. The one
  // coin added next would vanish if the balance, the store or the text passed through a float.
  p.AddCoins(16777216 - 1000, false, 0);
  p.AddCoins(1, false, 0);
  EXPECT_EQ(launch.store->cache.GetFloat("Coins", 0), 16777217.0);
  EXPECT_EQ(p.coinText->text, "16777217");

  // The multiplier has to stop at INT_MAX both when it is set and when frames add about 2e12 to
  // it. Three frames at that speed are still far short of 1e15, so the display must lie strictly
  // between.
  p.AddCoins(1e15, true, INT_MAX);
  EXPECT_EQ(p.incrementMuliplier, INT_MAX);
  launch.run.RunFrames(3);
  EXPECT_EQ(p.incrementMuliplier, INT_MAX);
  EXPECT_GT(p.fluxCoins, 16777217.0);
  EXPECT_LT(p.fluxCoins, p.coins);
}

TEST(UserDataLevels, LevelTwoAtAThousandThenEveryThreeThousand) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  struct Step {
    double gain;
    int level;
    double lastLevel, toLevel;
    bool levelUp;
  };
  // Reaching a threshold exactly is enough: 999 stays at level 1 and one more makes level 2, whose
  // span is 1000 to 4000.
  const Step steps[] = {
      {999, 1, 0, 1000, false},   {1, 2, 1000, 4000, true},    {2999, 2, 1000, 4000, false},
      {1, 3, 4000, 7000, true},   {0.5, 3, 4000, 7000, false}, {2999.5, 4, 7000, 10000, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(p.experience + s.gain);
    // Cleared by hand so that a flag left by an earlier step can't pass for a level gained in this
    // one.
    p.isNextLevel = false;
    p.AddExperience(s.gain);
    EXPECT_EQ(p.level, s.level);
    EXPECT_EQ(p.lastLevelExperience, s.lastLevel);
    EXPECT_EQ(p.experienceToLevel, s.toLevel);
    EXPECT_EQ(p.isNextLevel, s.levelUp);
    EXPECT_EQ(launch.store->cache.GetFloat("Experience", -1), p.experience);
    EXPECT_EQ(launch.store->cache.GetInt("Level", -1), s.level);
    EXPECT_EQ(launch.store->cache.GetFloat("ExperienceToLevel", -1), s.toLevel);
    // The bar is 42 wide when full and measures only the current level's span: 2500 experience at
    // level 2 gives 42 * 1500 / 3000 = 21.
    EXPECT_FLOAT_EQ(p.expBar->transform().localScale().x,
                    static_cast<float>(42 * (p.experience - s.lastLevel) / (s.toLevel - s.lastLevel)));
  }
  // The rules' thresholds agree with the climb.
  EXPECT_EQ(slots::rules::LevelThreshold(2), 1000);
  EXPECT_EQ(slots::rules::LevelThreshold(4), 7000);
  EXPECT_EQ(p.expText->text, "7000 / 10000");
  EXPECT_EQ(p.levelText->text, "4");
}

TEST(UserDataLevels, AHugeGainClimbsOneLevelAtATime) {
  Launch launch;
  slots::UserData& p = launch.Profile();
  // 5000 is past both 1000 and 4000, yet one call raises the level once, leaving experience above
  // its threshold until the next gain.
  p.AddExperience(5000);
  EXPECT_EQ(p.level, 2);
  EXPECT_EQ(p.experienceToLevel, 4000);
  EXPECT_EQ(p.expText->text, "5000 / 4000");
  // Any further gain, however small, compares the total again: 5000.01 is over 4000, so level 3
  // follows.
  p.AddExperience(0.01);
  EXPECT_EQ(p.level, 3);
  EXPECT_EQ(p.experienceToLevel, 7000);

  // The next launch reads the level fields back from the store.
  Launch next(launch.store->cache);
  slots::UserData& q = next.Profile();
  EXPECT_EQ(q.level, 3);
  EXPECT_DOUBLE_EQ(q.experience, 5000.01);
  EXPECT_EQ(q.lastLevelExperience, 4000);
  EXPECT_EQ(q.experienceToLevel, 7000);
}

}  // namespace
