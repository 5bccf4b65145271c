// The math mode's face shortcut against full strip builds, and the
// simulator's bookkeeping as its spin log shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/simulate_math.hpp"
#include "slot_engine/content/chest_content.hpp"
#include "slot_engine/rules/face_sampler.hpp"
#include "slot_engine/rules/free_spin_odds.hpp"
#include "slot_engine/rules/reel_strips.hpp"

namespace slots {
namespace {

using namespace rules;

SymbolRule Sym(Frequency f, IconType t = IconType::Normal, int wilds = 1) {
  SymbolRule s;
  s.iconType = t;
  s.frequency = f;
  s.numOfWilds = wilds;
  return s;
}

// A frequent 3-piece wild on strips so short that reel 0's face overlaps the
// previous face: everything the shortcut must get right at once.
std::vector<SymbolRule> HardTable() {
  return {Sym(Frequency::MostCommon), Sym(Frequency::Common),
          Sym(Frequency::MostCommon, IconType::Wild, 3), Sym(Frequency::MostCommon, IconType::Wild),
          Sym(Frequency::MostCommon, IconType::Wild), Sym(Frequency::Rare), Sym(Frequency::LessCommon),
          Sym(Frequency::MostCommon)};
}

// Two-sample chi-square over (cell, symbol) counts.
double ChiSquare(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b, int& dof) {
  double chi = 0;
  dof = 0;
  for (size_t c = 0; c < a.size(); ++c) {
    int bins = 0;
    for (size_t s = 0; s < a[c].size(); ++s) {
      const double n = a[c][s] + b[c][s];
      if (n == 0) continue;
      chi += (a[c][s] - b[c][s]) * (a[c][s] - b[c][s]) / n;
      ++bins;
    }
    dof += bins > 0 ? bins - 1 : 0;
  }
  return chi;
}

TEST(FaceSampler, AgreesWithFullStripBuilds) {
  const auto table = HardTable();
  for (const StripGeometry g : {StripGeometry{5, 3}, StripGeometry{30, 20}}) {
    SCOPED_TRACE(g.iconsPerReel);
    const int spins = 60000;
    const FaceSampler sampler(table, 2, g);
    std::vector<std::vector<double>> full(kFaceCells, std::vector<double>(table.size())), fast = full;
    // Pairs of vertically adjacent cells catch a wrong pending-piece state.
    std::vector<std::vector<double>> fullPairs(kNumReels * 3, std::vector<double>(table.size() * table.size())),
        fastPairs = fullPairs;
    eng::Random ra(21), rb(22);
    Strips strips;
    Face prevA{}, prevB{}, face{};
    BuildStrips(table, 2, g, false, {}, ra, strips);
    prevA = ReadFace(strips);
    prevB = prevA;
    auto tally = [&](const Face& f, auto& cells, auto& pairs) {
      for (int i = 0; i < kFaceCells; ++i) cells[static_cast<size_t>(i)][static_cast<size_t>(f[static_cast<size_t>(i)])] += 1;
      for (int r = 0; r < kNumReels; ++r)
        for (int k = 0; k < 3; ++k)
          pairs[static_cast<size_t>(r * 3 + k)][static_cast<size_t>(f[static_cast<size_t>(r * 4 + k)]) * table.size() +
                                                static_cast<size_t>(f[static_cast<size_t>(r * 4 + k + 1)])] += 1;
    };
    for (int i = 0; i < spins; ++i) {
      BuildStrips(table, 2, g, true, prevA, ra, strips);
      prevA = ReadFace(strips);
      tally(prevA, full, fullPairs);
      sampler.Sample(rb, prevB, face);
      prevB = face;
      tally(face, fast, fastPairs);
    }
    int dof = 0;
    double chi = ChiSquare(full, fast, dof);
    EXPECT_LT(chi, dof + 6 * std::sqrt(2.0 * dof)) << "cells, dof " << dof;
    chi = ChiSquare(fullPairs, fastPairs, dof);
    EXPECT_LT(chi, dof + 6 * std::sqrt(2.0 * dof)) << "pairs, dof " << dof;
  }
}

// The summary written while drawing is the one the evaluation would make of
// the face, and drawing it changes neither the face nor the random stream.
TEST(FaceSampler, SummaryWhileDrawingMatchesTheFace) {
  auto table = HardTable();
  table.insert(table.end() - 1, {Sym(Frequency::Rare, IconType::Scatter), Sym(Frequency::Rare, IconType::Bonus)});
  auto big = table;  // more symbols than have their own label
  big.insert(big.end() - 1, 66, Sym(Frequency::MostCommon));
  const struct Case {
    const char* name;
    const std::vector<SymbolRule>& table;
    StripGeometry g;
  } cases[] = {
      {"long strips", table, {30, 20}},
      {"strips overlapping the previous face", table, {5, 3}},
      {"a table past the direct labels", big, {30, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FaceSampler sampler(c.table, 2, c.g);
    eng::Random ra(5), rb(5), rc(5);
    Face prevA{}, prevB{}, a{}, b{}, inPlace{};
    FaceSummary got, want, gotInPlace;
    uint32_t sawTypes = 0;
    for (int i = 0; i < 5000; ++i) {
      sampler.Sample(ra, prevA, a, got);
      sampler.Sample(rb, prevB, b);
      // The simulator draws each face over the previous one.
      sampler.Sample(rc, inPlace, inPlace, gotInPlace);
      prevA = a;
      prevB = b;
      ASSERT_EQ(a, b) << i;
      ASSERT_EQ(inPlace, a) << i;
      ASSERT_EQ(gotInPlace.label, got.label) << i;
      SummarizeFace(b, c.table, want);
      ASSERT_EQ(got.label, want.label) << i;
      for (size_t k = 0; k < got.label.size(); ++k)
        if (got.label[k] >= FaceSummary::kDirectLabels && k < kFaceCells) {
          ASSERT_EQ(got.extraId[got.label[k] - FaceSummary::kDirectLabels], b[k]) << i;
        }
      ASSERT_EQ(got.wildMask, want.wildMask) << i;
      ASSERT_EQ(got.bonusMask, want.bonusMask) << i;
      ASSERT_EQ(got.scatterMask, want.scatterMask) << i;
      ASSERT_EQ(got.normalMask, want.normalMask) << i;
      sawTypes |= (got.wildMask ? 1u : 0u) | (got.bonusMask ? 2u : 0u) | (got.scatterMask ? 4u : 0u);
    }
    const uint64_t next = rb.NextU64();
    EXPECT_EQ(ra.NextU64(), next);
    EXPECT_EQ(rc.NextU64(), next);
    EXPECT_EQ(sawTypes, 7u);  // every type came up
  }
}

TEST(FaceSampler, DrawProbabilitiesFollowTheAcceptanceCounts) {
  const auto table = HardTable();
  const FaceSampler s(table, 2, {30, 20});
  const double c1 = static_cast<double>(AcceptedSteps(1)), c2 = static_cast<double>(AcceptedSteps(2)),
               c3 = static_cast<double>(AcceptedSteps(3)), c4 = static_cast<double>(AcceptedSteps(4));
  // Entries 0..6 drawable; the wild's three pieces each divide by 3.
  const double total = c1 + c2 + 3 * c3 + c4 + c3;
  EXPECT_DOUBLE_EQ(s.DrawProbability(0), c1 / total);
  EXPECT_DOUBLE_EQ(s.DrawProbability(2), 3 * c3 / total);
  EXPECT_EQ(s.DrawProbability(3), 0.0);  // pieces only follow their first entry
  EXPECT_EQ(s.DrawProbability(7), 0.0);  // the last entry
}

TEST(MathSimulation, ShortcutAndFullStripsGiveTheSameRtp) {
  const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  SimOptions o;
  o.spins = 8000;
  o.seed = 7;
  o.progress = false;
  const SimReport fast = SimulateMath(content, o);
  o.exactStrips = true;
  const SimReport full = SimulateMath(content, o);
  const double diff = std::abs(fast.Rtp() - full.Rtp());
  EXPECT_LT(diff, 3 * std::hypot(fast.RtpHalfWidth(), full.RtpHalfWidth()) / 1.96);
  EXPECT_EQ(fast.paidSpins, 8000u);
}

TEST(MathSimulation, DeterministicForSeedAndThreads) {
  const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  SimOptions o;
  o.spins = 20000;
  o.seed = 3;
  o.threads = 3;
  o.progress = false;
  const SimReport a = SimulateMath(content, o), b = SimulateMath(content, o);
  EXPECT_EQ(a.totalWon, b.totalWon);
  EXPECT_EQ(a.spins, b.spins);
  o.seed = 4;
  EXPECT_NE(SimulateMath(content, o).totalWon, a.totalWon);
  o.betIndex = content.maxBet + 1;
  EXPECT_THROW(SimulateMath(content, o), std::invalid_argument);
  o.betIndex = 0;
  o.lines = 41;
  EXPECT_THROW(SimulateMath(content, o), std::invalid_argument);
}

TEST(MathSimulation, SpinLogFollowsTheSpinCycleBookkeeping) {
  MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  content.iconInfo[7].frequency = Frequency::Common;  // plenty of free spins to look at
  content.iconInfo[8].frequency = Frequency::MostCommon;  // and of chest games
  const std::string path = ::testing::TempDir() + "/math_spins_" + std::to_string(::getpid()) + ".jsonl";
  SimOptions o;
  o.spins = 400;
  o.seed = 5;
  o.threads = 4;  // a log runs on one thread anyway
  o.lines = 25;
  o.betIndex = 2;
  o.logPath = path;
  o.progress = false;
  o.trips = slots::TripPayouts{};  // the log is checked against the slot's own wins: no trip pays here
  const std::vector<float> chestValues = LoadChestValues(DefaultSceneContentPath());
  ASSERT_FALSE(chestValues.empty());
  const SimReport report = SimulateMath(content, o, chestValues);

  std::ifstream in(path);
  std::string text;
  ASSERT_TRUE(std::getline(in, text));
  const auto machine = nlohmann::json::parse(text);
  EXPECT_EQ(machine["type"], "machine");
  EXPECT_EQ(machine["lines"].size(), 40u);
  EXPECT_EQ(machine["iconInfo"].size(), content.iconInfo.size());
  EXPECT_EQ(machine["iconInfo"][9]["numOfWilds"], 3);
  EXPECT_EQ(machine["maxBet"], content.maxBet);

  const float lineBet = content.betAmounts[2];
  double coins = 1000, seriesTotal = 0, won = 0;
  int pendingFree = 0, n = 0, freeSeen = 0;
  bool inSeries = false;
  int bonusGames = 0, chestGames = 0, lastBonusPicks = 0;
  while (std::getline(in, text)) {
    const auto s = nlohmann::json::parse(text);
    if (s["type"] == "chest") {
      // Follows the spin that won it, with that spin's bonus symbols as picks.
      EXPECT_EQ(s["n"], n);
      EXPECT_EQ(s["picks"], lastBonusPicks);
      double sum = 0;
      for (const auto& v : s["opened"]) {
        bool isChest = false;
        for (float c : chestValues) isChest = isChest || std::abs(c * lineBet - v.get<double>()) < 1e-4;
        EXPECT_TRUE(isChest) << v;
        sum += v.get<double>();
      }
      EXPECT_EQ(s["opened"].size(), s["picks"].get<size_t>());
      EXPECT_NEAR(s["credited"].get<double>(), sum, 1e-6);
      coins += sum;
      won += sum;
      ++chestGames;
      continue;
    }
    ASSERT_EQ(s["type"], "spin");
    ASSERT_EQ(s["n"], ++n);
    lastBonusPicks = s["tempBonusState"];
    if (lastBonusPicks > 0) ++bonusGames;
    ASSERT_EQ(s["face"].size(), 20u);
    EXPECT_EQ(s["lineCount"], 25);
    EXPECT_EQ(s["currentBet"], 2);
    const bool free = s["freeSpin"];
    EXPECT_EQ(free, pendingFree > 0);
    if (free) { --pendingFree; ++freeSeen; }
    const double deduction = s["deduction"];
    EXPECT_EQ(deduction, free ? 0.0 : lineBet * 25);
    if (coins < deduction) coins += 1000 * std::ceil((deduction - coins) / 1000);
    EXPECT_DOUBLE_EQ(s["coinsBefore"].get<double>(), coins);
    double sum = 0;
    for (const auto& l : s["lines"]) {
      EXPECT_LT(l["line"].get<int>(), 25);
      EXPECT_TRUE(l["winner"].get<bool>() || l["winningValue"].get<double>() > 0);
      if (l["winningValue"].get<double>() > 0) sum += l["winningValue"].get<double>();
    }
    const double win = s["win"];
    EXPECT_NEAR(win, sum, 1e-3);
    won += win;
    coins -= deduction;
    if (inSeries) seriesTotal += win; else coins += win;
    const int award = s["tempScatter"];
    if (award > 0) { pendingFree += award; inSeries = true; }
    if (pendingFree == 0 && inSeries) { coins += seriesTotal; seriesTotal = 0; inSeries = false; }
    EXPECT_DOUBLE_EQ(s["coinsAfter"].get<double>(), coins) << "spin " << n;
  }
  EXPECT_EQ(pendingFree, 0);
  EXPECT_GT(freeSeen, 20);
  // From a new player's 4 the chest game is the second bonus, then every fifth.
  EXPECT_EQ(chestGames, (bonusGames + 3) / 5);
  EXPECT_EQ(report.chestGames, static_cast<uint64_t>(chestGames));
  EXPECT_EQ(static_cast<uint64_t>(n), report.spins);
  EXPECT_NEAR(won, report.totalWon, 1e-3 * std::max(1.0, won));
  std::remove(path.c_str());
}

TEST(MathSimulation, EndlessFreeSpinsAreReportedNotRunForever) {
  MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  // Every cell a scatter candidate: each free spin wins more than it uses.
  for (auto& icon : content.iconInfo)
    if (icon.iconType == IconType::Normal) icon.iconType = IconType::Scatter;
  SimOptions o;
  o.spins = 10;
  o.progress = false;
  EXPECT_THROW(SimulateMath(content, o), std::runtime_error);
}

TEST(SimReport, RoundsAndInterval) {
  SimReport r;
  // Two rounds: a paid spin winning 10 with a series of two free spins (5, 0),
  // then a losing paid spin. Stakes 40 each.
  r.Add({false, 40, 10, 1, 2, 0, false});
  r.Add({true, 0, 5, 1, 0, 3, false});
  r.Add({true, 0, 0, 1, 0, 0, true});
  r.Add({false, 40, 0, 1, 0, 0, false});
  r.Finish();
  EXPECT_EQ(r.rounds, 2u);
  EXPECT_EQ(r.spins, 4u);
  EXPECT_EQ(r.freeSpins, 2u);
  EXPECT_DOUBLE_EQ(r.Rtp(), 100.0 * 15 / 80);
  // Round wins 15 and 0 against stakes 40: se = sqrt(((15 - 7.5)^2 + 7.5^2) / 2) / 40.
  EXPECT_NEAR(r.RtpHalfWidth(), 100 * 1.959964 * std::sqrt((56.25 + 56.25) / 2) / 40, 1e-3);
  EXPECT_EQ(r.bonusTriggers[3], 1u);
  EXPECT_EQ(r.fiveOfKind, 1u);
  EXPECT_EQ(r.winSizes[static_cast<size_t>(WinBucket(0))], 2u);
  EXPECT_EQ(r.winSizes[static_cast<size_t>(WinBucket(10))], 2u);  // 10 and 5 are both in [5, 20)
  EXPECT_EQ(WinBucket(5), WinBucket(19.9));
  EXPECT_NE(WinBucket(0.5), WinBucket(1));
  EXPECT_EQ(r.largestWinLineBets, 10);
  const auto j = nlohmann::json::parse(ReportJson(ReportHeader{}, r));
  EXPECT_DOUBLE_EQ(j["rtp"].get<double>(), 18.75);
  EXPECT_EQ(j["winSizes"].size(), 7u);
}

}  // namespace
}  // namespace slots

namespace slots {
namespace {

TEST(FreeSpinOdds, TheExpectedAwardMatchesWhatTheMachinePlays) {
  // The scene's table, and two with extra scatter symbols whose series grow
  // long yet end: the figure the content reader judges by agrees with the
  // free spins the rules award.
  struct Case {
    const char* name;
    std::vector<int> extraScatters;
    double expected;  // free spins per spin
  };
  const Case cases[] = {
      {"the scene's table", {}, 0.0299},
      {"a rare symbol a scatter", {13}, 0.2137},
      {"a rare and a less common symbol scatters", {13, 3}, 0.8597},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MachineContent content = LoadMachineContent(DefaultSceneContentPath());
    for (int k : c.extraScatters) content.iconInfo[static_cast<size_t>(k)].iconType = IconType::Scatter;
    const rules::FreeSpinOdds odds = rules::ExpectedFreeSpins(content.SymbolRules(), content.WildIconID());
    EXPECT_NEAR(odds.freeSpinsPerSpin, c.expected, 5e-5);
    SimOptions o;
    o.spins = 200000;
    o.threads = 4;
    o.progress = false;
    const SimReport r = SimulateMath(content, o);
    const double perSpin = static_cast<double>(r.freeSpinsAwarded) / static_cast<double>(r.spins);
    EXPECT_NEAR(perSpin, odds.freeSpinsPerSpin, 0.05 * odds.freeSpinsPerSpin + 0.002);
  }
  // Without a drawable scatter nothing is awarded; with scatters only, every spin wins 20 x 18.
  std::vector<rules::SymbolRule> table(16);
  EXPECT_EQ(rules::ExpectedFreeSpins(table, -1).freeSpinsPerSpin, 0);
  for (auto& s : table) s.iconType = IconType::Scatter;
  EXPECT_NEAR(rules::ExpectedFreeSpins(table, -1).freeSpinsPerSpin, 360, 1e-9);
  EXPECT_EQ(rules::ExpectedFreeSpins(std::vector<rules::SymbolRule>(1), -1).freeSpinsPerSpin, 0);
}

}  // namespace
}  // namespace slots
