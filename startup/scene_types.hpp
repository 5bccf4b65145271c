#pragma once
// The start-up scenes', the lobby's and the leaderboard screen's behaviours
// as scene-file component types, registered before their files are read.
namespace eng {
class Engine;
}

namespace slots {

// Start scene, advertising start-up scene, loading bar and lobby.
void RegisterStartupScenes(eng::Engine& engine);
// The leaderboard screen and its client.
void RegisterLeaderBoardScene(eng::Engine& engine);

}  // namespace slots
