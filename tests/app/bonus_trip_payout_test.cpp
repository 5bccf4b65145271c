// The bonus trips' payout figures: how a game states one, which figures are
// refused, and how both simulators count them through the rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/bonus_payouts.hpp"
#include "app/simulate_game.hpp"
#include "app/simulate_math.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace slots {
namespace {

using rules::BonusPayout;

TEST(BonusTripPayout, ALawGivesItsMeanSpreadAndDraws) {
  const BonusPayout p = BonusPayout::FromLaw({{0, 0.25}, {100, 0.75}}, "exact: two outcomes");
  EXPECT_DOUBLE_EQ(p.meanCoins, 75);
  EXPECT_NEAR(p.sdCoins, std::sqrt(0.25 * 0.75) * 100, 1e-9);
  EXPECT_TRUE(p.exact());
  EXPECT_EQ(rules::BonusPayoutFault(p), "");
  eng::Random random(3);
  double sum = 0;
  constexpr int kDraws = 40000;
  for (int i = 0; i < kDraws; ++i) sum += p.Draw(random);
  // Within 5 standard errors of 75.
  EXPECT_NEAR(sum / kDraws, 75, 5 * p.sdCoins / std::sqrt(kDraws));
  // Without a law a trip adds its mean.
  const BonusPayout measured = BonusPayout::FromRuns(250, 40, 10000, "from 10000 headless runs");
  EXPECT_FALSE(measured.exact());
  EXPECT_DOUBLE_EQ(measured.Draw(random), 250);
  EXPECT_DOUBLE_EQ(measured.MeanError(), 0.4);
}

TEST(BonusTripPayout, UnusableFiguresAreNamed) {
  const struct {
    BonusPayout p;
    std::string why;
  } cases[] = {
      {BonusPayout::FromMean(NAN, 0, ""), "its mean payout is not a number"},
      {BonusPayout::FromMean(10, -1, ""), "its standard deviation is not a number of at least 0"},
      {BonusPayout::FromLaw({{10, 0.5}, {20, 0.4}}, ""), "the probabilities of its law add up to 0.9, not 1"},
      {BonusPayout::FromLaw({{10, 1.5}, {20, -0.5}}, ""),
       "outcome 1 of its law has the probability -0.5, not a number from 0 to 1"},
      {BonusPayout::FromLaw({{INFINITY, 1}}, ""), "its mean payout is not a number"},
  };
  for (const auto& c : cases) EXPECT_EQ(rules::BonusPayoutFault(c.p), c.why);
}

TEST(BonusTripPayout, EveryTripOfTheRotationHasARow) {
  ASSERT_EQ(BonusPayoutSources().size(), 4u);
  const std::string scenes[] = {"demo", "memorygame_qx", "demoDice", "HorseRaceGame"};
  for (int kind = 2; kind <= 5; ++kind) {
    const BonusPayoutSource* s = FindBonusPayoutSource(kind);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->scene, scenes[kind - 2]);
  }
  EXPECT_EQ(FindBonusPayoutSource(1), nullptr);  // the chest game is the machine's own
}

// Stated figures injected for the wheel (a law) and the horse race (a mean);
// memory and dice stay without one.
TripPayouts StatedTrips() {
  TripPayouts t;
  t.byKind[2] = BonusPayout::FromLaw({{100, 0.5}, {300, 0.5}}, "exact: test wheel");
  t.byKind[5] = BonusPayout::FromMean(500, 0, "exact: test race");
  return t;
}

TEST(BonusTripPayout, MathModeAddsEachTripToItsRound) {
  const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  SimOptions o;
  o.spins = 150000;
  o.seed = 5;
  o.threads = 2;
  o.progress = false;
  o.trips = TripPayouts{};  // no trip pays: the games' own figures stay out of the comparison
  const SimReport without = SimulateMath(content, o, LoadChestValues(DefaultSceneContentPath()));
  o.trips = StatedTrips();
  const SimReport r = SimulateMath(content, o, LoadChestValues(DefaultSceneContentPath()));
  ASSERT_GT(r.rotationTriggers[2], 10u);
  ASSERT_GT(r.rotationTriggers[5], 10u);
  EXPECT_EQ(r.tripsPaid[2], r.rotationTriggers[2]);
  EXPECT_EQ(r.tripsPaid[5], r.rotationTriggers[5]);
  EXPECT_EQ(r.tripsPaid[3] + r.tripsPaid[4], 0u);
  EXPECT_DOUBLE_EQ(r.tripWon[5], 500.0 * static_cast<double>(r.tripsPaid[5]));
  // Every wheel trip paid one of its two outcomes, both of them came up.
  const double n = static_cast<double>(r.tripsPaid[2]);
  EXPECT_GT(r.tripWon[2], 100 * n);
  EXPECT_LT(r.tripWon[2], 300 * n);
  EXPECT_EQ(std::fmod(r.tripWon[2], 100), 0);
  EXPECT_NEAR(r.totalWon, r.baseWon + r.freeWon + r.chestWon + r.TripsWon(), 1e-6 * r.totalWon);
  // The trips' coins widen the round's spread: the interval grows.
  EXPECT_GT(r.RtpHalfWidth(), without.RtpHalfWidth());

  ReportHeader h;
  h.mode = "math";
  h.trips = *o.trips;
  std::string text;
  {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    PrintReportText(f, h, r);
    std::fclose(f);
    text.assign(buf, len);
    std::free(buf);
  }
  EXPECT_NE(text.find("not counted yet: memory \"memorygame_qx\", dice \"demoDice\""), std::string::npos) << text;
  EXPECT_NE(text.find("mean 200 coins (sd 100; exact: test wheel)"), std::string::npos) << text;
  const std::string json = ReportJson(h, r);
  EXPECT_NE(json.find("\"scene\":\"memorygame_qx\",\"trips\":"), std::string::npos);
}

TEST(BonusTripPayout, GameModeCountsTheTripsItDoesNotFollow) {
  SimOptions o;
  o.spins = 250;
  o.seed = 9;
  o.progress = false;
  o.boost = SimBoost::MoreBonus;  // bonus games often enough for a short run
  o.trips = StatedTrips();
  const SimReport r = SimulateGame(o);
  ASSERT_GT(r.rotationTriggers[5], 0u);
  EXPECT_EQ(r.tripsPaid[5], r.rotationTriggers[5]);
  EXPECT_DOUBLE_EQ(r.tripWon[5], 500.0 * static_cast<double>(r.tripsPaid[5]));
  EXPECT_EQ(r.tripsPaid[2], r.rotationTriggers[2]);
}

}  // namespace
}  // namespace slots
