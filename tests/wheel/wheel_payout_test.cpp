// What the simulator counts for a trip to the wheel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"
#include "slot_engine/rules/bonus_payout.hpp"
#include "wheel/spin_wheel_setup.hpp"
#include "wheel/wheel_payout.hpp"

namespace Rondavix {
namespace {

// The quantities repeat around the wheel by index modulo their count, so one value fills all the
// slices and two values alternate between even and odd slices. The vector must not be empty, since
// its size is the divisor.
SpinWheelSetup Made(const std::vector<int>& quantities, RewardType type = RewardType::Coin) {
  SpinWheelSetup s;
  for (size_t i = 0; i < s.rewarItem.size(); ++i) {
    s.rewarItem[i].rewardQuantity = quantities[i % quantities.size()];
    s.rewarItem[i].rewardType = type;
  }
  return s;
}

TEST(WheelPayout, ATripPaysTheMeanOfTheSixteenSlicesCoinRewards) {
  struct Case {
    const char* name;
    SpinWheelSetup setup;
    double mean;
    double spread;
  };
  SpinWheelSetup mixed = Made({400});
  for (size_t i = 0; i < 16; i += 2) mixed.rewarItem[i].rewardType = RewardType::Diamond;  // half pay nothing
  // If the eight slices of -100 were counted as losses, the mean would be 100 and the spread 200.
  // Counted as 0 they give 150 and 150, which the last case expects.
  SpinWheelSetup negative = Made({-100, 300});
  // The spread is the deviation over all sixteen equally likely slices, not a sample estimate: for
  // 100 to 1600 it is 100 * sqrt(255 / 12), about 460.98.
  const Case cases[] = {
      {"100 to 1600", Made({100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600}),
       850, 100 * std::sqrt((16.0 * 16.0 - 1) / 12)},
      {"all the same", Made({250}), 250, 0},
      {"no coins at all", Made({500}, RewardType::Shield), 0, 0},
      {"half of them diamonds", mixed, 200, 200},
      {"a negative quantity hands on nothing", negative, 150, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const slots::rules::BonusPayout p = WheelExpectedPayout(c.setup);
    EXPECT_EQ(slots::rules::BonusPayoutFault(p), "");
    EXPECT_TRUE(p.exact());
    EXPECT_NEAR(p.meanCoins, c.mean, 1e-9);
    EXPECT_NEAR(p.sdCoins, c.spread, 1e-9);
    EXPECT_NE(p.method.find("one free turn per trip"), std::string::npos) << p.method;
  }
  SpinWheelSetup paid = Made({100});
  paid.paidTurn = true;
  EXPECT_NE(WheelExpectedPayout(paid).method.find("per turn"), std::string::npos);
}

TEST(WheelPayout, TheShippedWheelPaysItsAverageSlice) {
  eng::Log log;
  const SpinWheelSetup s = SpinWheelSetup::Load(eng::Resources(), log);
  double sum = 0;
  for (const RewardItem& r : s.rewarItem) sum += r.rewardQuantity;
  // The plain average holds only while the shipped rewards are all coins and none is negative.
  EXPECT_NEAR(WheelExpectedPayout(s).meanCoins, sum / 16, 1e-9);
  // What the simulator and `slots rtp` are given for a wheel trip.
  const slots::rules::BonusPayout trip = WheelTripPayout({});
  // The shipped quantities add up to 7135, and 7135 / 16 = 445.9375. Changing a reward in the
  // resource changes this figure.
  EXPECT_NEAR(trip.meanCoins, 445.9375, 1e-9);
  ASSERT_EQ(trip.law.size(), 16u);  // sixteen different quantities
  EXPECT_DOUBLE_EQ(trip.law.front().probability, 1.0 / 16);
}

}  // namespace
}  // namespace Rondavix
