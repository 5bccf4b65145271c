#pragma once
// House advertising: the three ad SDKs served by the game's own back end
// (slots-server's /slots/house/ad). Each request asks the server for a fill;
// the server's configuration decides each network's fill rate and latency.
// What is shown is drawn by one stage object that lives across scenes:
//   - a banner at the bottom of the screen, full-width when the screen height
//     in density-independent pixels is at most 720, else 320 x 50;
//   - an interstitial: a full-screen overlay whose close control appears
//     after 2 s;
//   - a rewarded video: a full-screen 5 s countdown, then its close control.
// While an overlay shows, the game gets no input and its audio is paused.
// Without the server every load fails and nothing is shown.
#include <memory>
#include <optional>
#include <string>

#include "platform/ads/ad_sdks.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/services.hpp"
#include "platform/http/http_client.hpp"

namespace eng::ads {

inline constexpr double kInterstitialCloseAfter = 2.0;
inline constexpr double kVideoSeconds = 5.0;

struct HouseCreative {
  std::string network, id, headline, color;
};

// A fill reply "fill|network|creative|headline|#RRGGBB"; nothing for
// "nofill" or anything malformed.
std::optional<HouseCreative> ParseFill(const std::string& text);

// An engine service: replies are taken in just before the routines phase;
// its stage object (made at the first request, kept across scenes) draws and
// takes the close press.
class HouseAds final : public EngineService {
 public:
  HouseAds(Engine& engine, std::shared_ptr<HttpClient> http, std::string serverBase);
  ~HouseAds() override;
  HouseAds(const HouseAds&) = delete;
  HouseAds& operator=(const HouseAds&) = delete;

  AdNetworkSdk& network();
  MediationSdk& mediation();
  VideoAdSdk& video();

  // What shows now (for tests and automation).
  enum class Overlay { None, Interstitial, Video };
  Overlay overlay() const;
  bool overlayClosable() const;
  // The close control's rectangle in screen points (origin bottom-left).
  Rect closeRect() const;
  bool bannerShown() const;
  Rect bannerRect() const;  // GUI coordinates (origin top-left)
  const HouseCreative* shownCreative() const;

  void BeforeRoutines(Engine& engine) override;
  // The stage object's frame and GUI pass.
  void StageUpdate();
  void StageGui();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace eng::ads
