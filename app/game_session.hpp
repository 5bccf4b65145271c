#pragma once
// Everything `slots play` and the tools share to start the game: an engine
// with the player's stored settings, the log, the seed and the game's scenes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <utility>

#include "app/game_scenes.hpp"
#include "app/session_registrations.hpp"
#include "platform/engine/engine.hpp"
#include "platform/notifications/notifications.hpp"
#include "platform/store/folder_lock.hpp"

namespace slots {

struct SessionOptions {
  std::optional<uint64_t> seed;
  std::filesystem::path dataDir;  // empty: the user's data folder
  bool inMemorySettings = false;  // tests and simulation: nothing touches the disk
  bool logToStderr = false;
  std::string startScene;         // empty: the slot "Plomvale" (`slots play` passes the start scene)
  double gambleStake = 0;         // started in the card gamble: its stake, out of the balance
  // Ask the game's back end for ad sources and consent and show its house
  // advertising (the played game); off for tools, simulations and pictures.
  bool advertising = false;
};

// Members are destroyed bottom-up: the engine (and the profile in it) goes
// before the services it uses.
struct Session {
  std::unique_ptr<eng::FolderLock> lock;  // the data folder's, let go last
  std::unique_ptr<eng::Notifications> notifications;
  ProfileServiceRegistration registration;
  AdServiceRegistration adRegistration;
  std::unique_ptr<eng::Engine> engine;
  std::filesystem::path dataDir;
};

// Builds the engine, takes the data folder's lock (one game per folder),
// opens the stored settings, registers the scenes.
// On failure returns nothing and puts a one-line reason in *error.
std::optional<Session> OpenSession(const SessionOptions& opts, std::string* error);

}  // namespace slots
