/*
 * Chooses which advertising SDK serves banners, interstitials and rewarded videos, and drives the
 * chosen ones. Awake fills the fields from deployment and stored settings; Start then runs SetAds,
 * which handles the server's reply, waits for the consent gate to close and only then calls
 * Initialize. The reply may replace the sources and network ids, which are stored for later runs.
 * Start-up and shows read the same source fields: for banners and interstitials 1 is the ad
 * network and anything else mediation, while for videos 1 is none, 3 the video SDK and anything
 * else mediation.
 */
#include "services/ads.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/engine/settings.hpp"
#include "platform/http/http_service.hpp"
#include "services/ad_platform.hpp"
#include "services/consent.hpp"
#include "services/reply_fields.hpp"

namespace slots {
namespace {

using eng::ads::AdType;

// Ties a settings key to the Ads member it fills and to the value used when nothing is stored.
struct SourceKey {
  const char* key;
  int Ads::*field;
  int fallback;
};
// The order is part of the reply format: SetAdsSource writes reply field i + 1 to entry i, so
// "ad|1|2|3|2" sets bannerSource 1, interstitialSource 2, videoSource 3 and videoSource2 2. That
// loop counts to a literal 4, so a new entry needs the bound changed too.
constexpr SourceKey kSources[] = {
    {"BannerSource", &Ads::bannerSource, 1},
    {"InterstitialSource", &Ads::interstitialSource, 1},
    {"VideoSource", &Ads::videoSource, 2},
    {"VideoSource2", &Ads::videoSource2, 2},
};

// Limits a name from the reply to 1 to 64 plain ASCII characters before it reaches the mediation
// SDK and the log.
bool IsNetworkName(const std::string& s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
  });
}

}  // namespace

// Only result_gdpr 1 together with result_gdpr_sdk 0 counts as a refusal. The screen can withdraw
// consent but not grant it: with AgreeBool false the result is false even after a yes.
bool PersonalisedAdsAgreed(const eng::Settings& s) {
  const bool screenSaidNo = s.GetInt("result_gdpr") == 1 && s.GetInt("result_gdpr_sdk") == 0;
  return Consent::AgreeBool && !screenSaidNo;
}

// The consent flag is worked out anew for each request, so a changed answer takes effect from the
// next request on.
eng::ads::AdRequest PelorAdapter::Request(const eng::Settings& stored) const {
  eng::ads::AdRequest r;
  r.testDevices = settings.testDevices;
  r.keyword = settings.keyword;
  r.childDirected = settings.childDirected;
  r.extras = settings.extras;
  r.nonPersonalised = !PersonalisedAdsAgreed(stored);
  return r;
}

void MediationAdapter::OnMediationEvent(AdType type, std::string_view event) {
  // The pointer is null until Ads::Awake sets it; an event before that is dropped.
  if (!log) return;
  const char* kind = type == AdType::Interstitial ? "interstitial" : type == AdType::RewardedVideo ? "rewarded video" : "banner";
  log->Write(std::string("mediation ") + kind + ": " + std::string(event));
}

void Ads::Awake() {
  deployment_ = LoadDeploymentSettings(engine().resources(), log());
  pelor.sdk = platform() ? platform()->network : nullptr;
  pelor.settings = deployment_.adRequest;
  mediation.log = &log();
  URL = deployment_.SourceAdsUrl();
  bundle = deployment_.applicationId;
  videoAppId = deployment_.videoAppId;
  mediationKey_ = deployment_.mediationKey;
  // An empty URL must stay empty, because LoadWebSetings takes that to mean there is no endpoint.
  if (!URL.empty()) URL = eng::WithQuery(URL, {{"bundle", bundle}});
  numberOfSource = 3;
  state = State::None;

  // These ids are static and outlive this object, so only empty ones are filled; ids taken from a
  // server reply earlier in the run survive another Awake.
  if (AdsMobKeys::androidAppID.empty()) AdsMobKeys::androidAppID = deployment_.pelorAppId;
  if (AdsMobKeys::androidBannerKey.empty()) AdsMobKeys::androidBannerKey = deployment_.pelorBanner;
  if (AdsMobKeys::androidInterstitialKey.empty()) AdsMobKeys::androidInterstitialKey = deployment_.pelorInterstitial;

  eng::Settings& s = settings();
  for (const auto& src : kSources) {
    int v = s.GetInt(src.key);
    // Zero counts as not stored, since valid sources start at 1. The fallback is written back, so
    // VideoSource reads 2 from then on.
    if (v == 0) {
      v = src.fallback;
      s.SetInt(src.key, v);
    }
    this->*src.field = v;
  }
  // These members hold candidate ids; the requests read AdsMobKeys, which takes them over in
  // KeyFromServer() when the flag is "yes".
  if (s.HasKey("KeyFromServer")) {
    keyFromServer = s.GetString("KeyFromServer");
    pelorAppId = s.GetString("PelorAppId");
    pelorBanner = s.GetString("PelorBanner");
    pelorInterstitial = s.GetString("PelorInterstitial");
  } else {
    keyFromServer = "no";
    pelorAppId = AdsMobKeys::androidAppID;
    pelorBanner = AdsMobKeys::androidBannerKey;
    pelorInterstitial = AdsMobKeys::androidInterstitialKey;
  }
}

