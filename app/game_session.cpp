#include "app/game_session.hpp"

#include <random>

#include "cards/card_game.hpp"
#include "cards/scene_types.hpp"
#include "dice/dice_scene.hpp"
#include "memory_game/memory_scene.hpp"
#include "slot_engine/plomvale_scene.hpp"
#include "horse_race/scene_types.hpp"
#include "slot_features/bonus_trips.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/http/http_service.hpp"
#include "platform/store/sqlite_settings.hpp"
#include "profile/deployment.hpp"
#include "profile/profile_services.hpp"
#include "services/ad_platform.hpp"
#include "services/ads.hpp"
#include "services/gdpr.hpp"
#include "services/scene_types.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/leaderboard/leaderboard_client.hpp"
#include "startup/leaderboard_sample.hpp"
#include "startup/lobby.hpp"
#include "startup/scene_types.hpp"
#include "startup/start_scenes.hpp"
#include "wheel/wheel_scene.hpp"

namespace slots {

std::optional<Session> OpenSession(const SessionOptions& opts, std::string* error) {
  Session s;
  s.engine = std::make_unique<eng::Engine>();
  eng::Engine& e = *s.engine;
  s.dataDir = opts.dataDir.empty() ? eng::DefaultDataDir() : opts.dataDir;
  if (opts.logToStderr) e.log().AddSink(eng::Log::StderrSink());
  if (!opts.inMemorySettings) {
    s.lock = eng::FolderLock::Take(s.dataDir, error);
    if (!s.lock) return std::nullopt;
    // The log file first, so what opening the store finds reaches it.
    std::error_code ec;
    std::filesystem::create_directories(s.dataDir, ec);
    e.log().AddSink(eng::Log::FileSink((s.dataDir / "slots.log").string()));
    std::string why;
    auto store = eng::SqliteSettings::Open(s.dataDir, e.log(), &why);
    if (!store) {
      if (error) *error = why.empty() ? "cannot open the stored settings in " + s.dataDir.string() : why;
      return std::nullopt;
    }
    e.SetSettings(std::move(store));
    s.notifications = std::make_unique<eng::DesktopNotifications>(s.dataDir, e.clock(), &e.log());
  } else {
    s.notifications = std::make_unique<eng::MemoryNotifications>();
  }
  s.registration = ProfileServiceRegistration(s.notifications.get());
  e.random().Seed(opts.seed ? *opts.seed : std::random_device{}());
  if (opts.advertising) {
    // The game's back end and its house advertising: the HTTP client, the three SDKs on it.
    auto http = std::make_shared<eng::CurlHttpClient>();
    e.services().Add<eng::HttpService>(http);
    const DeploymentSettings d = LoadDeploymentSettings(e.resources(), e.log());
    auto& house = e.services().Add<eng::ads::HouseAds>(e, http, d.serverBase);
    e.services().Add<AdPlatform>(AdPlatform{&house.network(), &house.mediation(), &house.video()});
    s.adRegistration = AdServiceRegistration(true);
    // The online leaderboard on the same back end, with the build's access codes.
    e.services().Add<eng::LeaderboardAccess>(eng::LeaderboardAccess{d.serverBase, d.leaderboardPublicCode, d.leaderboardPrivateCode});
  }
  RegisterGameScenes(e);
  std::string start = opts.startScene.empty() ? std::string(kPlomvaleSceneName) : opts.startScene;
  if (!e.HasScene(start)) {
    if (error) *error = "unknown scene \"" + start + "\"";
    return std::nullopt;
  }
  // Any other scene starts with the profile as the trip there leaves it.
  // (The start-up scenes and the lobby come before any profile; the lobby makes its own.)
  const bool beforeTheProfile = start == kStartSceneName || start == kAdsStartupSceneName || start == kLoadingSceneName ||
                                start == kLobbySceneName || start == kGdprSceneName;
  if (start != kPlomvaleSceneName && !beforeTheProfile) LeaveProfileAsATripTo(e, start, opts.gambleStake);
  try {
    e.LoadSceneNow(start);
  } catch (const std::exception& ex) {
    // The engine has logged it; nothing of the scene is left.
    if (error) *error = ex.what();
    return std::nullopt;
  }
  return s;
}

}  // namespace slots
