// `slots rtp`'s exact figures against the math-mode simulator over machines
// that stress different parts of the law: the shipped machine, counting from
// the right with more scatters, single-piece wilds with many runs of two,
// and short strips where the wild's pieces carry from reel to reel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/rtp.hpp"
#include "app/simulate_math.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace slots {
namespace {

struct Variant {
  std::string name;
  std::function<void(MachineContent&)> change;
  SimBoost boost = SimBoost::None;
};

// Within k standard errors of a binomial rate over n trials.
void ExpectRate(uint64_t count, uint64_t n, double p, const char* what) {
  const double se = std::sqrt(p * (1 - p) / static_cast<double>(n));
  EXPECT_NEAR(static_cast<double>(count) / static_cast<double>(n), p, 4 * se + 1e-12) << what;
}

TEST(RtpAgreement, TheExactReturnLiesInsideTheSimulatorsInterval) {
  const std::string path = DefaultSceneContentPath();
  const MachineContent shipped = LoadMachineContent(path);
  const std::vector<float> chest = LoadChestValues(path);
  const Variant variants[] = {
      {"shipped", [](MachineContent&) {}},
      {"from the right, more scatters", [](MachineContent& c) { c.payoutOrder = rules::PayoutOrder::fromRight; },
       SimBoost::MoreScatter},
      {"single-piece wilds, runs of two pay",
       [](MachineContent& c) {
         c.iconInfo[9].numOfWilds = 1;
         for (int k : {0, 1, 12, 14}) c.iconInfo[static_cast<size_t>(k)].xTwo = 1;
       }},
      {"short strips, common wild and bonus",
       [](MachineContent& c) {
         c.iconsPerReel = 8;
         c.iconsPerReelDifference = 3;
         for (int k : {8, 9, 10, 11}) c.iconInfo[static_cast<size_t>(k)].frequency = rules::Frequency::Common;
       }},
  };
  const TripPayouts noTrips;  // the trips' figures are the games' own; both sides leave them out alike
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    MachineContent c = shipped;
    v.change(c);
    const RtpResult exact = ComputeRtp(c, chest, v.boost, 0, std::nullopt, noTrips);
    SimOptions o;
    o.spins = 200000;
    o.seed = 2112;
    o.threads = 2;
    o.progress = false;
    o.boost = v.boost;
    o.trips = noTrips;
    const SimReport sim = SimulateMath(c, o, chest);
    // Two half widths of the 95 % interval: about four standard errors.
    EXPECT_NEAR(sim.Rtp(), exact.Total(), 2 * sim.RtpHalfWidth())
        << "exact " << exact.Total() << " %, simulated " << sim.Rtp() << " +- " << sim.RtpHalfWidth();
    const rules::ExactFigures& f = exact.figures;
    const double award = 1 - f.scatterCount[0] - f.scatterCount[1] - f.scatterCount[2];
    ExpectRate(sim.freeSpinAwards - sim.freeSpinAwardsInSeries, sim.paidSpins, award, "free spins won by paid spins");
    ExpectRate(sim.bonusTriggers[3] + sim.bonusTriggers[4] + sim.bonusTriggers[5], sim.spins, f.bonusChance,
               "bonus games per spin");
    EXPECT_NEAR(static_cast<double>(sim.freeSpins) / static_cast<double>(sim.paidSpins), f.freeSpinsPerRound,
                0.25 * f.freeSpinsPerRound + 1e-3);
    // The spread of one paid round, worked out from the pairs of lines,
    // against the rounds' own sample deviation and its interval.
    const RtpResult::Level& level = exact.levels.front();
    EXPECT_NEAR(sim.RoundSd(), level.roundSd, 2 * sim.RoundSdHalfWidth())
        << "exact sd " << level.roundSd << ", simulated " << sim.RoundSd() << " +- " << sim.RoundSdHalfWidth();
    EXPECT_NEAR(level.roundMean / level.totalBet * 100, exact.Total(), 1e-9);
  }
}

}  // namespace
}  // namespace slots
