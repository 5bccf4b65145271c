/*
 * Builds a playable game for the browser page and reads the page's options. Opening works in a
 * fixed order: log, stored settings, profile services, random seed, network and advertising
 * services, then the scenes, and the start scene is loaded last because it may use whatever was
 * set up before it. The session owns the engine and the service registrations, so they live as
 * long as the caller keeps it. Bad options, an unknown scene and a standard exception during
 * loading are reported through the error text.
 */
#include "web/web_session.hpp"

#include <charconv>
#include <random>
#include <string_view>

#include "app/game_scenes.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/backend/web/web_services.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/http_service.hpp"
#include "platform/leaderboard/leaderboard_client.hpp"
#include "profile/deployment.hpp"
#include "services/ad_platform.hpp"
#include "services/gdpr.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "slot_features/bonus_trips.hpp"
#include "startup/lobby.hpp"
#include "startup/start_scenes.hpp"

namespace slots::web {

std::unique_ptr<WebSession> OpenWebSession(const WebSessionOptions& opts, std::string* error) {
  auto s = std::make_unique<WebSession>();
  s->engine = std::make_unique<eng::Engine>();
  eng::Engine& e = *s->engine;
  // The log goes to the browser's console.
  e.log().AddSink(eng::Log::StderrSink());
  std::string why;
  // Storage that cannot be opened does not stop the game: it runs on settings held in memory,
  // which are gone when the page closes.
  if (auto store = eng::web::OpenWebSettings(e.log(), &why)) {
    e.SetSettings(std::move(store));
  } else {
    e.log().Write("web: " + (why.empty() ? std::string("the browser's storage cannot be used") : why) +
                  "; this visit is not kept");
    e.SetSettings(std::make_unique<eng::MemorySettings>());
  }
  // A page has no reminder service: the reminder is kept, never shown.
  s->notifications = std::make_unique<eng::MemoryNotifications>();
  // The registration is given a bare pointer, so the session holds the notifications as well.
  s->registration = ProfileServiceRegistration(s->notifications.get());
  // A given seed of 0 still counts as given; only a missing one draws from the random device.
  e.random().Seed(opts.seed ? *opts.seed : std::random_device{}());
  // The game's back end and its house advertising, over the browser's fetch.
  auto http = eng::web::MakeWebHttpClient(e.log());
  e.services().Add<eng::HttpService>(http);
  const DeploymentSettings d = LoadDeploymentSettings(e.resources(), e.log());
  auto& house = e.services().Add<eng::ads::HouseAds>(e, http, d.serverBase);
  // These pointers lead into the HouseAds service added just above, so that service has to exist
  // first and stay in place.
  e.services().Add<AdPlatform>(AdPlatform{&house.network(), &house.mediation(), &house.video()});
  s->adRegistration = AdServiceRegistration(true);
  e.services().Add<eng::LeaderboardAccess>(eng::LeaderboardAccess{d.serverBase, d.leaderboardPublicCode, d.leaderboardPrivateCode});

  RegisterGameScenes(e);
  const std::string start = opts.startScene.empty() ? StartSceneName() : opts.startScene;
  // This works only after the scenes are registered; before that every name would be unknown.
  if (!e.HasScene(start)) {
    if (error) *error = "unknown scene \"" + start + "\" (the game's scenes: " + GameSceneNames() + ")";
    return nullptr;
  }
  // Any other scene starts with the profile as the trip there leaves it, as `slots play --scene` does.
  const bool beforeTheProfile = start == kStartSceneName || start == kAdsStartupSceneName || start == kLoadingSceneName ||
                                start == kLobbySceneName || start == kGdprSceneName;
  if (start != kPlomvaleSceneName && !beforeTheProfile) LeaveProfileAsATripTo(e, start);
  // On failure the local session is destroyed on return, and the engine with it, so the caller
  // gets null and the reason.
  try {
    e.LoadSceneNow(start);
  } catch (const std::exception& ex) {
    if (error) *error = ex.what();
    return nullptr;
  }
  return s;
}

bool ParseWebArguments(int argc, char** argv, WebSessionOptions* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Arguments come in name and value pairs, so a name in last place with no value is refused
    // just like an unknown one.
    if (i + 1 >= argc || (a != "--scene" && a != "--seed")) {
      if (error) *error = "the page takes ?scene=NAME and ?seed=N; got \"" + std::string(a) + "\"";
      return false;
    }
    const std::string_view v = argv[++i];
    if (a == "--scene") {
      o->startScene = std::string(v);
    } else {
      uint64_t seed = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
      // The whole text has to be digits: "12x" stops before the end, "-1" does not parse as
      // unsigned, and a number beyond 64 bits sets ec.
      if (ec != std::errc() || p != v.data() + v.size() || v.empty()) {
        if (error) *error = "seed wants a whole number; got \"" + std::string(v) + "\"";
        return false;
      }
      o->seed = seed;
    }
  }
  return true;
}

}  // namespace slots::web
