/*
 * Turns a wheel setup into the probability law of one turn's coins by counting slices of equal
 * payout. WheelTripPayout applies the same calculation to the loaded setup and ignores its query.
 */
#include "wheel/wheel_payout.hpp"

#include <algorithm>
#include <map>
#include <string>

#include "platform/engine/log.hpp"
#include "platform/engine/resources.hpp"
#include "wheel/ui_manager.hpp"

namespace Rondavix {

slots::rules::BonusPayout WheelExpectedPayout(const SpinWheelSetup& setup) {
  const size_t n = setup.rewarItem.size();
  // Returns a certain payout of 0 and keeps the division by n below from meeting zero.
  if (n == 0) return slots::rules::BonusPayout::FromLaw({{0, 1}}, "exact: the setup has no rewards");
  std::map<double, int> slices;  // coins -> slices paying them
  // Non-coin rewards and negative quantities share the key 0. Four slices of 100, 100, -50 and a
  // non-coin reward give 0 and 100 a chance of 2/4 each.
  for (const RewardItem& r : setup.rewarItem)
    ++slices[r.rewardType == RewardType::Coin ? std::max(0.0, static_cast<double>(r.rewardQuantity)) : 0.0];
  std::vector<slots::rules::BonusPayoutOutcome> law;
  for (const auto& [coins, count] : slices)
    law.push_back({coins, static_cast<double>(count) / static_cast<double>(n)});
  const bool oneTurn = TurnTypeFor(setup.freeTurn, setup.paidTurn) == TurnType::FreeOnly;
  return slots::rules::BonusPayout::FromLaw(
      std::move(law), "exact: " + std::to_string(n) + " slices, each 1/" + std::to_string(n) +
                          (oneTurn ? ", one free turn per trip" : ", per turn (a paid visit holds the turns the player buys)"));
}

slots::rules::BonusPayout WheelTripPayout(const slots::rules::BonusPayoutQuery&) {
  static eng::Log quiet;  // the tools report the figure; a missing setup shows as a trip paying nothing
  return WheelExpectedPayout(SpinWheelSetup::Instance(eng::Resources(), quiet));
}

}  // namespace Rondavix
