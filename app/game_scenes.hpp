#pragma once
// The game's scenes: which exist, which file each is read from, and what
// must be registered before its file can load.
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/engine.hpp"

namespace slots {

// Registers every scene of the game with the engine.
void RegisterGameScenes(eng::Engine& engine);
// What every scene file of the game names (component types, services), so a
// scene file can be read without loading it (`slots scene check`, `dump`).
void RegisterGameSceneTypes(eng::Engine& engine);
// The scene the game starts in (`slots play` without --scene).
std::string StartSceneName();
// The scene file of one of the game's scenes (below the assets folder).
std::optional<std::string> GameSceneFile(std::string_view name);
// The game's scene names, comma separated (for messages).
std::string GameSceneNames();

}  // namespace slots
