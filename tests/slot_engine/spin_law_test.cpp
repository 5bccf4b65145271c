// The law of one spin's line win against every face counted out. The lines
// stay in the top two rows of reels 0-2 and the top row of reels 3 and 4, so
// they touch 8 cells; with five drawable entries (two plain symbols that pay
// alike, a two-piece wild whose pieces pay differently, a scatter) all 5^8
// fillings of those cells are judged by the evaluation itself, each weighed
// by the draw's chain (the other cells summed out, their scatters counted).
// Short strips make the wild's pieces carry from reel to reel.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/draw_law.hpp"
#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/payout.hpp"
#include "slot_engine/rules/spin_law.hpp"
#include "slot_engine/rules/spin_moments.hpp"

namespace slots::rules {
namespace {

SymbolRule LawRule(IconType t, Frequency f, float x2, float x3, float x4, float x5, int pieces = 1) {
  SymbolRule s;
  s.iconType = t;
  s.frequency = f;
  s.numOfWilds = pieces;
  s.xTwo = x2;
  s.xThree = x3;
  s.xFour = x4;
  s.xFive = x5;
  return s;
}

using JointLaw = std::map<std::pair<int, long long>, double>;  // (scatters, win in 1/1000 line bets)

// On-line cells: reels 0-2 rows 0 and 1, reels 3-4 row 0.
constexpr int kOnCells = 8;
int OnCell(int i) { return i < 6 ? FaceIndex(i / 2, i % 2) : FaceIndex(i - 3, 0); }

JointLaw CountEveryFace(const std::vector<SymbolRule>& table, int wildIconID, const StripGeometry& geometry,
                        const std::vector<LineRows>& lines, PayoutOrder order) {
  const DrawLaw d = MakeDrawLaw(table, wildIconID, geometry);
  const size_t st = static_cast<size_t>(d.states);
  std::vector<int> onAt(kFaceCells, -1);
  for (int i = 0; i < kOnCells; ++i) onAt[static_cast<size_t>(OnCell(i))] = i;
  const int drawable = 5;  // entries 0..4
  int faces = 1;
  for (int i = 0; i < kOnCells; ++i) faces *= drawable;
  JointLaw out;
  EvalResult eval;
  for (int code = 0; code < faces; ++code) {
    std::array<int, kOnCells> on{};
    for (int i = 0, rest = code; i < kOnCells; ++i, rest /= drawable) on[static_cast<size_t>(i)] = rest % drawable;
    // The chain over (pending, scatters off the lines), the on-line cells fixed.
    std::vector<double> law(st * (kFaceCells + 1), 0.0), next;
    law[0] = 1;
    for (int r = 0; r < kNumReels; ++r) {
      next.assign(law.size(), 0.0);
      for (size_t n = 0; n <= kFaceCells; ++n)
        for (size_t p = 0; p < st; ++p)
          for (size_t q = 0; q < st; ++q) next[n * st + q] += law[n * st + p] * d.faceStart[static_cast<size_t>(r)][p * st + q];
      law.swap(next);
      for (int row = kNumSlots - 1; row >= 0; --row) {
        const int fixed = onAt[static_cast<size_t>(FaceIndex(r, row))];
        const int want = fixed < 0 ? -1 : on[static_cast<size_t>(fixed)];
        next.assign(law.size(), 0.0);
        for (size_t n = 0; n <= kFaceCells; ++n)
          for (size_t p = 0; p < st; ++p) {
            const double w = law[n * st + p];
            if (w == 0) continue;
            auto put = [&](int symbol, size_t after, double c) {
              if (want >= 0 && symbol != want) return;
              const bool scatter = want < 0 && table[static_cast<size_t>(symbol)].iconType == IconType::Scatter;
              next[(n + (scatter ? 1 : 0)) * st + after] += w * c;
            };
            if (p > 0) {
              put(d.wild.first + d.wild.count - static_cast<int>(p), p - 1, 1.0);
              continue;
            }
            for (size_t j = 0; j < d.outcome.size(); ++j) {
              const int k = d.outcome[j];
              put(k, k == d.wild.first && d.wild.count > 1 ? static_cast<size_t>(d.wild.count - 1) : 0, d.chance[j]);
            }
          }
        law.swap(next);
      }
    }
    Face face;
    face.fill(0);
    int onScatters = 0;
    for (int i = 0; i < kOnCells; ++i) {
      face[static_cast<size_t>(OnCell(i))] = on[static_cast<size_t>(i)];
      onScatters += table[static_cast<size_t>(on[static_cast<size_t>(i)])].iconType == IconType::Scatter;
    }
    eval.tempScatter = 0;
    EvaluateFace(face, table, lines, static_cast<int>(lines.size()), order, 1.0f, false, false, eval);
    const long long win = std::llround(static_cast<double>(eval.TotalWin()) * 1000);
    for (size_t n = 0; n <= kFaceCells; ++n) {
      double w = 0;
      for (size_t p = 0; p < st; ++p) w += law[n * st + p];
      if (w > 0) out[{static_cast<int>(n) + onScatters, win}] += w;
    }
  }
  return out;
}

TEST(SpinLaw, EveryFaceCountedOutGivesTheSameJointLaw) {
  const std::vector<SymbolRule> table = {
      LawRule(IconType::Normal, Frequency::MostCommon, 1, 4, 9, 20),
      LawRule(IconType::Normal, Frequency::MostCommon, 1, 4, 9, 20),  // pays as the first: walked as one
      LawRule(IconType::Wild, Frequency::LessCommon, 2, 10, 25, 50, 2),
      LawRule(IconType::Wild, Frequency::LessCommon, 3, 12, 30, 70),  // the second piece prices its own runs
      LawRule(IconType::Scatter, Frequency::Common, 0, 0, 0, 0),
      LawRule(IconType::Normal, Frequency::MostCommon, 9, 9, 9, 9),  // last entry: never drawn
  };
  constexpr Slot T = Slot::Top, M = Slot::MiddleTop;
  // Shared prefixes, a line given twice, lines that part and cross.
  const std::vector<LineRows> lines = {{T, T, T, T, T}, {M, M, M, T, T}, {T, M, T, T, T},
                                       {M, T, M, T, T}, {T, T, M, T, T}, {T, T, T, T, T}};
  const StripGeometry geometry{8, 1};
  for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight}) {
    SCOPED_TRACE(order == PayoutOrder::fromLeft ? "from the left" : "from the right");
    const JointLaw want = CountEveryFace(table, 2, geometry, lines, order);
    const SpinLaw got = ComputeSpinLaw({table, 2, geometry, lines, order});
    JointLaw have;
    double hit = 0;
    long long largest = 0;
    for (int n = 0; n <= kFaceCells; ++n)
      for (const auto& [w, p] : got.byScatters[static_cast<size_t>(n)]) {
        const long long win = std::llround(static_cast<double>(w) * got.UnitLineBets() * 1000);
        have[{n, win}] += p;
      }
    for (const auto& [k, p] : want) {
      if (k.second > 0) hit += p;
      if (p > 0) largest = std::max(largest, k.second);
    }
    ASSERT_EQ(have.size(), want.size());
    for (const auto& [k, p] : want) {
      const auto it = have.find(k);
      ASSERT_NE(it, have.end()) << k.first << " scatters, win " << k.second;
      EXPECT_NEAR(it->second, p, 1e-12) << k.first << " scatters, win " << k.second;
    }
    EXPECT_NEAR(got.hitChance, hit, 1e-12);
    EXPECT_EQ(std::llround(static_cast<double>(got.largest) * got.UnitLineBets() * 1000), largest);
    // Whether the lines pay, walked on its own: the same hit, and the faces
    // that pay nothing with their scatters.
    const SpinHit h = ComputeSpinHit({table, 2, geometry, lines, order});
    EXPECT_NEAR(h.hitChance, hit, 1e-12);
    for (int n = 0; n <= kFaceCells; ++n) {
      const auto it = want.find({n, 0});
      EXPECT_NEAR(h.zeroByScatters[static_cast<size_t>(n)], it == want.end() ? 0.0 : it->second, 1e-12) << n;
    }
  }
}

