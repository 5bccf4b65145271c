// House advertising as the window shows it: a banner across the bottom of
// the game, an interstitial over the whole screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "offscreen_fixture.hpp"
#include "platform/ads/house_ads.hpp"
#include "platform/http/fake_http_client.hpp"

namespace {

using slots_test::Rgb;

class HouseAdsRender : public slots_test::OffscreenTest {
 protected:
  void Fill() {
    http->Reply("http://house/*", "fill|pelor|one|Play One|#C02030");
    // The creative's picture: white, with a blue square in its middle.
    http->Reply("http://house/slots/house/creative/one.svg",
                "<svg xmlns='http://www.w3.org/2000/svg' width='300' height='50'><rect width='300' height='50' fill='#ffffff'/>"
                "<rect x='125' width='50' height='50' fill='#0000ff'/></svg>");
    house = &engine->services().Add<eng::ads::HouseAds>(*engine, http, "http://house");
    AddCamera(eng::Color::Black());
  }
  std::shared_ptr<eng::FakeHttpClient> http = std::make_shared<eng::FakeHttpClient>();
  eng::ads::HouseAds* house = nullptr;
};

}  // namespace

TEST_F(HouseAdsRender, ABannerAcrossTheBottomAndAnInterstitialOverEverything) {
  Fill();
  house->network().ShowBanner("unit", eng::ads::BannerSize::FullWidth, {});
  Frame();
  ASSERT_TRUE(house->bannerShown());
  // The creative's colour at once; its picture once it has come in.
  const Rgb first = At({5, 25});
  EXPECT_GT(first.r, 150);
  EXPECT_LT(first.b, 100);
  Frame();
  Frame();
  if (const char* out = std::getenv("SLOTS_TEST_PICTURES")) runner->SavePng(std::string(out) + "/banner.png", nullptr);
  EXPECT_RGB_NEAR(At({300, 25}), 0, 0, 255, 40);   // the picture's middle
  EXPECT_RGB_NEAR(At({200, 25}), 255, 255, 255, 40);
  EXPECT_LT(At({300, 200}).r, 30);  // the game's picture above it

  house->network().LoadInterstitial("unit", {});
  Frame();
  house->network().ShowInterstitial();
  Frame();
  if (const char* out = std::getenv("SLOTS_TEST_PICTURES")) runner->SavePng(std::string(out) + "/interstitial.png", nullptr);
  for (eng::Vec2 p : {eng::Vec2{300, 500}, eng::Vec2{20, 1000}, eng::Vec2{580, 300}}) EXPECT_GT(At(p).r, 100);
}
