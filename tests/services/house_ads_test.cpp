// House advertising against slots-server on loopback: banners at their size
// rule, the interstitial's and the rewarded video's overlays (input held
// back from the game, audio paused, the close control's timing), the
// mediation SDK skipping switched-off networks, and no server at all. Then
// the whole start-up: consent gate, configuration reply, house banner.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "http/server_fixture.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/gui.hpp"
#include "platform/http/curl_http_client.hpp"
#include "platform/http/http_service.hpp"
#include "services_fixture.hpp"

using namespace services_test;
using eng::ads::AdType;
using eng::ads::HouseAds;

namespace {

// The fill rates and the order decide which network the tests see. Mediation asks lumina first,
// which has rate 0 and fills nothing, then harbor, then quill. With harbor available it wins, and
// with harbor switched off the choice falls to quill.
const char* kHouseConfig = R"({
  "bundles": {"com.dravolk.slots": {"sources": [1, 2, 3, 2], "networksOff": ["harbor"]}},
  "consentCountries": ["DE"], "defaultCountry": "DE",
  "networks": {"pelor": {"fillRate": 1}, "harbor": {"fillRate": 1}, "quill": {"fillRate": 1},
               "lumina": {"fillRate": 0}, "video": {"fillRate": 1}},
  "mediationOrder": ["lumina", "harbor", "quill"],
  "creatives": [{"id": "one", "file": "one.svg", "headline": "Play One", "color": "#102030"}]
})";

// Counts the presses the game sees.
struct PressCounter final : eng::Behaviour {
  int presses = 0;
  void Update() override { presses += input().GetMouseButtonDown() ? 1 : 0; }
};

// Only the event names are kept, in order of arrival. The ad type is dropped, so a test should
// register one listener for a single type.
struct Events final : eng::ads::MediationListener {
  std::vector<std::string> seen;
  void OnMediationEvent(AdType, std::string_view e) override { seen.emplace_back(e); }
};

// The members are destroyed in reverse order, so the runner goes before the engine it refers to
// and the server goes last, after everything that may still talk to it. The engine's services own
// the HouseAds, and the raw pointer only refers to it.
struct HouseFixture : ::testing::Test {
  testing_support::ServerOnLoopback server{kHouseConfig};
  std::shared_ptr<eng::CurlHttpClient> http = std::make_shared<eng::CurlHttpClient>();
  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  HouseAds* house = nullptr;

  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with house still
    // null.
    ASSERT_TRUE(server.started());
    house = &engine.services().Add<HouseAds>(engine, http, server.base());
  }

  // Frames until `done` (replies come in real time), at most a few seconds.
  bool RunUntil(const std::function<bool()>& done) {
    // The limit is ten seconds of real time, not game time, because the replies travel over a real
    // socket. The short sleep in the loop gives them time to arrive without using up the
    // processor.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      run.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The condition is asked once more after the loop, so one that became true in the last frame
    // still counts. It is evaluated many times and should therefore have no side effects.
    return done();
  }
  // The tap lands in the middle of the rectangle, so {10, 10, 1, 1} is pressed at 10.5, 10.5. The
  // three frames after it let the press be handled and its effects be drawn before the caller
  // checks them.
  void Tap(eng::Rect screenRect) {
    engine.input().InjectTap({screenRect.x + screenRect.width / 2, screenRect.y + screenRect.height / 2});
    run.RunFrames(3);
  }
};

}  // namespace

