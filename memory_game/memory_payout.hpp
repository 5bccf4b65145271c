#pragma once
// What one memory game trip pays, for the simulator and `slots rtp`.
//
// Cards never turn back, so a turn tells the player nothing about the cards
// still face down: whatever order they are turned in, the pictures come up
// in the deal's uniformly random order. The prize is the value of the picture
// whose third copy comes up first, and by symmetry every picture is that one
// with chance 1 / P: the law of a trip's coins is each value with 1 / P.
#include <cstdint>
#include <string>
#include <vector>

#include "slot_engine/rules/bonus_payout.hpp"

namespace slots::memory {

// The exact law of one game's prize over a picture set's coin values (equal
// values share their chance). No pictures: nothing is won.
rules::BonusPayout MemoryGameExpectedPayout(const std::vector<int32_t>& values);

// The coin values the scene file ships: the `value` list of its Shuffle.
// Throws eng::ContentError naming the file when it has none or cannot be read.
std::vector<int32_t> MemoryGameShippedValues(const std::string& sceneFile);

}  // namespace slots::memory

namespace slots {

// The memory trip's figure over the shipped pictures (read once from the
// game's assets); the bet does not change what the game pays.
rules::BonusPayout MemoryTripPayout(const rules::BonusPayoutQuery& q);

}  // namespace slots