// On the shipped machine the walk of whether lines pay gives what the whole
// law gives, on as many lines as that law is worked out for, and on all 40
// lines it stays within its states.
TEST(SpinLaw, WhetherLinesPayAgreesWithTheWholeLawOnTheShippedMachine) {
  const MachineContent c = LoadMachineContent(DefaultSceneContentPath());
  const std::vector<SymbolRule> table = c.SymbolRules();
  const std::vector<LineRows> all = c.LineShapes();
  const StripGeometry geometry{c.iconsPerReel, c.iconsPerReelDifference};
  for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight})
    for (size_t k : {1, 3}) {
      SCOPED_TRACE(::testing::Message() << k << " lines " << (order == PayoutOrder::fromLeft ? "from the left" : "from the right"));
      const std::span<const LineRows> lines = std::span<const LineRows>(all).first(k);
      const SpinLaw law = ComputeSpinLaw({table, c.WildIconID(), geometry, lines, order});
      const SpinHit h = ComputeSpinHit({table, c.WildIconID(), geometry, lines, order});
      EXPECT_NEAR(h.hitChance, law.hitChance, 1e-12);
      for (size_t n = 0; n <= kFaceCells; ++n) {
        const auto& byWin = law.byScatters[n];
        const double zero = !byWin.empty() && byWin.front().first == 0 ? byWin.front().second : 0.0;
        EXPECT_NEAR(h.zeroByScatters[n], zero, 1e-12) << n;
      }
    }
  const SpinHit h = ComputeSpinHit({table, c.WildIconID(), geometry, all, PayoutOrder::fromLeft});
  double mass = h.hitChance;
  for (double p : h.zeroByScatters) mass += p;
  EXPECT_NEAR(mass, 1, 1e-12);
  EXPECT_GT(h.hitChance, 0.29);
  EXPECT_LT(h.hitChance, 0.33);
}

