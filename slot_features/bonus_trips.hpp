#pragma once
// Starting the game in another scene than the slot, with the player profile
// as the trip to that scene would have left it.
#include <string_view>

#include "platform/engine/engine.hpp"

namespace slots {

// An engine service that marks a run driving the slot by itself (autospin,
// the game-mode simulator): every trip to another scene is refused there,
// so play stays in the slot whatever scenes the game registers.
struct SlotPlaysAlone {};

// Marks the engine's run as one that drives the slot alone (idempotent).
void KeepPlayInTheSlot(eng::Engine& engine);

// Creates the profile if none exists and, for the scene of a bonus trip, the
// card gamble or the leaderboard, sets the trip's flags and hand-off values
// and hides the profile's displays, as the slot does before it loads the
// scene. Other scenes get the profile only. The card gamble stakes
// `gambleStake` (at most the balance), taken as the double-up takes it.
void LeaveProfileAsATripTo(eng::Engine& engine, std::string_view scene, double gambleStake = 0);

}  // namespace slots
