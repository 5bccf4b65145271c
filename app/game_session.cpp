#include "app/game_session.hpp"

#include <random>

#include "slot_engine/plomvale_scene.hpp"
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

namespace slots {

ProfileServiceRegistration::ProfileServiceRegistration(eng::Notifications* n) : n_(n) {
  profileServices().notifications = n;
}

ProfileServiceRegistration& ProfileServiceRegistration::operator=(ProfileServiceRegistration&& o) noexcept {
  if (this != &o) {
    Release();
    n_ = std::exchange(o.n_, nullptr);
  }
  return *this;
}

ProfileServiceRegistration::~ProfileServiceRegistration() { Release(); }

void ProfileServiceRegistration::Release() {
  if (n_ && profileServices().notifications == n_) profileServices().notifications = nullptr;
  n_ = nullptr;
}

AdServiceRegistration::AdServiceRegistration(bool active) : active_(active) {
  if (active_)
    profileServices().addAds = [](eng::GameObject& go) -> eng::Behaviour* { return &go.AddComponent<Ads>(); };
}

AdServiceRegistration& AdServiceRegistration::operator=(AdServiceRegistration&& o) noexcept {
  if (this != &o) {
    Release();
    active_ = std::exchange(o.active_, false);
  }
  return *this;
}

AdServiceRegistration::~AdServiceRegistration() { Release(); }

void AdServiceRegistration::Release() {
  if (!active_) return;
  profileServices().addAds = nullptr;
  active_ = false;
}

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
  }
  RegisterGameScenes(e);
  std::string start = opts.startScene.empty() ? StartSceneName() : opts.startScene;
  if (!e.HasScene(start)) {
    if (error) *error = "unknown scene \"" + start + "\"";
    return std::nullopt;
  }
  try {
    e.LoadSceneNow(start);
  } catch (const std::exception& ex) {
    // The engine has logged it; nothing of the scene is left.
    if (error) *error = ex.what();
    return std::nullopt;
  }
  return s;
}

void RegisterGameScenes(eng::Engine& engine) { RegisterPlomvaleScene(engine); }

std::string StartSceneName() { return kPlomvaleSceneName; }

std::optional<std::string> GameSceneFile(std::string_view name) {
  if (name == kPlomvaleSceneName) return std::string(kPlomvaleContentName);
  return std::nullopt;
}

std::string GameSceneNames() { return kPlomvaleSceneName; }

}  // namespace slots
