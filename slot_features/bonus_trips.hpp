#pragma once
// Starting the game in another scene than the slot, with the player profile
// as the trip to that scene would have left it.
#include <string_view>

#include "platform/engine/engine.hpp"

namespace slots {

// Creates the profile if none exists and, for the scene of a bonus trip, the
// card gamble or the leaderboard, sets the trip's flags and hand-off values
// and hides the profile's displays, as the slot does before it loads the
// scene. Other scenes get the profile only.
void LeaveProfileAsATripTo(eng::Engine& engine, std::string_view scene);

}  // namespace slots