// On a screen 600 wide and 1024 high, the standard banner is 320 by 50 and touches the lower edge,
// so its top is at 1024 - 50 = 974. The mediation banner at full width takes all 600.
TEST_F(HouseFixture, BannersShowAtTheBottomAtTheirSize) {
  engine.screen() = {600, 1024};
  house->network().ShowBanner("pl-app-pub-4815162342108675/3141592653", eng::ads::BannerSize::Standard, {});
  ASSERT_TRUE(RunUntil([&] { return house->bannerShown(); }));
  EXPECT_EQ(house->bannerRect().y + house->bannerRect().height, 1024);
  EXPECT_EQ(house->bannerRect().width, 320);
  // The headline until the creative's picture has come in, then the picture.
  auto boxAtBottom = [&]() -> const eng::GuiDrawCommand* {
    // The pointer leads into the current draw list, so it is fetched anew for each check and not
    // kept across frames.
    for (const auto* c : engine.gui().drawList().All(eng::GuiCommandKind::Box))
      if (c->rect.y == 1024 - 50 && c->rect.width == 320) return c;
    return nullptr;
  };
  auto pictureShown = [&] { return !engine.gui().drawList().All(eng::GuiCommandKind::Texture).empty(); };
  run.RunFrames(1);
  ASSERT_NE(boxAtBottom(), nullptr);
  // The picture may arrive before this frame is drawn, so either the headline or the picture is
  // accepted here. The wait that follows settles it.
  EXPECT_TRUE(boxAtBottom()->text == "Play One" || pictureShown());
  ASSERT_TRUE(RunUntil(pictureShown));
  EXPECT_EQ(engine.gui().drawList().All(eng::GuiCommandKind::Texture).front()->texture, "house_one");
  // rfind with position 0 tests only the start of the text. A missing file becomes an empty
  // string, which does not match and fails the check.
  EXPECT_EQ(engine.resources().LoadText("art/house_one.svg").value_or("").rfind("<svg", 0), 0u);

  house->network().HideBanner();
  run.RunFrames(1);
  EXPECT_FALSE(house->bannerShown());
  EXPECT_EQ(boxAtBottom(), nullptr);
  EXPECT_FALSE(pictureShown());

  // The mediation banner, full width.
  house->mediation().SetFullWidthBanners(true);
  house->mediation().Initialize("4de39d9ea72975e8b793f705d814abc9ed3125d0ad68fc64", AdType::Banner, false);
  house->mediation().ShowBanner("default");
  ASSERT_TRUE(RunUntil([&] { return house->bannerShown(); }));
  EXPECT_EQ(house->bannerRect().width, 600);
  // lumina fills nothing, so the banner comes from harbor, the next in the mediation order. No
  // network has been switched off in this test.
  EXPECT_EQ(house->shownCreative()->network, "harbor");
}

TEST_F(HouseFixture, AnInterstitialHoldsTheGameBackAndClosesAfterTwoSeconds) {
  auto& counter = engine.CreateGameObject("game").AddComponent<PressCounter>();
  // The audio is set to running first, so the pause seen while the overlay is open and its end
  // after closing must both come from the overlay.
  engine.audio().pause = false;
  house->network().LoadInterstitial("pl-app-pub-4815162342108675/1618033988", {});
  ASSERT_TRUE(RunUntil([&] { return house->network().InterstitialLoaded(); }));
  house->network().ShowInterstitial();
  EXPECT_EQ(house->overlay(), HouseAds::Overlay::Interstitial);
  // Showing uses up the loaded interstitial. Another one has to be requested before the network
  // reports it as loaded again.
  EXPECT_FALSE(house->network().InterstitialLoaded());
  EXPECT_TRUE(engine.audio().pause);

  // The rectangle is known before the control is active, so the test can press the right place too
  // early. The press neither closes the overlay nor reaches the game's counter.
  Tap(house->closeRect());  // too early: no close control yet
  EXPECT_EQ(house->overlay(), HouseAds::Overlay::Interstitial);
  EXPECT_EQ(counter.presses, 0);
  EXPECT_EQ(engine.gui().drawList().FindText("X"), nullptr);

  run.RunSeconds(eng::ads::kInterstitialCloseAfter);
  EXPECT_TRUE(house->overlayClosable());
  // Becoming closable and being drawn are separate steps, so one more frame runs before the test
  // looks for the "X".
  run.RunFrames(1);
  EXPECT_NE(engine.gui().drawList().FindText("X"), nullptr);
  Tap({10, 10, 1, 1});  // elsewhere: stays
  EXPECT_EQ(house->overlay(), HouseAds::Overlay::Interstitial);
  Tap(house->closeRect());
  EXPECT_EQ(house->overlay(), HouseAds::Overlay::None);
  EXPECT_FALSE(engine.audio().pause);
  // The tap that closes the overlay belongs to the overlay as well. The count stays 0 here and
  // rises to 1 only with the next tap.
  EXPECT_EQ(counter.presses, 0);
  Tap({10, 10, 1, 1});
  EXPECT_EQ(counter.presses, 1);  // the game has its input back
}

