// libFuzzer target over every text that reaches the game from outside it.
// The first byte picks the reader, the rest is the text:
//   0  the ad-source reply of the game's server (through Ads, as the game reads it)
//   1  the country reply (through Consent)
//   2  a house-advertisement fill reply
//   3  a stored time as tick text
//   4  the wheel's stored "TIMER_KEY"
//   5  the "FortuneWheelSetup" asset
//   6  a scene file of the game (read, checked, built and run for two frames)
//   7  the server's configuration file
//   8  the leaderboard service's replies (list, one entry, an add)
// Any input must end in a result, a refusal or one eng::ContentError; every
// other exception, crash, hang or sanitizer report is a fault.
//
//   scripts/fuzz [SECONDS]     builds build/fuzz and runs the fuzz targets
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_session.hpp"
#include "platform/ads/ad_sdks.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/fake_http_client.hpp"
#include "platform/http/http_service.hpp"
#include "platform/leaderboard/leaderboard_client.hpp"
#include "profile/ticks.hpp"
#include "server/server_config.hpp"
#include "services/ad_platform.hpp"
#include "services/ads.hpp"
#include "services/consent.hpp"
#include "wheel/spin_turn_timer.hpp"
#include "wheel/spin_wheel_setup.hpp"

namespace {

// SDKs that do nothing: the replies are what is under test.
struct QuietSdks final : eng::ads::AdNetworkSdk, eng::ads::MediationSdk, eng::ads::VideoAdSdk {
  void ShowBanner(const std::string&, eng::ads::BannerSize, const eng::ads::AdRequest&) override {}
  void HideBanner() override {}
  void LoadInterstitial(const std::string&, const eng::ads::AdRequest&) override {}
  bool InterstitialLoaded() const override { return false; }
  void ShowInterstitial() override {}
  void SetFullWidthBanners(bool) override {}
  void DisableNetwork(const std::string&) override {}
  void Initialize(const std::string&, eng::ads::AdType, bool) override {}
  void SetListener(eng::ads::AdType, eng::ads::MediationListener*) override {}
  void ShowBanner(const std::string&) override {}
  bool IsLoaded(eng::ads::AdType) const override { return false; }
  bool IsPrecache(eng::ads::AdType) const override { return false; }
  void Show(eng::ads::AdType) override {}
  void Initialize(const std::string&) override {}
  bool IsAdvertisementAvailable() const override { return false; }
  void Play() override {}
};

// The game's server answering every address with the text.
void ThroughTheServices(std::string_view text, bool country) {
  QuietSdks sdks;
  auto http = std::make_shared<eng::FakeHttpClient>();
  http->Reply("*", std::string(text));
  eng::Engine engine;
  engine.log().ClearSinks();
  engine.SetSettings(std::make_unique<eng::MemorySettings>());
  engine.services().Add<eng::HttpService>(http);
  engine.services().Add<slots::AdPlatform>(slots::AdPlatform{&sdks, &sdks, &sdks});
  slots::Consent::ResetForRun();
  eng::GameObject& go = engine.CreateGameObject("UserData(Clone)");
  if (country)
    go.AddComponent<slots::Consent>();
  else
    go.AddComponent<slots::Ads>();
  eng::HeadlessRunner(engine).RunFrames(4);
  slots::Consent::ResetForRun();
}

const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("slots-outside-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

void WheelSetup(std::string_view text) {
  { std::ofstream(ScratchFolder() / "FortuneWheelSetup.json", std::ios::binary) << text; }
  eng::Resources resources(ScratchFolder());
  eng::Log log;
  log.ClearSinks();
  (void)Rondavix::SpinWheelSetup::Load(resources, log);
}

void SceneFile(std::string_view text) {
  static eng::Engine* types = [] {
    auto* e = new eng::Engine;  // the game's component types, registered once
    e->log().ClearSinks();
    slots::RegisterGameScenes(*e);
    return e;
  }();
  std::shared_ptr<const eng::ScenePlan> plan;
  try {
    plan = eng::ParseScene(eng::ParseJsonContent(text, "fuzz.json"), "fuzz.json", eng::SceneFileOptions{types});
  } catch (const eng::ContentError&) {
    return;
  }
  eng::Engine engine;
  engine.log().ClearSinks();
  engine.SetSettings(std::make_unique<eng::MemorySettings>());
  slots::RegisterGameScenes(engine);
  engine.RegisterScene("Fuzz", [plan](eng::Engine& e) { eng::BuildScene(e, *plan); });
  try {
    engine.LoadSceneNow("Fuzz");
    eng::HeadlessRunner(engine).RunFrames(2);
  } catch (const eng::ContentError&) {
  }
}

// Every leaderboard request answered with the text.
void LeaderboardReplies(std::string_view text) {
  auto http = std::make_shared<eng::FakeHttpClient>();
  http->Reply("*", std::string(text));
  eng::Engine engine;
  engine.log().ClearSinks();
  engine.SetSettings(std::make_unique<eng::MemorySettings>());
  engine.services().Add<eng::HttpService>(http);
  auto& board = engine.CreateGameObject("Board").AddComponent<eng::LeaderboardClient>();
  board.serverBase = "http://127.0.0.1:8787";
  board.publicCode = "fuzz-read-code";
  board.privateCode = "fuzz-write-code";
  eng::HeadlessRunner run(engine);
  run.RunFrames(1);
  board.GetScores();
  board.GetSingleScore("Ana");
  run.RunFrames(3);
  board.AddScore("Ana", 1234);
  run.RunFrames(6);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 9) {
    case 0: ThroughTheServices(text, false); break;
    case 1: ThroughTheServices(text, true); break;
    case 2: (void)eng::ads::ParseFill(std::string(text)); break;
    case 3: (void)slots::ParseTimeText(text); break;
    case 4: (void)Rondavix::ParseTimerKey(text); break;
    case 5: WheelSetup(text); break;
    case 6: SceneFile(text); break;
    case 7:
      try {
        (void)slots::server::ParseServerConfig(std::string(text), "fuzz.json");
      } catch (const std::runtime_error&) {
        // a configuration the server refuses: it says why and does not start
      }
      break;
    case 8: LeaderboardReplies(text); break;
  }
  return 0;
}
