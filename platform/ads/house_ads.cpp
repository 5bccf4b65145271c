/*
 * Serves three ad SDK interfaces from HTTP replies, sharing one banner slot and one overlay slot
 * held in State. An SDK call queues a request; Poll later hands the finished reply to its
 * callback, which parses the fill and either keeps it in that SDK or puts it in the banner slot.
 * Showing a kept creative moves it into the overlay, which captures input and pauses audio until
 * the stage object sees a release on the close control. Closing gives both back, then runs the
 * stored callback, which for mediation and video ads loads the next creative.
 */
#include "platform/ads/house_ads.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/engine/audio.hpp"
#include "platform/engine/gui.hpp"

namespace eng::ads {
namespace {

// Splits on '|' and keeps empty fields: "a||b" gives "a", "", "b", and an empty text gives one
// empty field, so the field count is the number of bars plus one.
std::vector<std::string> Split(const std::string& s) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == '|')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

// Accepted ids end up in a URL path and an art name, so slashes, dots, spaces and bars are
// refused, as are empty names and those over 64 bytes.
bool IsName(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

bool IsColor(const std::string& s) {
  // The size is tested first, so s[0] and the six digits after it exist. The cast matters because
  // isxdigit is undefined for negative char values.
  return s.size() == 7 && s[0] == '#' &&
         std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

Color ToColor(const std::string& hex) {
  // Runs only after IsColor has accepted the text; stoi would throw on something that is not hex.
  // "#FF8000" gives 1, 128/255 (about 0.50) and 0.
  auto byte = [&](size_t at) { return static_cast<float>(std::stoi(hex.substr(at, 2), nullptr, 16)) / 255.0f; };
  return IsColor(hex) ? Color{byte(1), byte(3), byte(5), 1} : Color{0.23f, 0.11f, 0.44f, 1};
}

// These words go into the request's "kind" parameter as well as the log, so changing one changes
// what the server is asked for.
const char* KindName(AdType t) {
  switch (t) {
    case AdType::Banner: return "banner";
    case AdType::Interstitial: return "interstitial";
    case AdType::RewardedVideo: return "video";
  }
  return "banner";
}

}  // namespace

std::optional<HouseCreative> ParseFill(const std::string& text) {
  const auto f = Split(text);
  // Exactly five fields are needed, so a headline containing '|' makes the whole reply malformed.
  // "fill|net1|cat_1|Play now|#FF0000" passes; "nofill" has one field and gives nothing.
  if (f.size() != 5 || f[0] != "fill" || !IsName(f[1]) || !IsName(f[2])) return std::nullopt;
  std::string headline;
  for (unsigned char c : f[3])
    if (c >= 0x20 && c != 0x7f) headline += static_cast<char>(c);
  // Control characters are already dropped, while bytes from 0x80 up are kept so UTF-8 text gets
  // through. The limit of 120 counts bytes, not characters.
  if (headline.size() > 120) headline.resize(120);
  // A bad colour does not reject the fill; it is replaced by a default, the same shade ToColor
  // falls back to.
  return HouseCreative{f[1], f[2], headline, IsColor(f[4]) ? f[4] : "#3A1C71"};
}

struct HouseAds::State {
  Engine& engine;
  std::shared_ptr<HttpClient> http;
  std::string base;
  Ref<GameObject> stageObject;
  struct Pending {
    std::shared_ptr<HttpRequest> request;
    std::function<void(const HttpReply&)> done;
  };
  // Requests in flight, both fills and pictures. Their callbacks hold plain pointers to this State
  // or to its SDK members, which works because the list is owned by the same State and goes with
  // it.
  std::vector<Pending> pending;

  // The banner on screen (one SDK's at a time).
  std::optional<HouseCreative> banner;
  bool bannerFullWidth = false;
  // The overlay on screen.
  Overlay overlay = Overlay::None;
  HouseCreative overlayCreative;
  // Engine time when the overlay opened; the countdown and the close control are both worked out
  // from it.
  double overlayStart = 0;
  // Run once by CloseOverlay; empty when the SDK has nothing to do afterwards, as with the network
  // interstitial.
  std::function<void()> onOverlayClosed;
  bool audioWasPaused = false;

  State(Engine& e, std::shared_ptr<HttpClient> h, std::string b) : engine(e), http(std::move(h)), base(std::move(b)) {}

  void EnsureStage();
  void Request(const std::string& sdk, AdType kind, const std::string& extra, std::function<void(const HttpReply&)> done) {
    EnsureStage();
    // WithQuery has already started the query string, so extra must be empty or begin with '&'.
    const std::string url = WithQuery(base + "/slots/house/ad", {{"sdk", sdk}, {"kind", KindName(kind)}}) + extra;
    // The callback is only stored here and runs from a later Poll, so callers can finish setting
    // their own flags after this returns.
    pending.push_back({http->Get(url), std::move(done)});
  }
  // The creative's picture, fetched once per creative and kept as the art
  // "house_<id>"; until it is in, the creative shows as its headline.
  std::vector<std::string> pictures, fetching;
  static bool Has(const std::vector<std::string>& v, const std::string& id) {
    return std::find(v.begin(), v.end(), id) != v.end();
  }
  void FetchPicture(const std::string& id) {
    // A creative is asked for again only when it is neither held nor on its way, so repeated fills
    // of one id cost a single download.
    if (Has(pictures, id) || Has(fetching, id)) return;
    fetching.push_back(id);
    pending.push_back({http->Get(base + "/slots/house/creative/" + id + ".svg"), [this, id](const HttpReply& reply) {
                         // Cleared before the reply is judged, so a failed or unusable picture can
                         // be fetched again at the next fill with this id.
                         std::erase(fetching, id);
                         // Leading white space is skipped before looking for "<svg" or "<?xml", so
                         // an error page sent with a success status is not stored as art.
                         const auto start = reply.text.find_first_not_of(" \t\r\n");
                         const bool svg = reply.ok() && start != std::string::npos &&
                                          (reply.text.compare(start, 4, "<svg") == 0 || reply.text.compare(start, 5, "<?xml") == 0);
                         if (!svg) return;
                         engine.resources().PutGenerated("art/house_" + id + ".svg", reply.text);
                         // Recorded only after the art is registered, since HasPicture makes the
                         // stage draw "house_<id>" instead of the headline.
                         pictures.push_back(id);
                       }});
  }
  bool HasPicture(const std::string& id) const { return Has(pictures, id); }
  // Hands over finished replies once per call. A request added by a callback lands in pending and
  // waits for the next call, while the loop runs over the local list and is not disturbed.
  void Poll() {
    // Completions may start new requests: take the finished ones out first.
    std::vector<Pending> finished;
    for (auto it = pending.begin(); it != pending.end();) {
      if (it->request->Done()) {
        finished.push_back(std::move(*it));
        it = pending.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& p : finished) {
      const HttpReply& reply = p.request->reply();
      // Any successful fill starts its picture download before the callback runs, even if the
      // callback then discards the fill. Picture replies pass through here too, but SVG text does
      // not parse as a fill.
      if (reply.ok())
        if (auto c = ParseFill(reply.text)) FetchPicture(c->id);
      p.done(reply);
    }
  }
  double now() const { return engine.time().time; }
  // An interstitial can be closed from 2 s of age and a video from 5 s; with no overlay the answer
  // is false.
  bool Closable() const {
    const double age = now() - overlayStart;
    return overlay == Overlay::Interstitial ? age >= kInterstitialCloseAfter
                                            : overlay == Overlay::Video && age >= kVideoSeconds;
  }
  // The close control in GUI coordinates, used for both drawing and hit testing so the two agree.
  // At density 1 and width 1080 it is 48 x 48 at x = 1080 - 48 - 12 = 1020, y = 12. Density is
  // held to at least 0.5 so the control keeps a usable size.
  Rect CloseRectGui() const {
    const float s = std::max(engine.screen().density, 0.5f);
    const float size = 48 * s;
    return {static_cast<float>(engine.screen().width) - size - 12 * s, 12 * s, size, size};
  }
  void OpenOverlay(Overlay kind, const HouseCreative& c, std::function<void()> closed) {
    // Only one overlay can be up. A second would overwrite the first one's callback and save the
    // already paused audio state as the one to restore.
    if (overlay != Overlay::None) {
      engine.log().Write("house ads: an advertisement is already showing");
      return;
    }
    overlay = kind;
    overlayCreative = c;
    overlayStart = now();
    onOverlayClosed = std::move(closed);
    engine.input().SetCaptured(true);
    // Read before pausing, so a game that had paused its own audio stays paused after the overlay
    // closes.
    audioWasPaused = engine.audio().pause;
    engine.audio().pause = true;
  }
  void CloseOverlay() {
    if (overlay == Overlay::None) return;
    // The state is cleared and input and audio are given back before the callback runs, so a
    // callback that opens another overlay finds the slot free and saves the right audio state.
    overlay = Overlay::None;
    engine.input().SetCaptured(false);
    engine.audio().pause = audioWasPaused;
    // Moved into a local first, so the callback can store a new one without destroying itself
    // while it runs.
    if (auto cb = std::move(onOverlayClosed)) cb();
  }
  // Centred at the bottom in GUI coordinates. At density 2 on a 1080 x 1920 screen, the standard
  // banner is 640 x 100 at x = (1080 - 640) / 2 = 220, y = 1820. A density of zero or less counts
  // as 1.
  Rect BannerRect() const {
    const Screen& sc = engine.screen();
    const float d = sc.density > 0 ? sc.density : 1;
    const float h = 50 * d;
    const float w = bannerFullWidth ? static_cast<float>(sc.width) : std::min(320 * d, static_cast<float>(sc.width));
    return {(static_cast<float>(sc.width) - w) / 2, static_cast<float>(sc.height) - h, w, h};
  }
  bool FullWidthRule() const {
    const Screen& sc = engine.screen();
    const float d = sc.density > 0 ? sc.density : 1;
    return static_cast<float>(sc.height) / d <= 720;
  }

  // --- the three SDKs ---------------------------------------------------------------------
  struct Network final : AdNetworkSdk {
    State& s;
    // Each new request or hide raises the number, and a reply is used only if its own number is
    // still current. Two ShowBanner calls from the start take 2 and 4, since HideBanner adds one
    // as well, so the reply for 2 is dropped.
    uint64_t bannerGeneration = 0, interstitialGeneration = 0;
    // True while this SDK has put a creative in the shared banner slot; HideBanner clears the slot
    // only then.
    bool bannerHere = false;
    std::optional<HouseCreative> interstitial;
    explicit Network(State& st) : s(st) {}
    static std::string Extra(const AdRequest& r) {
      std::string q = std::string("&npa=") + (r.nonPersonalised ? "1" : "0") + "&child=" + (r.childDirected ? "1" : "0");
      if (!r.keyword.empty()) q += "&kw=" + PercentEncode(r.keyword);
      return q;
    }
    void ShowBanner(const std::string& unitId, BannerSize size, const AdRequest& r) override {
      HideBanner();
      if (unitId.empty()) {
        s.engine.log().Write("pelor: no banner unit id; no banner");
        return;
      }
      const uint64_t gen = ++bannerGeneration;
      s.Request("pelor", AdType::Banner, Extra(r), [this, gen, size](const HttpReply& reply) {
        if (gen != bannerGeneration) return;  // discarded or hidden meanwhile
        if (auto c = reply.ok() ? ParseFill(reply.text) : std::nullopt) {
          s.banner = *c;
          s.bannerFullWidth = size == BannerSize::FullWidth;
          bannerHere = true;
        } else {
          s.engine.log().Write(reply.ok() ? "pelor: no banner to show" : "pelor: banner failed to load: " + reply.error);
        }
      });
    }
    void HideBanner() override {
      ++bannerGeneration;
      if (bannerHere) s.banner.reset();
      bannerHere = false;
    }
    void LoadInterstitial(const std::string& unitId, const AdRequest& r) override {
      interstitial.reset();
      // Raised before the id is checked, so a call with an empty id also cancels a load still in
      // flight.
      const uint64_t gen = ++interstitialGeneration;
      if (unitId.empty()) {
        s.engine.log().Write("pelor: no interstitial unit id; no interstitial");
        return;
      }
      s.Request("pelor", AdType::Interstitial, Extra(r), [this, gen](const HttpReply& reply) {
        if (gen != interstitialGeneration) return;
        interstitial = reply.ok() ? ParseFill(reply.text) : std::nullopt;
        if (!interstitial)
          s.engine.log().Write(reply.ok() ? "pelor: no interstitial to show" : "pelor: interstitial failed to load: " + reply.error);
      });
    }
    bool InterstitialLoaded() const override { return interstitial.has_value(); }
    void ShowInterstitial() override {
      if (!interstitial) return;
      const HouseCreative c = *interstitial;
      // Used up before the overlay opens: InterstitialLoaded is false from here until another
      // LoadInterstitial succeeds. The copy keeps the creative alive past the reset.
      interstitial.reset();
      s.OpenOverlay(Overlay::Interstitial, c, {});
    }
  };

  struct Mediation final : MediationSdk {
    State& s;
    bool fullWidth = false;
    std::vector<std::string> off;
    std::string key;
    bool consent = false;
    // This array and the ones below are indexed by AdType through At, so the enumerators must stay
    // 0 to 2.
    bool started[3] = {false, false, false};
    std::optional<HouseCreative> loaded[3];
    bool loading[3] = {false, false, false};
    MediationListener* listeners[3] = {nullptr, nullptr, nullptr};
    // bannerWanted remembers a ShowBanner whose creative has not arrived; bannerHere means this
    // SDK has filled the banner slot.
    bool bannerWanted = false, bannerHere = false;
    explicit Mediation(State& st) : s(st) {}
    static size_t At(AdType t) { return static_cast<size_t>(t); }
    void Tell(AdType t, std::string_view event) {
      if (auto* l = listeners[At(t)]) l->OnMediationEvent(t, event);
    }
    std::string Extra() const {
      std::string list;
      // Joins the switched-off networks with commas, such as "a,b", before encoding. The list is
      // read at each load, so DisableNetwork affects later requests but not one already sent.
      for (const auto& n : off) list += (list.empty() ? "" : ",") + n;
      return "&off=" + PercentEncode(list) + "&consent=" + (consent ? "1" : "0");
    }
    void SetFullWidthBanners(bool on) override { fullWidth = on; }
    void DisableNetwork(const std::string& name) override {
      if (std::find(off.begin(), off.end(), name) == off.end()) off.push_back(name);
    }
    void Initialize(const std::string& appKey, AdType type, bool agreed) override {
      if (appKey.empty()) {
        s.engine.log().Write(std::string("mediation: no application key; no ") + KindName(type));
        return;
      }
      key = appKey;
      // Key and consent are shared by the three types, so the latest Initialize call decides them
      // for every later load.
      consent = agreed;
      started[At(type)] = true;
      // A banner is not loaded here; its first request waits for ShowBanner.
      if (type != AdType::Banner) Load(type);
    }
    void Load(AdType type) {
      const size_t i = At(type);
      // At most one request per type is in flight, and a creative still held is never replaced.
      if (loading[i] || loaded[i]) return;
      loading[i] = true;
      s.Request("mediation", type, Extra(), [this, type, i](const HttpReply& reply) {
        loading[i] = false;
        // Stored before the listener is told, so a listener that asks IsLoaded or calls Show on
        // "loaded" finds the creative.
        loaded[i] = reply.ok() ? ParseFill(reply.text) : std::nullopt;
        if (loaded[i]) {
          Tell(type, "loaded");
          // Checked after the listener has run, so a HideBanner from there or during the load
          // keeps the banner down.
          if (type == AdType::Banner && bannerWanted) PutBannerUp();
        } else {
          Tell(type, "failed to load");
          s.engine.log().Write(std::string("mediation: no ") + KindName(type) + (reply.ok() ? " to show" : ": " + reply.error));
        }
      });
    }
    void SetListener(AdType type, MediationListener* listener) override { listeners[At(type)] = listener; }
    // Needs a loaded banner, as it dereferences without a check; both callers test first. The
    // creative stays loaded, so hiding and showing again needs no new request.
    void PutBannerUp() {
      s.banner = *loaded[At(AdType::Banner)];
      s.bannerFullWidth = fullWidth;
      bannerHere = true;
      Tell(AdType::Banner, "shown");
    }
    void ShowBanner(const std::string&) override {
      // A call before a successful Initialize for banners is dropped, not remembered.
      if (!started[At(AdType::Banner)]) return;
      bannerWanted = true;
      if (loaded[At(AdType::Banner)])
        PutBannerUp();
      else
        Load(AdType::Banner);
    }
    void HideBanner() override {
      bannerWanted = false;
      if (bannerHere) s.banner.reset();
      bannerHere = false;
    }
    bool IsLoaded(AdType type) const override { return loaded[At(type)].has_value(); }
    bool IsPrecache(AdType) const override { return false; }
    void Show(AdType type) override {
      const size_t i = At(type);
      if (type == AdType::Banner) return ShowBanner("default");
      if (!loaded[i]) return;
      const HouseCreative c = *loaded[i];
      // Emptied before the listener hears "shown", so IsLoaded is already false there, and the
      // Load after closing is not refused as already loaded.
      loaded[i].reset();
      Tell(type, "shown");
      s.OpenOverlay(type == AdType::Interstitial ? Overlay::Interstitial : Overlay::Video, c, [this, type] {
        // A video can be closed only once its countdown is over, so closing one always reports
        // "finished"; an interstitial reports "closed".
        Tell(type, type == AdType::RewardedVideo ? "finished" : "closed");
        Load(type);  // the next one, as mediation SDKs cache ahead
      });
    }
  };

  struct Video final : VideoAdSdk {
    State& s;
    bool started = false;
    bool loading = false;
    std::optional<HouseCreative> ad;
    explicit Video(State& st) : s(st) {}
    void Initialize(const std::string& appId) override {
      if (appId.empty()) {
        s.engine.log().Write("video ads: no application id; no videos");
        return;
      }
      started = true;
      Load();
    }
    void Load() {
      // Does nothing while a request is out or a video is held, so repeated Initialize calls do
      // not pile up requests.
      if (loading || ad) return;
      loading = true;
      s.Request("video", AdType::RewardedVideo, "", [this](const HttpReply& reply) {
        loading = false;
        ad = reply.ok() ? ParseFill(reply.text) : std::nullopt;
        if (!ad) s.engine.log().Write(reply.ok() ? "video ads: no video to show" : "video ads: failed to load: " + reply.error);
      });
    }
    bool IsAdvertisementAvailable() const override { return ad.has_value(); }
    void Play() override {
      if (!ad) return;
      const HouseCreative c = *ad;
      ad.reset();
      // The next video is requested only when this one closes, so none is available while it
      // plays.
      s.OpenOverlay(Overlay::Video, c, [this] { Load(); });
    }
  };

  Network networkSdk{*this};
  Mediation mediationSdk{*this};
  Video videoSdk{*this};
};

// Draws what shows and takes the overlay's close press; it finds the house
// ads through the engine's services, so it outlives nothing it points at.
class HouseAdStage final : public Behaviour {
 public:
  void Update() override {
    if (auto* h = engine().services().Find<HouseAds>()) h->StageUpdate();
  }
  void OnGUI() override {
    if (auto* h = engine().services().Find<HouseAds>()) h->StageGui();
  }
};

void HouseAds::StageUpdate() {
  State& st = *state_;
  // Nothing is tested until the overlay may be closed, so early releases are ignored. The raw
  // release is read because the overlay has captured the game's input.
  if (st.overlay != Overlay::None && st.Closable() && st.engine.input().RawPointerUp()) {
    // The pointer has its origin at the bottom left and the close rectangle at the top left, so
    // the point is flipped by the screen height first.
    const Vec2 p = GuiInput::FromScreen(st.engine.input().mousePosition(), static_cast<float>(st.engine.screen().height));
    if (st.CloseRectGui().Contains(p)) st.CloseOverlay();
  }
}

void HouseAds::StageGui() {
  State& st = *state_;
  Gui& g = st.engine.gui();
  const Screen& sc = st.engine.screen();
  const float d = sc.density > 0 ? sc.density : 1;
  const int oldDepth = g.depth;
  const Color oldBg = g.backgroundColor;
  g.depth = -1000;  // above the game's own GUI
  // Sizes are given for density 1 and scaled: 18 becomes 36 at density 2.
  auto style = [&](int size, TextAnchor align) {
    GuiStyle s;
    s.name = "houseAd";
    s.fontSize = static_cast<int>(static_cast<float>(size) * d);
    s.fontStyle = FontStyle::Bold;
    s.alignment = align;
    s.wordWrap = true;
    s.normal.background = "gui.solid";
    return s;
  };
  // An overlay hides the banner without clearing it, so the banner comes back when the overlay
  // closes.
  if (st.banner && st.overlay == Overlay::None) {
    const GuiStyle s = style(18, TextAnchor::MiddleCenter);
    const bool picture = st.HasPicture(st.banner->id);
    g.backgroundColor = ToColor(st.banner->color);
    g.Box(st.BannerRect(), picture ? "" : st.banner->headline, &s);
    if (picture) g.DrawTexture(st.BannerRect(), "house_" + st.banner->id, ScaleMode::ScaleToFit);
  }
  if (st.overlay != Overlay::None) {
    const auto& c = st.overlayCreative;
    const Rect full{0, 0, static_cast<float>(sc.width), static_cast<float>(sc.height)};
    GuiStyle back = style(34, TextAnchor::LowerCenter);
    back.padding = {24 * d, 24 * d, 24 * d, full.height * 0.25f};
    g.backgroundColor = ToColor(c.color);
    g.Box(full, c.headline, &back);
    // Put back before the close box is drawn, so the button does not take the creative's colour.
    g.backgroundColor = oldBg;
    if (st.HasPicture(c.id))
      g.DrawTexture({24 * d, full.height * 0.25f, full.width - 48 * d, full.height * 0.3f}, "house_" + c.id,
                    ScaleMode::ScaleToFit);
    GuiStyle small = style(16, TextAnchor::UpperLeft);
    small.normal.background.clear();
    const double age = st.now() - st.overlayStart;
    // Ends 96 units from the right edge, short of the close control, which begins 60 units from it
    // at ordinary densities.
    const Rect top{24 * d, 24 * d, full.width - 120 * d, 40 * d};
    if (st.overlay == Overlay::Video) {
      // Rounded up, so it reads 5 at the start and 1 at age 4.2 (0.8 left). It reaches 0 at 5 s,
      // the same moment the close control appears.
      const int left = static_cast<int>(std::ceil(std::max(0.0, kVideoSeconds - age)));
      g.Label(top, left > 0 ? "Reward in " + std::to_string(left) : "Reward earned", &small);
    } else {
      g.Label(top, "Advertisement", &small);
    }
    if (st.Closable()) {
      GuiStyle close = style(22, TextAnchor::MiddleCenter);
      close.normal.background = "gui.button";
      g.Box(st.CloseRectGui(), "X", &close);
    }
  }
  // Depth and background colour are shared GUI state, so both are restored for whatever draws
  // next.
  g.depth = oldDepth;
  g.backgroundColor = oldBg;
}

void HouseAds::BeforeRoutines(Engine&) { state_->Poll(); }

void HouseAds::State::EnsureStage() {
  // An empty reference means either that no request was made yet or that the object was destroyed;
  // both lead to a new one.
  if (stageObject.get()) return;
  GameObject& go = engine.CreateGameObject("HouseAds");
  go.AddComponent<HouseAdStage>();
  engine.DontDestroyOnLoad(go);
  stageObject = Ref<GameObject>(go);
}

HouseAds::HouseAds(Engine& engine, std::shared_ptr<HttpClient> http, std::string serverBase)
    : state_(std::make_unique<State>(engine, std::move(http), std::move(serverBase))) {}

// The stage object stays with the engine (it finds no service any more and
// draws nothing); input and audio are given back if an overlay was up.
HouseAds::~HouseAds() {
  // The close callback is not run here, so no listener hears "finished" or "closed" and no new
  // load starts during destruction.
  if (state_->overlay != Overlay::None) {
    state_->engine.input().SetCaptured(false);
    state_->engine.audio().pause = state_->audioWasPaused;
  }
}

AdNetworkSdk& HouseAds::network() { return state_->networkSdk; }
MediationSdk& HouseAds::mediation() { return state_->mediationSdk; }
VideoAdSdk& HouseAds::video() { return state_->videoSdk; }
HouseAds::Overlay HouseAds::overlay() const { return state_->overlay; }
bool HouseAds::overlayClosable() const { return state_->Closable(); }
Rect HouseAds::closeRect() const {
  const Rect g = state_->CloseRectGui();
  // Flips the rectangle to a bottom-left origin: with height 1920, y = 12 and size 48, the result
  // is y = 1860.
  return {g.x, static_cast<float>(state_->engine.screen().height) - g.y - g.height, g.width, g.height};
}
bool HouseAds::bannerShown() const { return state_->banner.has_value() && state_->overlay == Overlay::None; }
Rect HouseAds::bannerRect() const { return state_->BannerRect(); }
// The overlay takes precedence over the banner beneath it. The pointer leads into State, so use it
// before the next change of what is shown.
const HouseCreative* HouseAds::shownCreative() const {
  if (state_->overlay != Overlay::None) return &state_->overlayCreative;
  return state_->banner ? &*state_->banner : nullptr;
}

}  // namespace eng::ads
