#pragma once
// What a trip to the wheel hands the slot, for the machine's math (the
// simulator and `slots rtp`): pure functions of the setup record.
#include "slot_engine/rules/bonus_payout.hpp"
#include "wheel/spin_wheel_setup.hpp"

namespace Rondavix {

// The exact law of one turn's coins: each of the 16 slices with probability
// 1/16, a slice paying its quantity when its reward is coins and nothing
// otherwise (the hand-off never goes below nothing). That is a whole trip in
// the one-free-spin mode, the game's; in the paid modes a visit holds as
// many turns as the player buys from the wheel's own purse, so the figure
// is per turn and its text says so.
slots::rules::BonusPayout WheelExpectedPayout(const SpinWheelSetup& setup);

// The game's figure: the shipped setup ("FortuneWheelSetup"), whatever the bet.
slots::rules::BonusPayout WheelTripPayout(const slots::rules::BonusPayoutQuery& q);

}  // namespace Rondavix
