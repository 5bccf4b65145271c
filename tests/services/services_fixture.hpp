/*
 * Builds a self-contained engine run around a Device, which stands for the storage that outlives a
 * run. Launch copies the stored values into fresh settings, registers the fake HTTP client and one
 * recorder for all three ad interfaces, and clears the static consent and key state. A test then
 * drives frames through the runner and inspects the recorded calls, the settings or the log. On
 * destruction selected keys go back into the Device, so a second Launch on it continues from them.
 * Because the static state is shared, launches should follow one another rather than overlap.
 */
#pragma once
// One launch of the game for the services: an engine with in-memory stored
// settings that carry over to the next launch, the scripted HTTP client and
// recording ad SDKs registered as the platform's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_sdks.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/fake_http_client.hpp"
#include "platform/http/http_service.hpp"
#include "services/ad_platform.hpp"
#include "services/ads.hpp"
#include "services/consent.hpp"

namespace services_test {

inline const char* kSourceAdsUrl = "http://127.0.0.1:8787/slots/sourceads.php?bundle=com.dravolk.slots";
inline const char* kCountryUrl = "http://127.0.0.1:8787/slots/country-code.php";

// Every SDK call as one line: "what key=value ...".
struct RecordingSdks final : eng::ads::AdNetworkSdk, eng::ads::MediationSdk, eng::ads::VideoAdSdk {
  // Lines stay in call order and are not cleared here, so a match may come from any earlier moment
  // of the launch.
  std::vector<std::string> calls;
  // The test sets these readiness flags itself; loading or showing an ad does not change them.
  bool networkInterstitialLoaded = false;
  bool mediationLoaded[3] = {false, false, false};
  bool videoAvailable = false;
  eng::ads::AdRequest lastRequest;
  // Indexed by the numeric value of AdType, which must therefore stay within 0 to 2. The pointers
  // are not owned, and null means no listener is set.
  eng::ads::MediationListener* listeners[3] = {nullptr, nullptr, nullptr};

  static const char* Name(eng::ads::AdType t) {
    return t == eng::ads::AdType::Banner ? "banner" : t == eng::ads::AdType::Interstitial ? "interstitial" : "video";
  }
  void ShowBanner(const std::string& unit, eng::ads::BannerSize size, const eng::ads::AdRequest& r) override {
    lastRequest = r;
    // For unit "u1" at full width the line reads "network.ShowBanner u1 full"; any other size ends
    // in " standard".
    calls.push_back("network.ShowBanner " + unit + (size == eng::ads::BannerSize::FullWidth ? " full" : " standard"));
  }
  // Recorded without a "network." or "mediation." prefix, so tests have to look for the bare word.
  void HideBanner() override { calls.push_back("HideBanner"); }
  void LoadInterstitial(const std::string& unit, const eng::ads::AdRequest& r) override {
    lastRequest = r;
    calls.push_back("network.LoadInterstitial " + unit);
  }
  bool InterstitialLoaded() const override { return networkInterstitialLoaded; }
  void ShowInterstitial() override { calls.push_back("network.ShowInterstitial"); }

  void SetFullWidthBanners(bool on) override { calls.push_back(std::string("mediation.FullWidth ") + (on ? "1" : "0")); }
  void DisableNetwork(const std::string& name) override { calls.push_back("mediation.Disable " + name); }
  void Initialize(const std::string& key, eng::ads::AdType t, bool consent) override {
    // The key itself is left out and only its absence is noted: a video start with consent and an
    // empty key gives "mediation.Initialize video consent no-key".
    calls.push_back(std::string("mediation.Initialize ") + Name(t) + (consent ? " consent" : " no-consent") +
                    (key.empty() ? " no-key" : ""));
  }
  void SetListener(eng::ads::AdType t, eng::ads::MediationListener* l) override {
    listeners[static_cast<int>(t)] = l;
    calls.push_back(std::string("mediation.Listen ") + Name(t) + (l ? "" : " off"));
  }
  void ShowBanner(const std::string& placement) override { calls.push_back("mediation.ShowBanner " + placement); }
  bool IsLoaded(eng::ads::AdType t) const override { return mediationLoaded[static_cast<int>(t)]; }
  bool IsPrecache(eng::ads::AdType) const override { return false; }
  void Show(eng::ads::AdType t) override { calls.push_back(std::string("mediation.Show ") + Name(t)); }

