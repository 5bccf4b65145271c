// The dice thrown many times with the real physics, as the simulator throws
// them: every face as likely as the others (a loaded die is a fault), the
// throws at rest within 6 s, and the mean payout near the ideal 7000.
//
// The suite throws 600 times (1200 dice) to stay quick under the sanitizers;
// bench_dice_payout throws 2000 and more and prints the same figures.
#include <gtest/gtest.h>

#include <cmath>

#include "dice/dice_payout.hpp"

namespace slots {
namespace {

TEST(DicePayout, FacesAreFairThrowsSettleAndTheMeanIsNearTheIdeal) {
  const DicePayout p = SimulateDicePayout(600, 20261224);
  ASSERT_EQ(p.throws, 600);
  int dice = 0;
  for (int n : p.faces) dice += n;
  EXPECT_EQ(dice, 1200);
  // 5 degrees of freedom: 20.5 is the 99.9 % point of a fair die.
  EXPECT_LT(FaceChiSquare(p), 20.5) << "faces 0..6: " << p.faces[0] << " " << p.faces[1] << " " << p.faces[2] << " "
                                    << p.faces[3] << " " << p.faces[4] << " " << p.faces[5] << " " << p.faces[6];
  EXPECT_GE(p.settledWithin6s, 594);  // 99 %
  // The mean of 600 throws lies within about four standard errors (2415 / sqrt(600) = 99) of 7000.
  EXPECT_NEAR(p.meanCoins, DicePayout::kIdealMean, 400);
  EXPECT_LE(p.faces[0], 6);  // a die left on an edge after its hops is rare

  // The figure the simulator counts agrees with these throws (within four
  // standard errors of the two means together).
  const rules::BonusPayout stated = DiceTripPayout({});
  EXPECT_EQ(stated.runs, kMeasuredDiceThrows);
  const double se = std::sqrt(p.stddevCoins * p.stddevCoins / p.throws + stated.MeanError() * stated.MeanError());
  EXPECT_NEAR(p.meanCoins, stated.meanCoins, 4 * se);
  EXPECT_NEAR(p.stddevCoins, stated.sdCoins, 0.1 * stated.sdCoins);
  EXPECT_EQ(rules::BonusPayoutFault(stated), "");
}

TEST(DicePayout, TheSameSeedThrowsTheSame) {
  const DicePayout a = SimulateDicePayout(20, 7), b = SimulateDicePayout(20, 7);
  EXPECT_EQ(a.faces, b.faces);
  EXPECT_EQ(a.sums, b.sums);
  EXPECT_DOUBLE_EQ(a.longestSettle, b.longestSettle);
}

}  // namespace
}  // namespace slots
