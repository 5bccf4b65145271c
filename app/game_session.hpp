#pragma once
// Everything `slots play` and the tools share to start the game: an engine
// with the player's stored settings, the log, the seed and the game's scenes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/engine.hpp"

namespace slots {

struct SessionOptions {
  std::optional<uint64_t> seed;
  std::filesystem::path dataDir;  // empty: the user's data folder
  bool inMemorySettings = false;  // tests and simulation: nothing touches the disk
  bool logToStderr = false;
  std::string startScene;         // empty: the game's start scene
};

struct Session {
  std::unique_ptr<eng::Engine> engine;
  std::filesystem::path dataDir;
};

// Builds the engine, opens the stored settings, registers the scenes.
// On failure returns nothing and puts a one-line reason in *error.
std::optional<Session> OpenSession(const SessionOptions& opts, std::string* error);

// Registers every scene of the game with the engine.
void RegisterGameScenes(eng::Engine& engine);
// The scene the game starts in.
std::string StartSceneName();

}  // namespace slots
