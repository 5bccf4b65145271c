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
  Frame();
  ASSERT_TRUE(house->bannerShown());
  if (const char* out = std::getenv("SLOTS_TEST_PICTURES")) runner->SavePng(std::string(out) + "/banner.png", nullptr);
  const Rgb banner = At({300, 10});
  EXPECT_GT(banner.r, 100);
  EXPECT_LT(banner.b, 100);
  const Rgb above = At({300, 200});
  EXPECT_LT(above.r, 30);  // the game's picture above it

  house->network().LoadInterstitial("unit", {});
  Frame();
  house->network().ShowInterstitial();
  Frame();
  if (const char* out = std::getenv("SLOTS_TEST_PICTURES")) runner->SavePng(std::string(out) + "/interstitial.png", nullptr);
  for (eng::Vec2 p : {eng::Vec2{300, 500}, eng::Vec2{20, 1000}, eng::Vec2{580, 300}}) EXPECT_GT(At(p).r, 100);
}
