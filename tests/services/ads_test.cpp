// The advertisement service: its stored sources, the configuration reply
// and what it changes, the start-up behind the consent gate, and which SDK
// each show goes to.
#include <gtest/gtest.h>

#include <random>

#include "services/reply_fields.hpp"
#include "services/gdpr.hpp"
#include "services_fixture.hpp"

using namespace services_test;
using slots::Ads;
using slots::Consent;
using slots::State;

namespace {

// These built-in ids are what the requests carry unless a reply says "yes" and sends a well-formed
// replacement. The banner and interstitial ids have "/" before the last group of digits and the
// application id has "~", and the tests below rely on that difference.
constexpr const char* kBuiltInBanner = "pl-app-pub-4815162342108675/3141592653";
constexpr const char* kBuiltInInterstitial = "pl-app-pub-4815162342108675/1618033988";
constexpr const char* kBuiltInApp = "pl-app-pub-4815162342108675~2718281828";

// The order is that of fields 1 to 4 of a reply, so a reply "ad|2|1|3|2" can be compared directly
// with {2, 1, 3, 2}. Stored() keeps the same order for the settings.
std::vector<int> Sources(const Ads& a) { return {a.bannerSource, a.interstitialSource, a.videoSource, a.videoSource2}; }
std::vector<int> Stored(const eng::Settings& s) {
  return {s.GetInt("BannerSource"), s.GetInt("InterstitialSource"), s.GetInt("VideoSource"), s.GetInt("VideoSource2")};
}

}  // namespace

