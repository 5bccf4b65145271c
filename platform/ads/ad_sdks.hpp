#pragma once
// The three advertising SDKs the game talks to, by kind: an ad network SDK
// (banners and interstitials), a mediation SDK (banners, interstitials and
// rewarded videos over several networks, with a consent flag and networks
// that can be switched off) and a video ad SDK (rewarded videos). On the
// desktop one implementation serves all three from the game's own back end
// (house_ads.hpp).
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace eng::ads {

enum class BannerSize { Standard, FullWidth };
enum class AdType { Banner, Interstitial, RewardedVideo };

// How one ad network request is made up.
struct AdRequest {
  std::vector<std::string> testDevices;
  std::string keyword;
  bool childDirected = false;
  bool nonPersonalised = true;  // the player has not consented to personalised ads
  std::map<std::string, std::string> extras;
};

class AdNetworkSdk {
 public:
  virtual ~AdNetworkSdk() = default;
  // Discards any earlier banner and shows a new one at the bottom of the screen.
  virtual void ShowBanner(const std::string& unitId, BannerSize size, const AdRequest& request) = 0;
  virtual void HideBanner() = 0;
  // Discards any earlier interstitial and loads a new one.
  virtual void LoadInterstitial(const std::string& unitId, const AdRequest& request) = 0;
  virtual bool InterstitialLoaded() const = 0;
  virtual void ShowInterstitial() = 0;
};

// What the mediation SDK tells whoever registered for a type's events.
class MediationListener {
 public:
  virtual ~MediationListener() = default;
  virtual void OnMediationEvent(AdType type, std::string_view event) = 0;
};

class MediationSdk {
 public:
  virtual ~MediationSdk() = default;
  virtual void SetFullWidthBanners(bool on) = 0;
  virtual void DisableNetwork(const std::string& name) = 0;
  // Starts a type (and loads its first advertisement) with the application
  // key and the player's consent to personalised advertising.
  virtual void Initialize(const std::string& appKey, AdType type, bool consent) = 0;
  virtual void SetListener(AdType type, MediationListener* listener) = 0;
  virtual void ShowBanner(const std::string& placement) = 0;  // at the bottom
  virtual void HideBanner() = 0;
  virtual bool IsLoaded(AdType type) const = 0;
  // A loaded placeholder kept until a real advertisement arrives.
  virtual bool IsPrecache(AdType type) const = 0;
  virtual void Show(AdType type) = 0;
};

class VideoAdSdk {
 public:
  virtual ~VideoAdSdk() = default;
  virtual void Initialize(const std::string& appId) = 0;
  virtual bool IsAdvertisementAvailable() const = 0;
  virtual void Play() = 0;
};

}  // namespace eng::ads
