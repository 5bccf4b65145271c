#pragma once
// The game as the web page starts it: the engine with the browser's stored
// settings, the game's back end over fetch with its house advertising, the
// seed and the game's scenes. The web counterpart of app/game_session.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/session_registrations.hpp"
#include "platform/engine/engine.hpp"
#include "platform/notifications/notifications.hpp"

namespace slots::web {

struct WebSessionOptions {
  std::optional<uint64_t> seed;
  std::string startScene;  // empty: the start scene, as `slots play` starts
};

// Members are destroyed bottom-up: the engine (and the profile in it) goes
// before the services it uses.
struct WebSession {
  std::unique_ptr<eng::Notifications> notifications;
  ProfileServiceRegistration registration;
  AdServiceRegistration adRegistration;
  std::unique_ptr<eng::Engine> engine;
};

// Nothing, with a one-line reason in *error, when the start scene is unknown
// or cannot load.
std::unique_ptr<WebSession> OpenWebSession(const WebSessionOptions& options, std::string* error);

// `--scene NAME`, `--seed N` from the page's address (?scene=NAME&seed=N);
// false with a one-line reason for anything else.
bool ParseWebArguments(int argc, char** argv, WebSessionOptions* options, std::string* error);

}  // namespace slots::web