TEST_F(HouseFixture, ARewardedVideoCountsDownFiveSecondsAndLoadsTheNext) {
  Events events;
  // The overlay must put back the state it found, not simply switch the sound on. The interstitial
  // test covers the opposite case, where the audio was running.
  engine.audio().pause = true;  // paused before: stays paused after
  house->mediation().SetListener(AdType::RewardedVideo, &events);
  house->mediation().Initialize("4de39d9ea72975e8b793f705d814abc9ed3125d0ad68fc64", AdType::RewardedVideo, true);
  ASSERT_TRUE(RunUntil([&] { return house->mediation().IsLoaded(AdType::RewardedVideo); }));
  house->mediation().Show(AdType::RewardedVideo);
  ASSERT_EQ(house->overlay(), HouseAds::Overlay::Video);
  run.RunFrames(1);
  EXPECT_NE(engine.gui().drawList().FindText("Reward in 5"), nullptr);
  // The countdown rounds up. With about half a second left it still shows 1, and the video cannot
  // be closed yet. Another 0.6 seconds passes the end, and only then does the close control work.
  run.RunSeconds(eng::ads::kVideoSeconds - 0.5);
  EXPECT_FALSE(house->overlayClosable());
  EXPECT_NE(engine.gui().drawList().FindText("Reward in 1"), nullptr);
  run.RunSeconds(0.6);
  ASSERT_TRUE(house->overlayClosable());
  Tap(house->closeRect());
  EXPECT_EQ(house->overlay(), HouseAds::Overlay::None);
  EXPECT_TRUE(engine.audio().pause);
  // Closing asks for the next video at once; its reply may already be in by
  // the end of the tap's frame, so only the shown video's events are fixed here.
  ASSERT_GE(events.seen.size(), 3u);
  // The size check above must come first and be fatal, because begin() + 3 is only valid with at
  // least three events.
  EXPECT_EQ(std::vector<std::string>(events.seen.begin(), events.seen.begin() + 3),
            (std::vector<std::string>{"loaded", "shown", "finished"}));
  EXPECT_TRUE(RunUntil([&] { return house->mediation().IsLoaded(AdType::RewardedVideo); }));
  // Once the next video is in, exactly one more "loaded" has followed. An event that was repeated
  // or came out of order would show up in this comparison.
  EXPECT_EQ(events.seen, (std::vector<std::string>{"loaded", "shown", "finished", "loaded"}));

  // The video ad SDK the same way.
  house->video().Initialize("baf0a1df62f1535998a0a017");
  ASSERT_TRUE(RunUntil([&] { return house->video().IsAdvertisementAvailable(); }));
  house->video().Play();
  EXPECT_EQ(house->overlay(), HouseAds::Overlay::Video);
  EXPECT_EQ(house->shownCreative()->network, "video");
}

TEST_F(HouseFixture, MediationSkipsNetworksSwitchedOffAndNeedsItsKey) {
  // The network is switched off before Initialize, so it is already excluded when mediation looks
  // for something to load.
  house->mediation().DisableNetwork("harbor");
  house->mediation().Initialize("", AdType::Interstitial, true);
  run.RunFrames(5);
  EXPECT_FALSE(house->mediation().IsLoaded(AdType::Interstitial));
  house->mediation().Initialize("4de39d9ea72975e8b793f705d814abc9ed3125d0ad68fc64", AdType::Interstitial, true);
  ASSERT_TRUE(RunUntil([&] { return house->mediation().IsLoaded(AdType::Interstitial); }));
  house->mediation().Show(AdType::Interstitial);
  EXPECT_EQ(house->shownCreative()->network, "quill");
}

TEST(HouseAdsOffline, WithoutTheServerNothingLoadsAndTheGameGoesOn) {
  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  eng::LogCapture log(engine.log());
  // Nothing listens there.
  HouseAds& house = engine.services().Add<HouseAds>(engine, std::make_shared<eng::CurlHttpClient>(), "http://127.0.0.1:9");
  house.network().ShowBanner("pl-app-pub-4815162342108675/3141592653", eng::ads::BannerSize::Standard, {});
  house.network().LoadInterstitial("pl-app-pub-4815162342108675/1618033988", {});
  house.video().Initialize("baf0a1df62f1535998a0a017");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The video request is made last, so the loop waits for its failure message. The loop can also
  // end by the time limit, and the checks after it then decide the result.
  while (!log.ContainsSubstring("video ads: failed to load") && std::chrono::steady_clock::now() < until) {
    run.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(log.ContainsSubstring("pelor: banner failed to load"));
  EXPECT_FALSE(house.bannerShown());
  EXPECT_FALSE(house.network().InterstitialLoaded());
  // Showing with nothing loaded must open no overlay and leave the input with the game. A captured
  // input without an overlay would give the player nothing to close.
  house.network().ShowInterstitial();
  house.video().Play();
  EXPECT_EQ(house.overlay(), HouseAds::Overlay::None);
  EXPECT_FALSE(engine.input().captured());
  // The start of each id is enough to catch a leak. Failure messages may name the network but not
  // the id used for the request.
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find("pl-app-pub"), std::string::npos) << line;
    EXPECT_EQ(line.find("baf0a1df"), std::string::npos) << line;
  }
}