// The shipped machine on two lines: the law's moments are the ones the
// pairs of lines give, a walk of another kind.
TEST(SpinLaw, MomentsMatchThePairsOfLinesOnTheShippedMachine) {
  const MachineContent c = LoadMachineContent(DefaultSceneContentPath());
  const std::vector<SymbolRule> table = c.SymbolRules();
  const std::vector<LineRows> all = c.LineShapes();
  const std::span<const LineRows> lines = std::span<const LineRows>(all).first(2);
  const StripGeometry geometry{c.iconsPerReel, c.iconsPerReelDifference};
  for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight}) {
    const SpinLaw law = ComputeSpinLaw({table, c.WildIconID(), geometry, lines, order});
    const SpinMoments m = ComputeSpinMoments({table, c.WildIconID(), geometry, lines, order});
    double mean = 0, second = 0, mass = 0;
    std::array<double, kFaceCells + 1> byScatters{};
    for (size_t n = 0; n <= kFaceCells; ++n)
      for (const auto& [w, p] : law.byScatters[n]) {
        const double v = static_cast<double>(w) * law.UnitLineBets();
        mass += p;
        mean += p * v;
        second += p * v * v;
        byScatters[n] += p * v;
      }
    EXPECT_NEAR(mass, 1, 1e-12);
    EXPECT_NEAR(mean, m.mean, 1e-9 * m.mean);
    EXPECT_NEAR(second, m.second, 1e-9 * m.second);
    for (size_t n = 0; n <= kFaceCells; ++n) EXPECT_NEAR(byScatters[n], m.byScatters[n], 1e-9 * m.mean) << n;
  }
}

TEST(SpinLaw, RefusesWhatItCannotAddUpExactlyAndSaysWhy) {
  const MachineContent c = LoadMachineContent(DefaultSceneContentPath());
  const std::vector<LineRows> lines = c.LineShapes();
  const StripGeometry geometry{c.iconsPerReel, c.iconsPerReelDifference};
  struct Case {
    const char* what;
    float multiplier;  // given to symbol 0's run of three; 0: keep the table
    size_t lineCount;
    size_t stateLimit;
    const char* reason;
  };
  const Case cases[] = {
      {"a third of a line bet", 1.0f / 3.0f, 1, 200'000, "1/1000"},
      {"a negative multiplier", -2.0f, 1, 200'000, "at least 0"},
      {"a multiplier that is no number", std::nanf(""), 1, 200'000, "finite"},
      {"too many lines for the states allowed", 0, 40, 5'000, "--lines"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<SymbolRule> table = c.SymbolRules();
    if (k.multiplier != 0) table[0].xThree = k.multiplier;
    SpinLawQuery q{table, c.WildIconID(), geometry, std::span<const LineRows>(lines).first(k.lineCount),
                   PayoutOrder::fromLeft};
    q.stateLimit = k.stateLimit;
    try {
      (void)ComputeSpinLaw(q);
      ADD_FAILURE() << "not refused";
    } catch (const ExactRefusal& e) {
      EXPECT_NE(std::string(e.what()).find(k.reason), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace slots::rules
