#pragma once
// The bonus games of the rotation that pay in scenes of their own, with what
// each pays on one trip (slot_engine/rules/bonus_payout.hpp says how a game
// states that). The simulator and `slots rtp` read them from here; a game
// without a figure yet is reported as such and counted as paying nothing.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "slot_engine/rules/bonus_payout.hpp"
#include "slot_engine/rules/bonus_rotation.hpp"

namespace slots {

using BonusPayoutFn = rules::BonusPayout (*)(const rules::BonusPayoutQuery&);

struct BonusPayoutSource {
  rules::BonusKind kind;
  const char* title;  // "wheel", "memory", "dice", "horse race"
  const char* scene;  // the trip's scene
  BonusPayoutFn payout;  // nullptr: no figure yet
};

// The four trips of the rotation, in its order (wheel, memory, dice, horse race).
std::span<const BonusPayoutSource> BonusPayoutSources();

// The source of a rotation kind 2..5 (nullptr for the chest game or anything else).
const BonusPayoutSource* FindBonusPayoutSource(int kind);

// What one trip of `kind` pays at the bet `q`: nullopt when the game has no
// figure yet. Throws eng::ContentError naming the game when its figure
// cannot be used (BonusPayoutFault).
std::optional<rules::BonusPayout> TripPayout(int kind, const rules::BonusPayoutQuery& q);

// Per rotation kind (index 1..5; 0 and 1 stay empty), the figures at one bet:
// what the simulator adds per trip.
struct TripPayouts {
  std::array<std::optional<rules::BonusPayout>, 6> byKind;
  static TripPayouts At(const rules::BonusPayoutQuery& q);
};

}  // namespace slots
