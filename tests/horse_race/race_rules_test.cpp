// The race's rules on their own: what each place pays, how places are
// written, the runners' step and completion, the camera's speed change, and
// the payout the simulator reports.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "horse_race/race_payout.hpp"
#include "horse_race/race_rules.hpp"
#include "platform/engine/random.hpp"

namespace slots {
namespace {

TEST(RaceRules, ThePlaceMultipliesTheStake) {
  struct Case {
    int32_t place;
    float coins;
    float betModeCoins;
  };
  const Case cases[] = {{1, 10000, 10000}, {2, 5000, 5000}, {3, 2000, 2000}, {4, 1000, 0},
                        {5, 1000, 0},      {6, 1000, 0},    {0, 1000, 0},    {kNoPlace, 1000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_EQ(kRaceStake * static_cast<float>(CheckMiltiplier(c.place)), c.coins);
    EXPECT_EQ(kRaceStake * static_cast<float>(CheckMiltiplier(c.place, true)), c.betModeCoins);
  }
}

TEST(RaceRules, OrdinalSuffixesFollowTheLastDigits) {
  struct Case {
    int32_t n;
    const char* suffix;
  };
  const Case cases[] = {{1, "st"},   {2, "nd"},   {3, "rd"},   {4, "th"},  {11, "th"},  {12, "th"},
                        {13, "th"},  {21, "st"},  {22, "nd"},  {23, "rd"}, {0, "th"},   {101, "st"},
                        {111, "th"}, {112, "th"}, {2147483647, "th"}, {-1, "st"}, {-12, "th"}};
  for (const Case& c : cases) EXPECT_EQ(getOrdinalSuffix(c.n), c.suffix) << c.n;
}

TEST(RaceRules, TheResultLineAndTheBackedHorsesLimeLine) {
  EXPECT_EQ(RaceResultLine(1, "Thunder", false), "1st Thunder");
  EXPECT_EQ(RaceResultLine(2, "Blue Comet", true), "<color=lime>2nd Blue Comet</color>");
  EXPECT_EQ(RaceResultLine(3, "Ash", false), "3rd Ash");
  EXPECT_EQ(RaceResultLine(6, "Ash", true), "<color=lime>6th Ash</color>");
}

TEST(RaceRules, ARunnerEasesTowardsItsTargetAndMovesBySpeedTimesFrameTime) {
  RunnerStep s = StepRunner(0, 4, 10, 0.1f);
  EXPECT_FLOAT_EQ(s.velocity, 0.2f);  // 5 % of the way at 0.1 s
  EXPECT_FLOAT_EQ(s.x, 10.02f);
  s = StepRunner(3, 2, 0, 0);
  EXPECT_FLOAT_EQ(s.velocity, 3);
  EXPECT_FLOAT_EQ(s.x, 0);
  s = StepRunner(1, 3, 0, 5);  // a long frame reaches the target, never beyond
  EXPECT_FLOAT_EQ(s.velocity, 3);
}

TEST(RaceRules, CompletionIsTheNoseBetweenTheLinesClamped) {
  EXPECT_FLOAT_EQ(TrackCompletion(0.5f, -2, 0, 20), 0);
  EXPECT_FLOAT_EQ(TrackCompletion(0.5f, 9.5f, 0, 20), 0.5f);
  EXPECT_FLOAT_EQ(TrackCompletion(0.5f, 19.5f, 0, 20), 1);
  EXPECT_FLOAT_EQ(TrackCompletion(0.5f, 25, 0, 20), 1);
  EXPECT_FLOAT_EQ(TrackCompletion(0.5f, 19.4f, 0, 20), (0.5f + 19.4f) / 20);
  EXPECT_LT(TrackCompletion(0.5f, 19.4f, 0, 20), 1);
  // Both lines in one place: done once the nose reaches it.
  EXPECT_FLOAT_EQ(TrackCompletion(0.5f, 4.5f, 5, 5), 1);
  EXPECT_FLOAT_EQ(TrackCompletion(0.5f, 4.4f, 5, 5), 0);
}

TEST(RaceRules, TheCameraSpeedChangesByAtMostThirtyPercentAFrame) {
  struct Case {
    float speed, horseX, cameraX, dt;
    float change;
  };
  const Case cases[] = {
      {5, 100, 0, 0.02f, 1.5f},       // far ahead: capped up
      {5, 0, 10, 0.02f, -1.5f},       // behind: capped down
      {5, 0.104f, 0, 0.02f, 0.2f},    // within the cap: the needed speed exactly
      {2, 0.04f, 0, 0.02f, 0},        // already at the needed speed
      {0.1f, 50, 0, 0.016f, 0.03f},   // a slow camera can only creep up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    const CameraSpeedStep s = StepCameraSpeed(c.speed, c.horseX, c.cameraX, c.dt);
    EXPECT_NEAR(s.speedChange, c.change, 1e-4f);
    EXPECT_FLOAT_EQ(s.maxChange, c.speed * 0.3f);
    EXPECT_LE(std::fabs(s.speedChange), c.speed * 0.3f + 1e-6f);
    EXPECT_FLOAT_EQ(s.speed, c.speed + s.speedChange);
  }
}

TEST(RacePayout, TheMultiplierOverTheSixPlaces) {
  const RacePayout r = HorseRaceExpectedPayout();
  // (10 + 5 + 2 + 1 + 1 + 1) / 6 of 1000.
  EXPECT_NEAR(r.mean, 20000.0 / 6, 1e-9);
  const double square = (1e8 + 25e6 + 4e6 + 3e6) / 6;
  EXPECT_NEAR(r.spread, std::sqrt(square - r.mean * r.mean), 1e-6);
  EXPECT_FALSE(r.how.empty());
  EXPECT_NEAR(HorseRaceExpectedPayout(500, true).mean, 500.0 * 17 / 6, 1e-9);
  // A horse that always wins pays ten stakes and never varies.
  const RacePayout sure = HorseRaceExpectedPayout(1000, false, {1, 0, 0, 0, 0, 0});
  EXPECT_DOUBLE_EQ(sure.mean, 10000);
  EXPECT_DOUBLE_EQ(sure.spread, 0);
  // Chances are scaled to add up to 1.
  EXPECT_NEAR(HorseRaceExpectedPayout(1000, false, {2, 2, 2, 2, 2, 2}).mean, 20000.0 / 6, 1e-9);
  EXPECT_EQ(HorseRaceExpectedPayout(1000, false, {0, 0, 0, 0, 0, 0}).mean, 0);
}

// The even chances the estimate assumes, shown on the runners' own rules:
// every runner takes every place about as often (chi-square, 25 cells of
// freedom, well under its 0.1 % bound of 52.6).
TEST(RacePayout, RunnersTakeEveryPlaceEquallyOften) {
  eng::Random rng;
  rng.Seed(2026);
  const RaceTrack track;
  constexpr int kRaces = 3000;
  std::array<std::array<int, 6>, 6> count{};
  for (int i = 0; i < kRaces; ++i) {
    const std::array<int32_t, 6> places = SimulateRacePlaces(rng, track);
    std::array<bool, 6> taken{};
    for (size_t r = 0; r < 6; ++r) {
      ASSERT_GE(places[r], 1);
      ASSERT_LE(places[r], 6);
      ASSERT_FALSE(taken[static_cast<size_t>(places[r] - 1)]);
      taken[static_cast<size_t>(places[r] - 1)] = true;
      ++count[r][static_cast<size_t>(places[r] - 1)];
    }
  }
  const double expected = kRaces / 6.0;
  double chi = 0;
  for (const auto& row : count)
    for (int c : row) chi += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi, 52.6);
}

}  // namespace
}  // namespace slots
