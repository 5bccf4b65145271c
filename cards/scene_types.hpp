#pragma once
// The card gamble's behaviours as scene-file component types, and the
// scene's file.
namespace eng {
class Engine;
}

namespace slots {

inline constexpr const char* kCardGameSceneFile = "scenes/blackjack.json";

// Idempotent; registers the component types the scene file names.
void RegisterCardGameScene(eng::Engine& engine);

}  // namespace slots
