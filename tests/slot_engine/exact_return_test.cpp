// The exact return against what can be counted by hand: equal symbols on
// one line, the scatter count's binomial law without wilds, and the
// machines it must refuse with the reason named.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/symbol_draw.hpp"

namespace slots::rules {
namespace {

// Frequency keeps its default, so symbols made here share the same draw weight unless a test
// changes it.
SymbolRule Plain(float x2, float x3, float x4, float x5, IconType t = IconType::Normal) {
  SymbolRule s;
  s.iconType = t;
  s.xTwo = x2;
  s.xThree = x3;
  s.xFour = x4;
  s.xFive = x5;
  return s;
}

// Four symbols drawn equally often (the last entry, a blank, never is).
ExactMachine FourSymbols(PayoutOrder order) {
  ExactMachine m;
  // Only the first symbol pays for two of a kind, and its 200 for five is the highest pay, which
  // the largest-win check relies on.
  m.table = {Plain(2, 10, 50, 200), Plain(0, 5, 20, 100), Plain(0, 5, 20, 100), Plain(0, 4, 10, 40), Plain(0, 0, 0, 0)};
  m.geometry = {10, 5};
  // The two lines differ in shape but share the top cell of the last reel, so their wins are not
  // independent.
  m.lines = {{Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top},
             {Slot::Bottom, Slot::MiddleBottom, Slot::MiddleTop, Slot::MiddleBottom, Slot::Top}};
  m.order = order;
  m.lineCount = 2;
  m.lineBet = 3;
  return m;
}

TEST(ExactReturn, EqualSymbolsOnALineAsCountedByHand) {
  // Each cell is one of four symbols with probability 1/4, independently.
  const double p = 0.25;
  // A run of exactly k needs k equal cells and then a different one, hence the factor (1 - p);
  // five has no cell left to break it. For the first symbol this gives 0.09375 + 0.1171875 +
  // 0.146484375 + 0.1953125 = 0.552734375.
  const auto runOf = [&](const SymbolRule& s) {
    return p * p * (1 - p) * s.xTwo + std::pow(p, 3) * (1 - p) * s.xThree + std::pow(p, 4) * (1 - p) * s.xFour +
           std::pow(p, 5) * s.xFive;
  };
  // Cells are independent and equally distributed, so counting from either side must give the same
  // expectation.
  for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight}) {
    for (bool doubled : {false, true}) {
      ExactMachine m = FourSymbols(order);
      m.doubleWinPayout = doubled;
      const ExactFigures f = ComputeExact(m);
      double perLine = 0;
      for (int k = 0; k < 4; ++k) perLine += runOf(m.table[static_cast<size_t>(k)]);
      const double expected = perLine * m.lineBet * (doubled ? 2 : 1);
      ASSERT_EQ(f.lineWin.size(), 2u);
      EXPECT_NEAR(f.lineWin[0], expected, 1e-12);
      EXPECT_NEAR(f.lineWin[1], expected, 1e-12);
      // Expected values add up even though the lines share a cell.
      EXPECT_NEAR(f.spinWin, 2 * expected, 1e-12);
      EXPECT_TRUE(f.largestExact);
      // Both lines can be full of the first symbol at once: 2 * 200 * 3 = 1200, or 2400 when
      // doubled.
      EXPECT_DOUBLE_EQ(f.largestSpinWin, 2 * 200 * m.lineBet * (doubled ? 2 : 1));
      EXPECT_DOUBLE_EQ(f.freeSpinsWon, 0);
      EXPECT_DOUBLE_EQ(f.bonusChance, 0);
    }
  }
}

TEST(ExactReturn, ScattersWithoutAWildFollowTheBinomialLaw) {
  // Nine plain symbols and a rare scatter (and the blank, never drawn).
  ExactMachine m = FourSymbols(PayoutOrder::fromLeft);
  m.table.assign(9, Plain(0, 5, 20, 100));
  m.table.push_back(Plain(0, 0, 0, 0, IconType::Scatter));
  m.table.back().frequency = Frequency::Rare;
  // The blank has to come last, because the last entry is the one never drawn; otherwise the
  // scatter would drop out.
  m.table.push_back(Plain(0, 0, 0, 0));
  // The draw's own weights: the unit floats each acceptance test passes.
  const double q = static_cast<double>(AcceptedSteps(4)) / static_cast<double>(9 * AcceptedSteps(1) + AcceptedSteps(4));
  const ExactFigures f = ComputeExact(m);
  double mu = 0;
  for (int n = 0; n <= kFaceCells; ++n) {
    // The lgamma terms give the binomial coefficient for 20 cells, since lgamma(n + 1) is ln(n!).
    // The 21.0 is therefore tied to kFaceCells being 20.
    const double law = std::exp(std::lgamma(21.0) - std::lgamma(n + 1.0) - std::lgamma(21.0 - n)) * std::pow(q, n) *
                       std::pow(1 - q, kFaceCells - n);
    EXPECT_NEAR(f.scatterCount[static_cast<size_t>(n)], law, 1e-12) << n << " scatters";
    mu += law * ScatterAward(n, 0);
  }
  EXPECT_NEAR(f.freeSpinsWon, mu, 1e-12);
  // Each free spin wins mu more on average, so a round totals mu + mu^2 + ... = mu / (1 - mu),
  // which holds only for mu below 1. With mu = 0.2 that is 0.25.
  EXPECT_NEAR(f.freeSpinsPerRound, mu / (1 - mu), 1e-12);
}

TEST(ExactReturn, RefusesWhatItCannotComputeAndSaysWhy) {
  ExactMachine shortStrips = FourSymbols(PayoutOrder::fromLeft);
  shortStrips.geometry = {6, 3};
  ExactMachine endless = FourSymbols(PayoutOrder::fromLeft);
  // One drawable symbol in four is now a scatter, about five of the 20 cells per spin, so free
  // spins are won faster than they are used.
  endless.table[3] = Plain(0, 0, 0, 0, IconType::Scatter);
  ExactMachine empty = FourSymbols(PayoutOrder::fromLeft);
  // Only one entry remains, and as the last one it can never be drawn.
  empty.table.resize(1);
  ExactMachine noLines = FourSymbols(PayoutOrder::fromLeft);
  noLines.lineCount = 3;
  const struct {
    const ExactMachine* m;
    std::string says;
  } cases[] = {
      {&shortStrips, "reel 0's strip has 6 positions: below 8 the face still shows part of the previous spin's face"},
      {&endless, "free-spin series need never end"},
      {&empty, "the symbol table has fewer than 2 entries"},
      {&noLines, "the active lines must be from 1 to 2, got 3"},
  };
  for (const auto& c : cases) {
    try {
      ComputeExact(*c.m);
      // Records the failure without leaving the loop, so the remaining machines are still tried.
      ADD_FAILURE() << "computed: " << c.says;
    } catch (const ExactRefusal& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
  }
}

}  // namespace
}  // namespace slots::rules