void Ads::Start() { StartCoroutine(SetAds(), "SetAds"); }

// The mediation SDK was given the address of a member of this object, so the listeners must be
// cleared before the object goes away.
void Ads::OnDestroy() {
  if (auto* m = mediationSdk()) {
    m->SetListener(AdType::Interstitial, nullptr);
    m->SetListener(AdType::RewardedVideo, nullptr);
  }
}

const AdPlatform* Ads::platform() const { return engine().services().Find<AdPlatform>(); }
// Null covers both a platform without the service and a service without this SDK, so callers need
// one check.
eng::ads::MediationSdk* Ads::mediationSdk() const { return platform() ? platform()->mediation : nullptr; }
eng::ads::VideoAdSdk* Ads::videoSdk() const { return platform() ? platform()->video : nullptr; }

eng::Routine Ads::SetAds() {
  // The reply is dealt with before the wait, so sources and ids are settled by the time Initialize
  // reads them. Starting the SDKs before windowClosed would hand them a consent flag that may
  // still change.
  co_await LoadWebSetings();
  webPageLoaded = true;
  while (!Consent::windowClosed) co_await eng::Wait(0.1);
  log().Write("reklama inicializacija");
  Initialize();
}

eng::Routine Ads::LoadWebSetings() {
  eng::HttpService* http = engine().services().Find<eng::HttpService>();
  eng::HttpReply reply;
  // A missing endpoint takes the same path as a failed request: state becomes ERROR, values stays
  // empty and the sources and ids from Awake remain in use.
  if (!http || URL.empty() || !IsApplicationId(bundle))
    reply.error = "no configuration endpoint";
  else
    reply = co_await eng::AwaitReply(http->Get(URL));
  values.clear();
  if (!reply.error.empty())
    state = State::ERROR;
  else if (reply.text.find('|') != std::string::npos)
    values = SplitReply(reply.text);
  // Only a reply whose first field is "ad" may change anything; SetAdsSource relies on that field
  // taking index 0.
  if (!values.empty() && values[0] == "ad") {
    SetAdsSource();
    KeyFromServer();
  }
}

void Ads::SetAdsSource() {
  eng::Settings& s = settings();
  for (size_t i = 0; i < 4; ++i) {
    if (i + 1 >= values.size()) break;
    const auto v = ParseDecimal(values[i + 1]);
    // A field that is no number or lies outside 1 to 3 is skipped, leaving that source as it was.
    if (!v || *v < 1 || *v > numberOfSource) continue;
    this->*kSources[i].field = *v;
    s.SetInt(kSources[i].key, *v);
  }
  netPosition = -1;
  // Searches from the end, so the last "net" wins.
  for (size_t i = values.size(); i-- > 0;)
    if (values[i] == "net") {
      netPosition = static_cast<int>(i);
      break;
    }
  numOfNet = 0;
  if (netPosition >= 1) {
    const size_t at = static_cast<size_t>(netPosition);
    const auto count = at + 1 < values.size() ? ParseDecimal(values[at + 1]) : std::nullopt;
    // The subtraction is unsigned. With 9 fields and "net" at 5, 9 - 5 - 2 leaves 2 names after
    // the count; with "net" last of 6, 6 - 5 - 2 wraps to a huge number, fails the comparison and
    // gives 0.
    const int left = static_cast<int>(values.size() - at - 2 < values.size() ? values.size() - at - 2 : 0);
    numOfNet = count ? std::min(*count, left) : 0;
    for (int k = 0; k < numOfNet; ++k) {
      const std::string& name = values[at + 2 + static_cast<size_t>(k)];
      // A rejected name still uses up its place in the count.
      if (!IsNetworkName(name)) continue;
      if (auto* m = mediationSdk()) m->DisableNetwork(name);
      log().Write(name);
    }
  }
  s.Save();
}

void Ads::KeyFromServer() {
  // Steps by one field, not by pairs, so a key is found at any position; if it occurs twice, the
  // last accepted value wins.
  for (size_t i = 0; i + 1 < values.size(); ++i) {
    const std::string& key = values[i];
    const std::string& next = values[i + 1];
    if (key == "keyFromServer") {
      if (next == "yes" || next == "no") keyFromServer = next;
    } else if (key == "pelorAppId") {
      // An id is taken only when HasFormOf accepts it against the deployment's own id; otherwise
      // the previous one stays.
      if (HasFormOf(next, deployment_.pelorAppId)) pelorAppId = next;
    } else if (key == "pelorBanner") {
      if (HasFormOf(next, deployment_.pelorBanner)) pelorBanner = next;
    } else if (key == "pelorInterstitial") {
      if (HasFormOf(next, deployment_.pelorInterstitial)) pelorInterstitial = next;
    }
  }
  eng::Settings& s = settings();
  s.SetString("KeyFromServer", keyFromServer);
  s.SetString("PelorAppId", pelorAppId);
  s.SetString("PelorBanner", pelorBanner);
  s.SetString("PelorInterstitial", pelorInterstitial);
  s.Save();
  if (keyFromServer == "yes") {
    AdsMobKeys::androidAppID = pelorAppId;
    AdsMobKeys::androidBannerKey = pelorBanner;
    AdsMobKeys::androidInterstitialKey = pelorInterstitial;
  }
}