// The inner block ends the first launch before the stored values are edited, and the second launch
// on the same Device then reads them, as a restart would.
TEST(Ads, FirstStartStoresTheDefaultSourcesAndKeepsStoredOnes) {
  Device device;
  {
    Launch l(device);
    l.http.Fail(kSourceAdsUrl, "offline");
    Ads& ads = l.StartAds();
    EXPECT_EQ(Sources(ads), (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(Stored(*l.settings), (std::vector<int>{1, 1, 2, 2}));
    // A failed request leaves ERROR but still sets webPageLoaded, so code that waits for the page
    // to finish is not held up when the device is offline.
    EXPECT_EQ(ads.state, State::ERROR);
    EXPECT_TRUE(ads.webPageLoaded);
    EXPECT_EQ(ads.keyFromServer, "no");
    EXPECT_FALSE(l.settings->HasKey("KeyFromServer"));  // only written once a reply is processed
    EXPECT_EQ(l.http.requested(), std::vector<std::string>{kSourceAdsUrl});
  }
  // The two edits show which stored values survive a start. 3 lies within 1 to 3 and is kept,
  // while 0 counts as not set and is replaced by the default 2, which gives {1, 3, 2, 2}.
  device.stored.Set("InterstitialSource", 3);
  device.stored.Set("VideoSource", 0);
  Launch l(device);
  l.http.Fail(kSourceAdsUrl, "offline");
  EXPECT_EQ(Sources(l.StartAds()), (std::vector<int>{1, 3, 2, 2}));
}

// Each field is judged by itself, so one bad field does not spoil its neighbours. In
// "ad|x|-1|2147483648|3" the first three are refused and keep the defaults 1, 1, 2, while the last
// one is taken as 3. A leading zero is accepted: "03" sets the fourth source to 3.
TEST(Ads, AReplySetsAndStoresTheSourcesItCarriesInRange) {
  struct Case {
    const char* reply;
    std::vector<int> sources;
  } cases[] = {
      {"ad|2|2|3|2", {2, 2, 3, 2}},
      {"ad|0|4|3|2", {1, 1, 3, 2}},                  // 0 and 4 leave those sources
      {"ad|x|-1|2147483648|3", {1, 1, 2, 3}},        // not numbers, out of range
      {"ad| 2|3 |+3|03", {1, 1, 2, 3}},              // spaces and signs are not plain decimals
      {"ad|3", {3, 1, 2, 2}},                        // fields missing
      {"ad||||", {1, 1, 2, 2}},
      {"xx|2|2|2|2", {1, 1, 2, 2}},                  // field 0 is not "ad"
      {"ad 2 2 2 2", {1, 1, 2, 2}},                  // no "|" at all
      {"", {1, 1, 2, 2}},
  };
  for (const auto& c : cases) {
    // A new Device for each row makes the starting point 1, 1, 2, 2 again. With a shared one, a
    // source stored by an earlier row would pass for a default.
    Device device;
    Launch l(device);
    l.http.Reply(kSourceAdsUrl, c.reply);
    Ads& ads = l.StartAds();
    EXPECT_EQ(Sources(ads), c.sources) << c.reply;
    EXPECT_EQ(Stored(*l.settings), c.sources) << c.reply;
    // Text that cannot be used, even an empty reply, still leaves None. ERROR is what the failed
    // requests in the other tests leave.
    EXPECT_EQ(ads.state, State::None) << c.reply;
  }
}

// The field after the marker is a count and the names follow it. In "ad|1|1|2|2|net|5|lumina" the
// count asks for five names but one field is left, so one network is switched off. A zero,
// negative or unreadable count switches off nothing.
TEST(Ads, NetworksSwitchedOffFromTheLastNetMarker) {
  struct Case {
    const char* reply;
    std::vector<std::string> off;
  } cases[] = {
      {"ad|1|1|2|2|net|2|lumina|quill", {"lumina", "quill"}},
      {"ad|1|1|2|2|net|1|harbor|net|2|lumina|quill", {"lumina", "quill"}},  // the last "net" counts
      {"ad|net|1|harbor", {"harbor"}},
      {"ad|1|1|2|2|net|5|lumina", {"lumina"}},       // count capped at the fields left
      {"ad|1|1|2|2|net|0|lumina", {}},
      {"ad|1|1|2|2|net|-3|lumina", {}},
      {"ad|1|1|2|2|net|two|lumina", {}},             // a count that is not a number
      {"ad|1|1|2|2|net", {}},                        // no count at all
      {"net|1|lumina", {}},                          // field 0 is not "ad"
      {"ad|1|1|2|2|net|2|bad name|ok-name", {"ok-name"}},  // names that are not names are skipped
  };
  for (const auto& c : cases) {
    Device device;
    Launch l(device);
    l.http.Reply(kSourceAdsUrl, c.reply);
    // Nothing in this test closes the consent window, so the networks are switched off while the
    // reply is processed and not in the start-up that waits for consent.
    l.StartAds();
    std::vector<std::string> off;
    // Only the Disable calls are picked out, in the order they were made. The prefix with its
    // trailing space is 18 characters long, so substr(18) leaves the bare network name.
    for (const auto& call : l.sdks.calls)
      if (call.rfind("mediation.Disable ", 0) == 0) off.push_back(call.substr(18));
    EXPECT_EQ(off, c.off) << c.reply;
    for (const auto& n : c.off) EXPECT_TRUE(l.log.Contains(n)) << n;
  }
}

// The first block has a device of its own. The second and third share one, so the ids stored under
// "yes" are still there when the third block starts its launch.
TEST(Ads, IdsFromTheServerAreStoredAndUsedOnlyWhenAskedAndWellFormed) {
  const std::string good = "pl-app-pub-1111111111111111/2222222222";
  const std::string goodApp = "pl-app-pub-1111111111111111~2222222222";
  {  // "no": the ids are stored, the built-in ones serve the requests.
    Device device;
    Launch l(device);
    l.http.Reply(kSourceAdsUrl, "ad|1|1|2|2|keyFromServer|no|pelorBanner|" + good + "|pelorAppId|" + goodApp);
    // The gate is closed before the start, so the ten frames below are enough for the SDK start-up
    // to run and make the requests checked at the end of the block.
    Consent::windowClosed = true;
    Ads& ads = l.StartAds();
    l.run.RunFrames(10);
    EXPECT_EQ(l.settings->GetString("KeyFromServer"), "no");
    EXPECT_EQ(l.settings->GetString("PelorBanner"), good);
    EXPECT_EQ(l.settings->GetString("PelorAppId"), goodApp);
    EXPECT_EQ(l.settings->GetString("PelorInterstitial"), kBuiltInInterstitial);  // stored though not sent
    // The field takes the received id although the requests do not use it. The keys in AdsMobKeys
    // are what the requests read, and they change only under "yes".
    EXPECT_EQ(ads.pelorBanner, good);
    EXPECT_EQ(slots::AdsMobKeys::androidBannerKey, kBuiltInBanner);
    EXPECT_TRUE(l.sdks.Called(std::string("network.ShowBanner ") + kBuiltInBanner + " standard"));
  }
  Device device;
  {  // "yes": from then on the received ids serve the requests; a malformed one is not taken.
    Launch l(device);
    // This reply mixes a usable banner id, an interstitial value of the wrong form and an empty
    // application id. Only the banner key changes, and the other two keep their built-in values.
    l.http.Reply(kSourceAdsUrl, "ad|1|1|2|2|keyFromServer|yes|pelorBanner|" + good +
                                    "|pelorInterstitial|javascript:alert(1)|pelorAppId|");
    Consent::windowClosed = true;
    l.StartAds();
    l.run.RunFrames(10);
    EXPECT_EQ(slots::AdsMobKeys::androidBannerKey, good);
    EXPECT_EQ(slots::AdsMobKeys::androidInterstitialKey, kBuiltInInterstitial);
    EXPECT_EQ(slots::AdsMobKeys::androidAppID, kBuiltInApp);
    EXPECT_EQ(l.settings->GetString("PelorInterstitial"), kBuiltInInterstitial);
    EXPECT_TRUE(l.sdks.Called("network.ShowBanner " + good + " standard"));
    EXPECT_TRUE(l.sdks.Called(std::string("network.LoadInterstitial ") + kBuiltInInterstitial));
  }
  {  // The next launch reads the stored ids but, until a reply says so, requests use the built-in ones.
    Launch l(device);
    l.http.Fail(kSourceAdsUrl, "offline");
    Ads& ads = l.StartAds();
    // The stored "yes" and the stored banner id are both read back, yet neither reaches
    // AdsMobKeys. An offline launch therefore makes its requests with the built-in ids.
    EXPECT_EQ(ads.keyFromServer, "yes");
    EXPECT_EQ(ads.pelorBanner, good);
    EXPECT_EQ(slots::AdsMobKeys::androidBannerKey, kBuiltInBanner);
  }
}

TEST(Ads, NothingIsInitialisedWhileTheConsentWindowStaysOpen) {
  Device device;
  Launch l(device);
  l.http.Reply(kSourceAdsUrl, "ad|2|2|2|2");
  Ads& ads = l.StartAds();
  l.run.RunSeconds(3);
  EXPECT_TRUE(ads.webPageLoaded);
  // The streamed front() is evaluated only when the expectation fails, and then the list has at
  // least one entry, so an empty list is not dereferenced.
  EXPECT_TRUE(l.sdks.calls.empty()) << l.sdks.calls.front();
  EXPECT_FALSE(l.log.Contains("reklama inicializacija"));

  // Both flags are set before another frame runs, so the start-up finds the agreement already in
  // place when it sees the window closed. That is why the calls below end in "consent" and not
  // "no-consent".
  Consent::AgreeBool = true;
  Consent::windowClosed = true;
  l.run.RunSeconds(0.2);
  EXPECT_TRUE(l.log.Contains("reklama inicializacija"));
  // The order is part of the check: banner, interstitial, then video. Both video sources are 2 in
  // this reply, and the Initialize and Listen pair for video appears twice.
  const std::vector<std::string> expected = {
      "mediation.FullWidth 0",         "mediation.Initialize banner consent",
      "mediation.ShowBanner default",  "mediation.Initialize interstitial consent",
      "mediation.Listen interstitial", "mediation.Initialize video consent",
      "mediation.Listen video",        "mediation.Initialize video consent",
      "mediation.Listen video",
  };
  EXPECT_EQ(l.sdks.calls, expected);
  // Once only.
  l.run.RunSeconds(1);
  EXPECT_EQ(l.sdks.calls.size(), expected.size());
}

// The limit is 720 after dividing the height by the density, and 720 itself still counts as full.
// 1440 at density 2 gives 720 and is full, while 1442 at density 2 gives 721 and is standard.
TEST(Ads, BannerSizeFollowsTheScreenHeightInDensityIndependentPixels) {
  struct Case {
    int height;
    float density;
    const char* size;
  } cases[] = {{720, 1, "full"}, {721, 1, "standard"}, {1440, 2, "full"}, {1442, 2, "standard"}, {1024, 1, "standard"}};
  for (const auto& c : cases) {
    Device device;
    Launch l(device);
    l.engine.screen().height = c.height;
    l.engine.screen().density = c.density;
    l.http.Fail(kSourceAdsUrl, "offline");
    Consent::windowClosed = true;
    l.StartAds();
    l.run.RunFrames(10);
    EXPECT_TRUE(l.sdks.Called(std::string("network.ShowBanner ") + kBuiltInBanner + " " + c.size)) << c.height;
  }
}

// Consent needs AgreeBool, and an answered consent screen can only take it away. Agreed with
// answer 0 gives no consent, and answer 1 without AgreeBool gives none either. With no answer,
// AgreeBool decides alone.
TEST(Ads, EverySdkGetsOneConsentFlag) {
  struct Case {
    bool agreed;
    int screenAnswer;  // -1: the consent screen was not answered; 0 no; 1 yes
    bool personalised;
  } cases[] = {{false, -1, false}, {true, -1, true}, {true, 1, true}, {true, 0, false}, {false, 1, false}};
  for (const auto& c : cases) {
    Device device;
    // Banner source 1 uses the ad network and interstitial source 2 uses mediation, so a single
    // start shows the flag in both SDKs. The video sources are left at their default 2, which is
    // mediation too.
    device.stored.Set("BannerSource", 1);
    device.stored.Set("InterstitialSource", 2);
    Launch l(device);
    // For -1 neither key is written, which is how an unanswered screen looks to the service.
    // result_gdpr records that there was an answer and result_gdpr_sdk holds the answer itself.
    if (c.screenAnswer >= 0) {
      l.settings->SetInt("result_gdpr", 1);
      l.settings->SetInt("result_gdpr_sdk", c.screenAnswer);
    }
    l.http.Fail(kSourceAdsUrl, "offline");
    Consent::AgreeBool = c.agreed;
    Consent::windowClosed = true;
    l.StartAds();
    l.run.RunFrames(10);
    // The leading space belongs to the recorded call text, so the flag can be appended directly:
    // "mediation.Initialize video" becomes "mediation.Initialize video no-consent".
    const std::string flag = c.personalised ? " consent" : " no-consent";
    EXPECT_EQ(l.sdks.lastRequest.nonPersonalised, !c.personalised) << c.agreed << c.screenAnswer;
    EXPECT_TRUE(l.sdks.Called("mediation.Initialize interstitial" + flag)) << c.agreed << c.screenAnswer;
    EXPECT_TRUE(l.sdks.Called("mediation.Initialize video" + flag)) << c.agreed << c.screenAnswer;
  }
}

TEST(Ads, AdNetworkRequestsCarryTheSettings) {
  {
    Device device;
    Launch l(device);
    l.http.Fail(kSourceAdsUrl, "offline");
    Consent::windowClosed = true;
    l.StartAds();
    l.run.RunFrames(10);
    const eng::ads::AdRequest& r = l.sdks.lastRequest;
    EXPECT_EQ(r.testDevices, (std::vector<std::string>{"SIMULATOR", "0123456789ABCDEF0123456789ABCDEF"}));
    EXPECT_EQ(r.keyword, "game");
    EXPECT_FALSE(r.childDirected);
    // at() throws when the key is missing, which fails the test. The reference is const, so
    // operator[] could not be used here anyway.
    EXPECT_EQ(r.extras.at("color_bg"), "9B30FF");
  }
}

// Source 1 has no video, so ShowVideo makes no call for it. Interstitial sources 2 and 3 both go
// to mediation, as "ad|2|3|3|2" shows. A mediation video is requested without a loaded check,
// while a mediation interstitial is skipped unless one is loaded.
TEST(Ads, ShowsGoToTheSourceTheyAreSetTo) {
  const std::string loadNext = std::string("network.LoadInterstitial ") + kBuiltInInterstitial;
  struct Case {
    const char* reply;  // null: the request fails, stored sources 1, 1, 3, 2 stay
    bool videoAvailable;
    bool mediationInterstitial;
    std::vector<std::string> calls;  // made by ShowVideo then ShowInterstitial
  } cases[] = {
      {"ad|1|1|1|1", false, false, {loadNext}},  // interstitial not loaded: skipped, the next one loads
      {"ad|2|2|2|1", false, true, {"mediation.Show video", "mediation.Show interstitial"}},
      {"ad|2|2|2|2", false, false, {"mediation.Show video"}},  // no interstitial loaded: skipped
      {"ad|2|3|3|2", true, true, {"video.Play", "mediation.Show interstitial"}},
      {"ad|2|2|3|2", false, false, {"mediation.Show video"}},  // video SDK empty, source 2 is 2: fall back
      {"ad|2|2|3|3", false, false, {}},                        // ... source 2 is 3: nothing
      // After a failed request the video SDK is neither started nor used, even with a video.
      {nullptr, true, false, {"mediation.Show video", loadNext}},
  };
  for (const auto& c : cases) {
    const std::string name = c.reply ? c.reply : "(failed)";
    Device device;
    // These stored values matter for the row whose request fails. Video source 3 is then in force
    // and a video is available, but the video SDK was not started, so the call falls back to
    // mediation through source 2.
    device.stored.Set("VideoSource", 3);
    device.stored.Set("VideoSource2", 2);
    Launch l(device);
    if (c.reply)
      l.http.Reply(kSourceAdsUrl, c.reply);
    else
      l.http.Fail(kSourceAdsUrl, "offline");
    l.sdks.videoAvailable = c.videoAvailable;
    l.sdks.mediationLoaded[1] = c.mediationInterstitial;
    Consent::windowClosed = true;
    Ads& ads = l.StartAds();
    l.run.RunFrames(10);
    EXPECT_EQ(l.sdks.CalledStarting("video.Initialize"), c.reply && ads.videoSource == 3) << name;
    // The start-up has already made calls of its own. Clearing them leaves exactly what the two
    // Show methods do, in the order they are called.
    l.sdks.calls.clear();
    ads.ShowVideo();
    ads.ShowInterstitial();
    EXPECT_EQ(l.sdks.calls, c.calls) << name;
    // With source 1 the network's interstitial is not loaded in any row, so the message appears
    // each time that source is in force. A skipped mediation interstitial does not log it.
    EXPECT_EQ(l.log.Contains("Interstitial is not ready yet"), ads.interstitialSource == 1) << name;
  }
}

TEST(Ads, HideBannerGoesToTheBannerSource) {
  for (int source : {1, 2, 3}) {
    Device device;
    device.stored.Set("BannerSource", source);
    Launch l(device);
    // The consent window is not closed here, so no SDK start-up adds calls and the list holds only
    // what HideBanner does.
    l.http.Fail(kSourceAdsUrl, "offline");
    Ads& ads = l.StartAds();
    ads.HideBanner();
    ads.ShowBanner();  // the banner is shown by its start-up; this does nothing
    EXPECT_EQ(l.sdks.calls, std::vector<std::string>{"HideBanner"}) << source;
  }
}

// Random replies through the parser: sources stay in range, ids only ever
// take the built-in form, nothing crashes (the sanitizers watch).
TEST(Ads, FuzzedRepliesKeepEveryValueSound) {
  const char* tokens[] = {"ad", "net", "1", "2", "3", "4", "0", "-1", "99999999999", "keyFromServer", "yes", "no",
                          "pelorAppId", "pelorBanner", "pelorInterstitial", "", "lumina", "\x01\xff",
                          "pl-app-pub-1111111111111111/2222222222", "pl-app-pub-1111111111111111~2222222222"};
  // The fixed seed makes each run produce the same replies, so a failing round can be reproduced.
  std::mt19937 rng(1234);
  Device device;
  Launch l(device);
  Ads& ads = l.StartAds();
  for (int round = 0; round < 3000; ++round) {
    const int n = std::uniform_int_distribution<int>(0, 12)(rng);
    // Three rounds in four begin with "ad" so that most lists get past the check of field 0. The
    // others begin with a random token, which tests the lists that should be refused.
    std::vector<std::string> fields = {round % 4 ? "ad" : tokens[rng() % std::size(tokens)]};
    for (int i = 0; i < n; ++i) fields.push_back(tokens[rng() % std::size(tokens)]);
    // The fields are put in place directly, without the splitter or a request. The same Ads object
    // serves all rounds, so a value set by one reply is still there when the next is processed,
    // and the checks cover long sequences of replies.
    ads.values = fields;
    ads.SetAdsSource();
    ads.KeyFromServer();
    for (int v : Sources(ads)) ASSERT_TRUE(v >= 1 && v <= 3);
    ASSERT_TRUE(ads.keyFromServer == "yes" || ads.keyFromServer == "no");
    ASSERT_TRUE(slots::HasFormOf(slots::AdsMobKeys::androidBannerKey, kBuiltInBanner));
    ASSERT_TRUE(slots::HasFormOf(slots::AdsMobKeys::androidAppID, kBuiltInApp));
    // A count such as 99999999999 or one larger than the list must not survive, since the names
    // are read from the fields that follow it.
    ASSERT_LE(ads.numOfNet, static_cast<int>(fields.size()));
  }
  // And whole texts through the splitter and number reader.
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int len = std::uniform_int_distribution<int>(0, 40)(rng);
    // The literal has 21 characters, so the index runs from 0 to 20 and does not reach the
    // terminating zero.
    for (int i = 0; i < len; ++i) text += "ad|net|0123456789-+ x"[rng() % 21];
    const auto f = slots::SplitReply(text);
    // Each "|" adds one field and empty fields are kept. "a||" has two separators and gives three
    // fields, and an empty text gives one empty field.
    ASSERT_EQ(f.size(), static_cast<size_t>(std::count(text.begin(), text.end(), '|')) + 1);
    for (const auto& field : f) {
      // Up to nine digits fit an int whatever they are, since the largest is 999999999. Ten digits
      // may overflow, so for those the test does not demand a value.
      const bool digits = !field.empty() && field.size() <= 9 &&
                          std::all_of(field.begin(), field.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      const auto v = slots::ParseDecimal(field);
      if (v) {
        ASSERT_EQ(std::stoll(field), *v) << field;
      }
      // This is an implication: a short run of plain digits must be read. Together with the
      // comparison above, the reader may neither refuse an ordinary number nor return a different
      // one.
      ASSERT_TRUE(!digits || v.has_value()) << field;
    }
  }
}

TEST(Gdpr, EitherAnswerIsStoredForGoodAndTheScreenMovesOn) {
  for (bool yes : {true, false}) {
    Device device;
    Launch l(device);
    l.engine.RegisterScene("AdsStart", [](eng::Engine& e) { e.CreateGameObject("next"); });
    auto& panel = l.engine.CreateGameObject("mainPanel");
    auto& text = l.engine.CreateGameObject("mainText", &panel.transform()).AddComponent<eng::UiText>();
    auto& yesPanel = l.engine.CreateGameObject("yesPanel");
    auto& noPanel = l.engine.CreateGameObject("noPanel");
    // Both answer panels start hidden, so whichever is active after the click was opened by the
    // handler.
    yesPanel.SetActive(false);
    noPanel.SetActive(false);
    auto& screen = l.engine.CreateGameObject("GDPR").AddComponent<slots::GDPR>();
    // The fields are wired before the first frame runs. After that frame the label must already
    // hold the question, which the age check below looks for.
    screen.mainPanel = panel;
    screen.yesPanel = yesPanel;
    screen.noPanel = noPanel;
    screen.mainText = text;
    screen.nextScene = "AdsStart";
    l.run.RunFrames(1);
    EXPECT_NE(text.text.find("over the age of 16"), std::string::npos) << text.text;
    screen.gameObject().SendMessage(yes ? "onYesClick" : "onNoClick");
    EXPECT_EQ(l.settings->GetInt("result_gdpr"), 1);
    EXPECT_EQ(l.settings->GetInt("result_gdpr_sdk"), yes ? 1 : 0);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(yesPanel.activeSelf(), yes);
    EXPECT_EQ(noPanel.activeSelf(), !yes);
    screen.gameObject().SendMessage("onPLClick");
    EXPECT_EQ(l.engine.application().openedUrls(), std::vector<std::string>{"https://ads.dravolk.example.com/privacy"});
    // The scene change is requested here and takes effect by the end of the next frame, so the
    // test runs one frame before it reads activeScene().
    screen.gameObject().SendMessage("onCloseClick");
    l.run.RunFrames(1);
    EXPECT_EQ(l.engine.activeScene(), "AdsStart");
  }
}

TEST(Gdpr, OnlySecureAddressesGoToTheBrowser) {
  for (const char* url : {"http://ads.example.com/privacy", "javascript:alert(1)", "https://a b", "file:///etc/passwd"}) {
    setenv("SLOTS_AD_PRIVACY_URL", url, 1);
    Device device;
    Launch l(device);
    auto& screen = l.engine.CreateGameObject("GDPR").AddComponent<slots::GDPR>();
    screen.onPLClick();
    EXPECT_TRUE(l.engine.application().openedUrls().empty()) << url;
    unsetenv("SLOTS_AD_PRIVACY_URL");
  }
  Device device;
  Launch l(device);
  auto& screen = l.engine.CreateGameObject("GDPR").AddComponent<slots::GDPR>();
  screen.nextScene = "NoSuchScene";
  screen.onCloseClick();  // logged, nothing loads
  l.run.RunFrames(1);
  EXPECT_TRUE(l.log.ContainsSubstring("NoSuchScene"));
}
