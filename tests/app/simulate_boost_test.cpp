// The simulators with a boost held on and the chest game counted: the payout
// boosts multiply exactly what the spins pay, the frequency boosts draw more
// of their symbol, and the chest game's share is its own.
#include <gtest/gtest.h>

#include <string>

#include "app/simulate_game.hpp"
#include "app/simulate_math.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace slots {
namespace {

SimReport Math(SimBoost boost, uint64_t spins, const std::vector<float>& chest) {
  static const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  SimOptions o;
  o.spins = spins;
  o.seed = 21;
  o.threads = 2;
  o.progress = false;
  o.boost = boost;
  o.trips = TripPayouts{};  // the machine alone: no bonus trip's figure
  return SimulateMath(content, o, chest);
}

TEST(BoostSimulation, PayoutBoostsMultiplyTheSpinsAndLeaveTheChestsAlone) {
  const std::vector<float> chest = LoadChestValues(DefaultSceneContentPath());
  const SimReport plain = Math(SimBoost::None, 60000, chest);
  ASSERT_GT(plain.chestGames, 0u);
  ASSERT_GT(plain.freeWon, 0);
  // The same seed deals the same faces: only the line values change.
  for (auto [boost, factor] : {std::pair{SimBoost::Double, 2.0}, std::pair{SimBoost::Triple, 3.0}}) {
    SCOPED_TRACE(SimBoostName(boost));
    const SimReport r = Math(boost, 60000, chest);
    EXPECT_EQ(r.spins, plain.spins);
    EXPECT_NEAR(r.baseWon, factor * plain.baseWon, 1e-6 * r.baseWon);
    EXPECT_NEAR(r.freeWon, factor * plain.freeWon, 1e-6 * r.freeWon);
    EXPECT_DOUBLE_EQ(r.chestWon, plain.chestWon);
    EXPECT_EQ(r.rotationTriggers, plain.rotationTriggers);
    EXPECT_NEAR(r.totalWon, r.baseWon + r.freeWon + r.chestWon + r.TripsWon(), 1e-6 * r.totalWon);
  }
}

TEST(BoostSimulation, FrequencyBoostsRaiseTheirFeaturesRate) {
  const std::vector<float> chest = LoadChestValues(DefaultSceneContentPath());
  const SimReport plain = Math(SimBoost::None, 100000, chest);
  const SimReport scatter = Math(SimBoost::MoreScatter, 100000, chest);
  const SimReport bonus = Math(SimBoost::MoreBonus, 100000, chest);
  auto paidAwards = [](const SimReport& r) { return r.freeSpinAwards - r.freeSpinAwardsInSeries; };
  auto bonusTriggers = [](const SimReport& r) { return r.bonusTriggers[3] + r.bonusTriggers[4] + r.bonusTriggers[5]; };
  EXPECT_GT(paidAwards(scatter), 2 * paidAwards(plain));
  EXPECT_GT(bonusTriggers(bonus), 2 * bonusTriggers(plain));
  EXPECT_GT(bonus.chestWon, plain.chestWon);
  // The rotation shares the bonus games out in turn.
  uint64_t most = 0, least = ~0ull;
  for (int k = 1; k <= 5; ++k) {
    most = std::max(most, bonus.rotationTriggers[static_cast<size_t>(k)]);
    least = std::min(least, bonus.rotationTriggers[static_cast<size_t>(k)]);
  }
  EXPECT_LE(most - least, 2u);  // two threads, each its own rotation
}

TEST(BoostSimulation, WithoutChestValuesTheChestGamePaysNothing) {
  const SimReport r = Math(SimBoost::MoreBonus, 20000, {});
  EXPECT_GT(r.rotationTriggers[1], 0u);
  EXPECT_EQ(r.chestWon, 0);
  EXPECT_EQ(r.chestPicks, 0u);
}

TEST(BoostSimulation, TheGameHoldsTheBoostAsTheMathDoes) {
  SimOptions o;
  o.spins = 60;
  o.seed = 4;
  o.progress = false;
  o.boost = SimBoost::Double;
  const SimReport doubled = SimulateGame(o);
  o.boost = SimBoost::None;
  const SimReport plain = SimulateGame(o);
  // The same seed deals the same spins; every line pays twice.
  EXPECT_EQ(doubled.spins, plain.spins);
  EXPECT_NEAR(doubled.baseWon, 2 * plain.baseWon, 1e-6 * std::max(1.0, doubled.baseWon));
}

TEST(MathChunks, TheFiguresDependOnTheSeedNotOnTheThreadCount) {
  const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  const std::vector<float> chest = LoadChestValues(DefaultSceneContentPath());
  SimOptions o;
  o.spins = 150000;  // three chunks, the last one short
  o.seed = 8;
  o.progress = false;
  const SimReport one = SimulateMath(content, o, chest);
  o.threads = 4;
  const SimReport four = SimulateMath(content, o, chest);
  EXPECT_EQ(one.paidSpins, 150000u);
  EXPECT_EQ(four.paidSpins, 150000u);
  EXPECT_EQ(one.spins, four.spins);
  EXPECT_EQ(one.totalWon, four.totalWon);
  EXPECT_EQ(one.chestWon, four.chestWon);
  EXPECT_EQ(one.rounds, four.rounds);
  EXPECT_EQ(one.sumW2, four.sumW2);
}

// The figures a seed gives are fixed: a faster sampler or evaluation must
// deal and judge exactly the same spins. Recorded from the shipped machine;
// a deliberate change of its content (or of the draws) records them anew.
TEST(MathChunks, ASeedGivesTheFiguresItAlwaysGave) {
  const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  const std::vector<float> chest = LoadChestValues(DefaultSceneContentPath());
  SimOptions o;
  o.spins = 200000;
  o.seed = 20261224;
  o.threads = 2;
  o.progress = false;
  o.trips = TripPayouts{};  // the machine alone
  const SimReport r = SimulateMath(content, o, chest);
  EXPECT_EQ(r.spins, 205810u);
  EXPECT_EQ(r.winningSpins, 63453u);
  EXPECT_EQ(r.freeSpinAwards, 1702u);
  EXPECT_EQ(r.chestGames, 97u);
  EXPECT_EQ(r.roundHits, 62701u);
  EXPECT_DOUBLE_EQ(r.totalWon, 7656550.0);
  EXPECT_DOUBLE_EQ(r.chestWon, 4920.0);
}

TEST(BoostNames, EveryNameRoundTripsAndOthersAreRefused) {
  for (SimBoost b : {SimBoost::None, SimBoost::Double, SimBoost::Triple, SimBoost::MoreBonus, SimBoost::MoreScatter})
    EXPECT_EQ(SimBoostFromName(SimBoostName(b)), b);
  for (const char* bad : {"", "Double", "more_bonus", "x2"}) EXPECT_FALSE(SimBoostFromName(bad)) << bad;
}

}  // namespace
}  // namespace slots
