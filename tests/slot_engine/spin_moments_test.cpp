// The spread of one spin's line win against every face counted out: lines
// that stay in the top two rows of reels 0-3 and end in reel 4's top row
// touch only 9 cells, so with four symbols (a single-piece wild among them,
// so the cells are drawn independently) all 4^9 faces of those cells can be
// judged one by one. The lines cross and share cells, start on wilds, pay
// runs of two, and are counted from both sides; scatters outside the lines'
// cells come in by their binomial law.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "slot_engine/rules/face_sampler.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/spin_moments.hpp"

namespace slots::rules {
namespace {

SymbolRule Rule(IconType t, Frequency f, float x2, float x3, float x4, float x5) {
  SymbolRule s;
  s.iconType = t;
  s.frequency = f;
  s.xTwo = x2;
  s.xThree = x3;
  s.xFour = x4;
  s.xFive = x5;
  return s;
}

struct Counted {
  double mean = 0, second = 0;
  std::vector<double> byScatters = std::vector<double>(kFaceCells + 1, 0.0);
};

Counted CountEveryFace(const std::vector<SymbolRule>& table, const std::vector<LineRows>& lines, PayoutOrder order,
                       const FaceSampler& draw) {
  std::vector<double> p(table.size());
  for (size_t k = 0; k < table.size(); ++k) p[k] = draw.DrawProbability(static_cast<int>(k));
  const int symbols = 4;
  // The 11 cells off the lines: only their scatters matter.
  constexpr int kOn = 9, kOff = kFaceCells - kOn;
  const double ps = p[3];
  std::vector<double> offScatters(kOff + 1, 0.0);
  double choose = 1;  // kOff choose j
  for (int j = 0; j <= kOff; ++j) {
    offScatters[static_cast<size_t>(j)] = choose * std::pow(ps, j) * std::pow(1 - ps, kOff - j);
    choose = choose * (kOff - j) / (j + 1);
  }
  Counted c;
  EvalResult eval;
  Face face;
  face.fill(1);
  int faces = 1;
  for (int i = 0; i < kOn; ++i) faces *= symbols;
  for (int code = 0; code < faces; ++code) {
    double prob = 1;
    int scatters = 0;
    for (int i = 0, rest = code; i < kOn; ++i, rest /= symbols) {
      const int k = rest % symbols;
      face[static_cast<size_t>(FaceIndex(i / 2, i % 2))] = k;  // cell 8: reel 4's top row
      prob *= p[static_cast<size_t>(k)];
      scatters += table[static_cast<size_t>(k)].iconType == IconType::Scatter;
    }
    eval.tempScatter = 0;
    EvaluateFace(face, table, lines, static_cast<int>(lines.size()), order, 1.0f, false, false, eval);
    const double w = eval.TotalWin();
    c.mean += prob * w;
    c.second += prob * w * w;
    for (int j = 0; j <= kOff; ++j) c.byScatters[static_cast<size_t>(scatters + j)] += prob * w * offScatters[static_cast<size_t>(j)];
  }
  return c;
}

TEST(SpinMoments, EveryFaceCountedOutGivesTheSameSpread) {
  const std::vector<SymbolRule> table = {
      Rule(IconType::Normal, Frequency::MostCommon, 1, 5, 10, 20),
      Rule(IconType::Normal, Frequency::Common, 0, 2, 8, 40),
      Rule(IconType::Wild, Frequency::LessCommon, 3, 30, 60, 100),
      Rule(IconType::Scatter, Frequency::Common, 0, 0, 0, 0),
      Rule(IconType::Normal, Frequency::MostCommon, 9, 9, 9, 9),  // last entry: never drawn
  };
  constexpr Slot T = Slot::Top, M = Slot::MiddleTop;
  const std::vector<LineRows> lines = {
      {T, T, T, T, T}, {M, M, M, M, T}, {T, M, T, M, T}, {M, T, M, T, T}, {T, T, M, M, T}, {M, M, T, T, T}};
  const StripGeometry geometry{10, 3};
  const FaceSampler draw(table, 2, geometry);
  for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight}) {
    SCOPED_TRACE(order == PayoutOrder::fromLeft ? "from the left" : "from the right");
    const Counted want = CountEveryFace(table, lines, order, draw);
    const SpinMoments got = ComputeSpinMoments({table, 2, geometry, lines, order});
    EXPECT_NEAR(got.mean, want.mean, 1e-9 * want.mean);
    EXPECT_NEAR(got.second, want.second, 1e-9 * want.second);
    for (int n = 0; n <= kFaceCells; ++n)
      EXPECT_NEAR(got.byScatters[static_cast<size_t>(n)], want.byScatters[static_cast<size_t>(n)], 1e-9 * want.mean)
          << n << " scatters";
  }
}

}  // namespace
}  // namespace slots::rules