// A reply needs exactly five fields, and the network and creative names may hold only plain name
// characters. That keeps out "../one", and the creative's name is also used to build the name of
// its picture file.
TEST(HouseAdsParse, FillRepliesAreReadStrictly) {
  EXPECT_TRUE(eng::ads::ParseFill("fill|pelor|one|Play One|#102030").has_value());
  for (const char* bad : {"nofill", "", "fill|pelor|one|Play One", "fill|pelor|one|x|#102030|extra", "fill||one|x|#000000",
                          "fill|pe lor|one|x|#000000", "fill|pelor|../one|x|#000000"})
    EXPECT_FALSE(eng::ads::ParseFill(bad).has_value()) << bad;
  // The last two fields only affect how the ad looks, so they are repaired instead of refused.
  // Control characters are dropped from the headline, and a color that is not in the "#" form is
  // replaced by a default.
  const auto odd = eng::ads::ParseFill("fill|pelor|one|a\nb\x01|red");
  ASSERT_TRUE(odd.has_value());
  EXPECT_EQ(odd->headline, "ab");
  EXPECT_EQ(odd->color, "#3A1C71");
}

// The game's own start-up against the real server: the country reply shows
// the terms panel, the ads wait; accepted, the configured sources start and
// the house banner appears.
TEST(ServicesEndToEnd, ConsentThenConfigurationThenABanner) {
  testing_support::ServerOnLoopback server{kHouseConfig};
  ASSERT_TRUE(server.started());
  auto http = std::make_shared<eng::CurlHttpClient>();
  Device device;
  Launch l(device);
  // The real HTTP service and the three house SDKs are registered before the gate and the ads are
  // created. The AdPlatform holds plain pointers into the HouseAds, which the same engine's
  // services own.
  l.engine.services().Add<eng::HttpService>(http);
  HouseAds& house = l.engine.services().Add<HouseAds>(l.engine, http, server.base());
  l.engine.services().Add<slots::AdPlatform>(slots::AdPlatform{&house.network(), &house.mediation(), &house.video()});

  auto& panel = l.engine.CreateGameObject("TermsOfServicePanel");
  panel.SetActive(false);
  auto& gate = l.engine.CreateGameObject("Consent").AddComponent<slots::Consent>();
  gate.TermsOfServicePanel = panel;
  // Both addresses are set right after the components are added and before a frame runs, so the
  // first requests already go to the loopback server.
  gate.URL = server.base() + "/slots/country-code.php";
  auto& ads = l.engine.CreateGameObject("UserData(Clone)").AddComponent<slots::Ads>();
  // The bundle parameter selects the entry in the server's configuration, which supplies the
  // sources 1, 2, 3, 2 and switches harbor off.
  ads.URL = eng::WithQuery(server.base() + "/slots/sourceads.php", {{"bundle", "com.dravolk.slots"}});

  auto runUntil = [&](const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < until) {
      l.run.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  };
  // Two independent replies are awaited. The country falls back to DE, which is in the consent
  // list, so the panel opens, and the advertisement reply sets webPageLoaded. Only with both in
  // does the half second below prove that the ads are waiting for consent.
  ASSERT_TRUE(runUntil([&] { return panel.activeSelf() && ads.webPageLoaded; }));
  EXPECT_EQ(ads.interstitialSource, 2);
  EXPECT_EQ(ads.videoSource, 3);
  EXPECT_EQ(l.settings->GetInt("VideoSource"), 3);
  l.run.RunSeconds(0.5);
  EXPECT_FALSE(house.bannerShown());
  EXPECT_FALSE(l.log.Contains("reklama inicializacija"));

  gate.Agree();
  ASSERT_TRUE(runUntil([&] { return house.bannerShown(); }));
  // Banner source 1 goes to the ad network, not to mediation, so the creative comes from pelor.
  EXPECT_EQ(house.shownCreative()->network, "pelor");
  // The mediation interstitial skips "harbor", which the reply switched off.
  ASSERT_TRUE(runUntil([&] { return house.mediation().IsLoaded(AdType::Interstitial); }));
  ads.ShowInterstitial();
  // Interstitial source 2 goes to mediation. lumina does not fill and harbor was switched off by
  // the reply, which leaves quill.
  EXPECT_EQ(house.shownCreative()->network, "quill");
}
