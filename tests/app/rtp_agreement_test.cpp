// `slots rtp`'s exact figures against the math-mode simulator over machines
// that stress different parts of the law: the shipped machine, counting from
// the right with more scatters, single-piece wilds with many runs of two,
// and short strips where the wild's pieces carry from reel to reel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/rtp.hpp"
#include "app/sim_report.hpp"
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

// 200 000 paid spins of math mode on two threads, the trips left out as on the exact side.
SimReport Simulate(const MachineContent& c, const std::vector<float>& chest, SimBoost boost, uint64_t seed,
                   std::optional<int> lines) {
  SimOptions o;
  o.spins = 200000;
  o.seed = seed;
  o.threads = 2;
  o.progress = false;
  o.boost = boost;
  o.lines = lines;
  o.trips = TripPayouts{};
  return SimulateMath(c, o, chest);
}

// The machines the agreement tests play.
std::vector<Variant> AgreementVariants() {
  return {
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
}

TEST(RtpAgreement, TheExactReturnLiesInsideTheSimulatorsInterval) {
  const std::string path = DefaultSceneContentPath();
  const MachineContent shipped = LoadMachineContent(path);
  const std::vector<float> chest = LoadChestValues(path);
  const TripPayouts noTrips;  // the trips' figures are the games' own; both sides leave them out alike
  for (const Variant& v : AgreementVariants()) {
    SCOPED_TRACE(v.name);
    MachineContent c = shipped;
    v.change(c);
    // The 40 lines' joint law is refused at its state limit; whether they pay is not.
    const RtpResult exact = ComputeRtp(c, chest, v.boost, 0, std::nullopt, noTrips);
    ASSERT_FALSE(exact.spinLaw);
    ASSERT_TRUE(exact.hits) << exact.hitsNotWorkedOut;
    const SimReport sim = Simulate(c, chest, v.boost, 2112, std::nullopt);
    // Two half widths of the 95 % interval: about four standard errors.
    EXPECT_NEAR(sim.Rtp(), exact.Total(), 2 * sim.RtpHalfWidth())
        << "exact " << exact.Total() << " %, simulated " << sim.Rtp() << " +- " << sim.RtpHalfWidth();
    const rules::ExactFigures& f = exact.figures;
    const double award = 1 - f.scatterCount[0] - f.scatterCount[1] - f.scatterCount[2];
    ExpectRate(sim.freeSpinAwards - sim.freeSpinAwardsInSeries, sim.paidSpins, award, "free spins won by paid spins");
    ExpectRate(sim.bonusTriggers[3] + sim.bonusTriggers[4] + sim.bonusTriggers[5], sim.spins, f.bonusChance,
               "bonus games per spin");
    ExpectRate(sim.winningSpins, sim.spins, exact.hits->spin, "spins that pay");
    ExpectRate(sim.roundHits, sim.rounds, exact.hits->round->hitFrequency, "rounds that win");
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

// Hit frequency and the round's win bands from the laws, on the first three
// lines (the joint law of all 40 is refused: too many states), against the
// simulator's counts of the same events.
TEST(RtpAgreement, TheLawsHitFrequencyAndBandsLieInsideTheSimulatorsIntervals) {
  const std::string path = DefaultSceneContentPath();
  const MachineContent shipped = LoadMachineContent(path);
  const std::vector<float> chest = LoadChestValues(path);
  const TripPayouts noTrips;
  constexpr int kLines = 3;
  for (const Variant& v : AgreementVariants()) {
    SCOPED_TRACE(v.name);
    MachineContent c = shipped;
    v.change(c);
    const RtpResult exact = ComputeRtp(c, chest, v.boost, 0, kLines, noTrips);
    ASSERT_TRUE(exact.spinLaw) << exact.spinLawNotWorkedOut;
    ASSERT_TRUE(exact.roundLaw) << exact.roundLawNotWorkedOut;
    const SimReport sim = Simulate(c, chest, v.boost, 4417, kLines);
    ExpectRate(sim.winningSpins, sim.spins, exact.spinLaw->hitFrequency, "spins that pay");
    ExpectRate(sim.roundHits, sim.rounds, exact.roundLaw->hitFrequency, "rounds that win");
    for (int b = 0; b < kRoundBands; ++b)
      ExpectRate(sim.roundBands[static_cast<size_t>(b)], sim.rounds, exact.roundLaw->bands[static_cast<size_t>(b)],
                 RoundBandName(b));
    for (int b = 0; b < kWinBuckets; ++b)
      ExpectRate(sim.winSizes[static_cast<size_t>(b)], sim.spins, exact.spinLaw->winSizes[static_cast<size_t>(b)],
                 WinBucketName(b));
    double total = exact.roundLaw->unresolved;
    for (double p : exact.roundLaw->bands) total += p;
    EXPECT_NEAR(total, 1, 1e-9);
    EXPECT_LT(exact.roundLaw->unresolved, 1e-12);
  }
}

// Content whose wins cannot be added up exactly keeps its other figures and
// says why the law is missing, in text and JSON.
TEST(RtpAgreement, ALawThatCannotBeWorkedOutIsNamedNotGuessed) {
  const std::string path = DefaultSceneContentPath();
  MachineContent c = LoadMachineContent(path);
  c.iconInfo[0].xThree = 1.0f / 3.0f;
  const RtpResult r = ComputeRtp(c, LoadChestValues(path), SimBoost::None, 0, 2, TripPayouts{});
  EXPECT_FALSE(r.spinLaw);
  EXPECT_FALSE(r.roundLaw);
  EXPECT_NE(r.spinLawNotWorkedOut.find("1/1000"), std::string::npos) << r.spinLawNotWorkedOut;
  EXPECT_GT(r.Total(), 0);
  const std::string json = RtpJson(path, {r});
  EXPECT_NE(json.find("\"notWorkedOut\":{\"hitFrequency\""), std::string::npos) << json;
  EXPECT_EQ(json.find("\"roundBands\":["), std::string::npos);
}

TEST(RtpAgreement, AMachineWithoutABonusSymbolStartsNoBonusGame) {
  // 1 - P(no game) came out as -1e-16 here and was printed as "-0.000000".
  const std::string path = DefaultSceneContentPath();
  MachineContent c = LoadMachineContent(path);
  for (auto& icon : c.iconInfo)
    if (icon.iconType == rules::IconType::Bonus) icon.iconType = rules::IconType::Normal;
  const RtpResult r = ComputeRtp(c, LoadChestValues(path), SimBoost::None, 0, 2, TripPayouts{});
  EXPECT_EQ(r.figures.bonusChance, 0.0);
  EXPECT_FALSE(std::signbit(r.figures.bonusGamesPerRound));
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  PrintRtpText(out, path, {r});
  std::fclose(out);
  const std::string printed(text, size);
  std::free(text);
  EXPECT_NE(printed.find("bonus games        never ("), std::string::npos) << printed;
  EXPECT_EQ(printed.find("-0.0"), std::string::npos) << printed;
}

}  // namespace
}  // namespace slots
