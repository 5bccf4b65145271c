#pragma once
// A scene this build cannot run (its library is left out, as the web page
// leaves out a physics library until it is built there) keeps its name: a
// trip there shows what is missing and why, then goes back to the slot.
#include <string>

#include "platform/engine/engine.hpp"

namespace slots {

// The notice a trip to a left-out scene shows.
std::string NotOfferedText(const std::string& game, const std::string& library);

// Registers `name` as that notice. `game` is the scene as the player knows
// it ("The wheel of fortune"), `library` what the build leaves out ("Box2D").
void RegisterSceneNotOffered(eng::Engine& engine, const std::string& name, const std::string& game,
                             const std::string& library);

}  // namespace slots
