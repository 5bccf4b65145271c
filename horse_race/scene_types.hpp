#pragma once
// The horse race's behaviours as scene-file component types, and its scene.
namespace eng {
class Engine;
}

namespace slots {

inline constexpr const char* kHorseRaceSceneName = "HorseRaceGame";
inline constexpr const char* kHorseRaceSceneFile = "scenes/HorseRaceGame.json";

// Registers "Game", "Horse", "TrackManager", "CameraFollowHorse",
// "FitToCamera" and "FinishText" (once; later calls do nothing).
void RegisterHorseRaceScene(eng::Engine& engine);

}  // namespace slots