void Ads::Initialize() {
  InitBanner(bannerSource);
  InitInterstitial(interstitialSource);
  InitVideo(videoSource, videoSource2);
}

// Compares the height in density-independent units: 1920 pixels at density 3 give 640 and a
// full-width banner, 2400 give 800 and a standard one. A density of zero or less counts as 1.
bool Ads::FullWidthBanner() const {
  const eng::Screen& sc = engine().screen();
  const float density = sc.density > 0 ? sc.density : 1;
  return static_cast<float>(sc.height) / density <= 720;
}

void Ads::InitBanner(int source) {
  // Source 1 without an ad network SDK shows nothing; it does not fall back to mediation.
  if (source == 1) {
    if (pelor.sdk)
      pelor.sdk->ShowBanner(AdsMobKeys::androidBannerKey,
                            FullWidthBanner() ? eng::ads::BannerSize::FullWidth : eng::ads::BannerSize::Standard,
                            pelor.Request(settings()));
    return;
  }
  if (auto* m = mediationSdk()) {
    m->SetFullWidthBanners(FullWidthBanner());
    m->Initialize(mediationKey_, AdType::Banner, PersonalisedAdsAgreed(settings()));
    m->ShowBanner("default");
  }
}

void Ads::InitInterstitial(int source) {
  if (source == 1) {
    if (pelor.sdk) pelor.sdk->LoadInterstitial(AdsMobKeys::androidInterstitialKey, pelor.Request(settings()));
    return;
  }
  if (auto* m = mediationSdk()) {
    m->Initialize(mediationKey_, AdType::Interstitial, PersonalisedAdsAgreed(settings()));
    m->SetListener(AdType::Interstitial, &mediation);
  }
}

// The two sources add up: with 3 and 2 both the video SDK and mediation start, so that ShowVideo
// can fall back on mediation.
void Ads::InitVideo(int source, int source2) {
  auto* m = mediationSdk();
  auto mediationVideo = [&] {
    if (!m) return;
    m->Initialize(mediationKey_, AdType::RewardedVideo, PersonalisedAdsAgreed(settings()));
    m->SetListener(AdType::RewardedVideo, &mediation);
  };
  if (source == 3) {
    // Only where this platform has a video ad SDK, and never after a failed configuration request.
    if (auto* v = videoSdk(); v && state != State::ERROR) v->Initialize(videoAppId);
  } else if (source != 1) {
    mediationVideo();
  }
  if (source2 != 1) mediationVideo();
}

void Ads::ShowInterstitial() {
  if (interstitialSource == 1) {
    if (!pelor.sdk) return;
    if (pelor.sdk->InterstitialLoaded())
      pelor.sdk->ShowInterstitial();
    else
      log().Write("Interstitial is not ready yet");
    // Requests the next interstitial whether or not one was shown, so a later call can find one
    // ready.
    pelor.sdk->LoadInterstitial(AdsMobKeys::androidInterstitialKey, pelor.Request(settings()));
    return;
  }
  if (auto* m = mediationSdk(); m && m->IsLoaded(AdType::Interstitial) && !m->IsPrecache(AdType::Interstitial))
    m->Show(AdType::Interstitial);
}

void Ads::ShowVideo() {
  if (videoSource == 1) return;
  auto* m = mediationSdk();
  if (videoSource == 3) {
    auto* v = videoSdk();
    // After a failed configuration request InitVideo skipped this SDK, so it must not be asked to
    // play; mediation steps in only if videoSource2 is 2.
    if (v && v->IsAdvertisementAvailable() && state != State::ERROR)
      v->Play();
    else if (videoSource2 == 2 && m)
      m->Show(AdType::RewardedVideo);
    return;
  }
  if (m) m->Show(AdType::RewardedVideo);
}

void Ads::HideBanner() {
  if (bannerSource == 1) {
    if (pelor.sdk) pelor.sdk->HideBanner();
  } else if (auto* m = mediationSdk()) {
    m->HideBanner();
  }
}

const eng::Operations* Ads::operations() const {
  static const eng::Operations ops = eng::Operations()
                                    .Add("SetAds", &Ads::SetAds)
                                    .Add("LoadWebSetings", &Ads::LoadWebSetings)
                                    .Add("SetAdsSource", &Ads::SetAdsSource)
                                    .Add("KeyFromServer", &Ads::KeyFromServer)
                                    .Add("Initialize", &Ads::Initialize)
                                    .Add("ShowInterstitial", &Ads::ShowInterstitial)
                                    .Add("ShowVideo", &Ads::ShowVideo)
                                    .Add("HideBanner", &Ads::HideBanner)
                                    .Add("ShowBanner", &Ads::ShowBanner);
  return &ops;
}

}  // namespace slots