  void Initialize(const std::string& appId) override { calls.push_back("video.Initialize " + appId); }
  bool IsAdvertisementAvailable() const override { return videoAvailable; }
  void Play() override { calls.push_back("video.Play"); }

  // Compares whole lines, arguments included; use CalledStarting when only the beginning is known.
  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  bool CalledStarting(const std::string& prefix) const {
    // rfind with position 0 can match only at the start of the line, so a prefix found further in
    // does not count.
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
};

// Stored settings kept between launches.
struct Device {
  eng::SettingsCache stored;
};

class Launch {
 public:
  explicit Launch(Device& device) : device_(device) {
    auto s = std::make_unique<eng::MemorySettings>();
    for (const auto& [k, v] : device.stored.values()) {
      // A stored value holds one type at a time, so just one of these branches copies it and its
      // type is kept.
      if (auto* i = std::get_if<int>(&v)) s->SetInt(k, *i);
      if (auto* f = std::get_if<double>(&v)) s->SetFloat(k, *f);
      if (auto* t = std::get_if<std::string>(&v)) s->SetString(k, *t);
    }
    // The raw pointer is taken before the move, which leaves s empty. The engine owns the settings
    // from then on.
    settings = s.get();
    engine.SetSettings(std::move(s));
    engine.services().Add<eng::HttpService>(httpClient);
    engine.services().Add<slots::AdPlatform>(slots::AdPlatform{&sdks, &sdks, &sdks});
    // These statics survive from one launch to the next within the test process; without the reset
    // an earlier test's answer or keys would show up here.
    slots::Consent::ResetForRun();
    slots::AdsMobKeys::androidAppID.clear();
    slots::AdsMobKeys::androidBannerKey.clear();
    slots::AdsMobKeys::androidInterstitialKey.clear();
  }
  ~Launch() {
    // The destructor body runs before the members are destroyed, so the settings owned by the
    // engine can still be read.
    Keep();
    slots::Consent::ResetForRun();
  }
  void Keep() {
    // Clearing first means that a key deleted during the run is gone in the next launch too. Keys
    // outside the two lists, such as result_gdpr, are dropped as well.
    device_.stored.Clear();
    for (const char* k : {"BannerSource", "InterstitialSource", "VideoSource", "VideoSource2", "AgreeBool"})
      if (settings->HasKey(k)) device_.stored.Set(k, settings->GetInt(k));
    for (const char* k : {"KeyFromServer", "PelorAppId", "PelorBanner", "PelorInterstitial"})
      if (settings->HasKey(k)) device_.stored.Set(k, settings->GetString(k));
  }

  slots::Ads& StartAds() {
    auto& ads = engine.CreateGameObject("UserData(Clone)").AddComponent<slots::Ads>();
    // One frame passes before the component is handed back, so callers see Ads after its first
    // frame.
    run.RunFrames(1);
    return ads;
  }

  // Declaration order matters: http needs httpClient, and run and log need engine. Destruction
  // goes in reverse, so the engine is gone before the SDK recorder it points to.
  std::shared_ptr<eng::FakeHttpClient> httpClient = std::make_shared<eng::FakeHttpClient>();
  eng::FakeHttpClient& http = *httpClient;
  RecordingSdks sdks;
  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  eng::LogCapture log{engine.log()};
  eng::MemorySettings* settings = nullptr;

 private:
  // Written to by the destructor, so the Device must outlive the Launch.
  Device& device_;
};

}  // namespace services_test
