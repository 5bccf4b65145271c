// A free-spin series that will not end stops both simulator modes with the
// same error instead of running forever.
#include <gtest/gtest.h>

#include <string>

#include "app/simulate_game.hpp"
#include "app/simulate_math.hpp"

namespace {

using namespace slots;

std::string StopOf(bool gameMode, uint64_t spins, uint64_t limit) {
  SimOptions o;
  o.spins = spins;
  o.seed = 1;
  o.progress = false;
  o.freeSpinSeriesLimit = limit;
  try {
    if (gameMode) SimulateGame(o, nullptr);
    else SimulateMath(LoadMachineContent(DefaultSceneContentPath()), o);
  } catch (const EndlessSeriesError& e) {
    return e.what();
  }
  return "ran to the end";
}

TEST(SimulateSeries, BothModesStopAtTheSeriesLimitWithTheSameError) {
  // The scene's series last 3 free spins or more, so a limit of 1 is passed
  // by the first series; with the real limit the same runs end normally.
  const std::string expected =
      "a free-spin series passed 1 spins: with this symbol table free spins win more free spins than they use";
  EXPECT_EQ(StopOf(true, 40, 1), expected);
  EXPECT_EQ(StopOf(false, 2000, 1), expected);
  EXPECT_EQ(StopOf(true, 40, rules::kFreeSpinSeriesLimit), "ran to the end");
  EXPECT_EQ(StopOf(false, 2000, rules::kFreeSpinSeriesLimit), "ran to the end");
}

}  // namespace
