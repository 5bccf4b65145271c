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
  // Ask the game's back end for ad sources and consent and show its house
  // advertising (the played game); off for tools, simulations and pictures.
  bool advertising = false;
};

// Hands the session's notification service to the profile for as long as
// the session lives.
class ProfileServiceRegistration {
 public:
  ProfileServiceRegistration() = default;
  explicit ProfileServiceRegistration(eng::Notifications* n);
  ProfileServiceRegistration(ProfileServiceRegistration&& o) noexcept : n_(std::exchange(o.n_, nullptr)) {}
  ProfileServiceRegistration& operator=(ProfileServiceRegistration&& o) noexcept;
  ~ProfileServiceRegistration();

 private:
  void Release();
  eng::Notifications* n_ = nullptr;
};

// Has the profile carry the advertisement service for as long as the session
// lives. (The HTTP client and the ad SDKs are the engine's services.)
class AdServiceRegistration {
 public:
  AdServiceRegistration() = default;
  explicit AdServiceRegistration(bool active);
  AdServiceRegistration(AdServiceRegistration&& o) noexcept : active_(std::exchange(o.active_, false)) {}
  AdServiceRegistration& operator=(AdServiceRegistration&& o) noexcept;
  ~AdServiceRegistration();

 private:
  void Release();
  bool active_ = false;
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
