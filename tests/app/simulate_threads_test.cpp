// Math mode on several threads: the chunks of a run go to whichever thread
// is free, yet the report is the one the seed gives, on any thread count,
// with the progress display reading the running figures meanwhile. The
// ThreadSanitizer build runs this test too (scripts/test).
#include <gtest/gtest.h>

#include <vector>

#include "app/simulate_math.hpp"
#include "slot_engine/content/machine_content.hpp"

namespace slots {
namespace {

TEST(SimulateThreads, TheReportIsTheSameOnAnyThreadCount) {
  const MachineContent content = LoadMachineContent(DefaultSceneContentPath());
  SimOptions o;
  o.spins = 6 * (uint64_t{1} << 16) + 1000;  // seven chunks, the last a short one
  o.seed = 77;
  o.progress = false;
  o.trips = TripPayouts{};  // the trips' figures are not what is under test
  std::vector<SimReport> chunks;
  o.threads = 1;
  const SimReport one = SimulateMath(content, o, {}, &chunks);
  ASSERT_EQ(chunks.size(), 7u);
  for (int threads : {3, 8}) {  // 8: more threads than chunks
    o.threads = threads;
    o.progress = threads == 8;  // the display thread reads the figures as they come in
    o.liveProgress = false;
    const SimReport many = SimulateMath(content, o);
    EXPECT_EQ(many.spins, one.spins) << threads;
    EXPECT_EQ(many.paidSpins, o.spins) << threads;
    EXPECT_EQ(many.freeSpins, one.freeSpins) << threads;
    EXPECT_EQ(many.winningSpins, one.winningSpins) << threads;
    EXPECT_EQ(many.totalWon, one.totalWon) << threads;  // merged in chunk order: equal to the last bit
    EXPECT_EQ(many.sumW2, one.sumW2) << threads;
    EXPECT_EQ(many.winSizes, one.winSizes) << threads;
    EXPECT_EQ(many.bonusTriggers, one.bonusTriggers) << threads;
    EXPECT_EQ(many.largestWinLineBets, one.largestWinLineBets) << threads;
  }
}

}  // namespace
}  // namespace slots
