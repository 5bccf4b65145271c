// The exact walks cut their states into parts walked on all cores; the
// parts are chosen by the states alone and put together in order, so the
// figures are the same to the last bit on any number of threads. A race, or
// a sum that followed the threads' timing, shows here as figures that differ.
// The ThreadSanitizer build runs this test too (scripts/test).
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "slot_engine/content/machine_content.hpp"
#include "slot_engine/rules/exact_return.hpp"
#include "slot_engine/rules/spin_law.hpp"
#include "slot_engine/rules/spin_moments.hpp"

namespace slots::rules {
namespace {

struct Shipped {
  MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  std::vector<SymbolRule> table = content.SymbolRules();
  std::vector<LineRows> lines = content.LineShapes();

  SpinLawQuery Query(size_t lineCount, int threads) const {
    SpinLawQuery q{table, content.WildIconID(), {content.iconsPerReel, content.iconsPerReelDifference},
                   std::span<const LineRows>(lines).first(lineCount), content.payoutOrder};
    q.threads = threads;
    return q;
  }
};

TEST(WalkThreads, TheFiguresAreTheSameOnOneThreadAndOnMany) {
  const Shipped m;
  // 2 lines: a few thousand states, walked in several rounds of parts; 8
  // lines for whether they pay; 12 lines' 78 pair walks for the spread.
  auto law = [&](int threads) { return ComputeSpinLaw(m.Query(2, threads)); };
  auto hit = [&](int threads) {
    SpinLawQuery q = m.Query(8, threads);
    q.stateLimit = kSpinHitStateLimit;
    return ComputeSpinHit(q);
  };
  auto spread = [&](int threads) {
    const SpinLawQuery q = m.Query(12, threads);
    return ComputeSpinMoments({q.table, q.wildIconID, q.geometry, q.lines, q.order, threads});
  };
  const SpinLaw law1 = law(1);
  const SpinHit hit1 = hit(1);
  const SpinMoments spread1 = spread(1);
  ASSERT_GT(law1.peakStates, 1000u);
  for (int threads : {3, 8}) {
    const SpinLaw l = law(threads);
    EXPECT_EQ(l.byScatters, law1.byScatters) << threads;
    EXPECT_EQ(l.hitChance, law1.hitChance) << threads;
    EXPECT_EQ(l.peakStates, law1.peakStates) << threads;
    const SpinHit h = hit(threads);
    EXPECT_EQ(h.hitChance, hit1.hitChance) << threads;
    EXPECT_EQ(h.zeroByScatters, hit1.zeroByScatters) << threads;
    EXPECT_EQ(h.peakStates, hit1.peakStates) << threads;
    const SpinMoments s = spread(threads);
    EXPECT_EQ(s.mean, spread1.mean) << threads;
    EXPECT_EQ(s.second, spread1.second) << threads;
    EXPECT_EQ(s.byScatters, spread1.byScatters) << threads;
  }
}

TEST(WalkThreads, AWalkPastItsLimitIsRefusedFromWhicheverThreadFindsIt) {
  const Shipped m;
  for (int threads : {1, 4}) {
    SpinLawQuery q = m.Query(3, threads);
    q.stateLimit = 500;
    EXPECT_THROW(ComputeSpinLaw(q), ExactRefusal) << threads;
    q = m.Query(40, threads);
    q.stateLimit = 500;
    EXPECT_THROW(ComputeSpinHit(q), ExactRefusal) << threads;
  }
}

}  // namespace
}  // namespace slots::rules
