#pragma once
// Ads: which of the three ad SDKs serves banners, interstitials and rewarded
// videos (the sources, stored and changeable from the maker's server), their
// start-up once the consent gate has settled, and the shows the slot asks for.
// The profile adds it to its own object, so it lives for the whole run.
#include <string>
#include <vector>

#include "platform/ads/ad_sdks.hpp"
#include "platform/engine/behaviour.hpp"
#include "profile/deployment.hpp"
#include "services/ad_platform.hpp"
#include "services/state.hpp"

namespace slots {

// The ad network ids every ad network request uses (shared).
struct AdsMobKeys {
  static inline std::string androidAppID;
  static inline std::string androidBannerKey;
  static inline std::string androidInterstitialKey;
};

// The one consent flag every SDK gets: the gate's consent, unless the player
// answered no on the consent screen.
bool PersonalisedAdsAgreed(const eng::Settings& stored);

// Builds each ad network request from the deployment's request settings and
// the consent flag (no personalised ads without it).
class PelorAdapter {
 public:
  eng::ads::AdNetworkSdk* sdk = nullptr;
  AdRequestSettings settings;
  eng::ads::AdRequest Request(const eng::Settings& stored) const;
};

// Registered with the mediation SDK for its interstitial and video events.
class MediationAdapter final : public eng::ads::MediationListener {
 public:
  eng::Log* log = nullptr;
  void OnMediationEvent(eng::ads::AdType type, std::string_view event) override;
};

class Ads : public eng::Behaviour {
 public:
  PelorAdapter pelor;
  MediationAdapter mediation;
  int bannerSource = 0;
  int interstitialSource = 0;
  int videoSource = 0;
  int videoSource2 = 0;
  int numberOfSource = 3;
  int netPosition = -1;
  int numOfNet = 0;
  std::string URL;
  std::string bundle;
  std::string videoAppId;
  std::string keyFromServer;
  std::string pelorAppId, pelorBanner, pelorInterstitial;
  State state = State::None;
  std::vector<std::string> values;
  bool webPageLoaded = false;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  eng::Routine SetAds();
  eng::Routine LoadWebSetings();
  void SetAdsSource();
  void KeyFromServer();
  void Initialize();
  void InitBanner(int source);
  void InitInterstitial(int source);
  void InitVideo(int source, int source2);
  void ShowInterstitial();
  void ShowVideo();
  void HideBanner();
  void ShowBanner() {}

  const eng::Operations* operations() const override;

 private:
  bool FullWidthBanner() const;
  const AdPlatform* platform() const;
  eng::ads::MediationSdk* mediationSdk() const;
  eng::ads::VideoAdSdk* videoSdk() const;
  std::string mediationKey_;
  DeploymentSettings deployment_;
};

}  // namespace slots
