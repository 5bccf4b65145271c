#pragma once
// The memory game's scene "memorygame_qx": its file and the component types
// the file names.
#include "platform/engine/engine.hpp"

namespace slots {

inline constexpr const char* kMemoryGameSceneName = "memorygame_qx";
inline constexpr const char* kMemoryGameSceneFile = "scenes/memorygame_qx.json";

// Registers the memory game's behaviours under their scene-file names.
void RegisterMemoryGameTypes(eng::Engine& engine);

}  // namespace slots
