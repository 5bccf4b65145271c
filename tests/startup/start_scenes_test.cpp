// The start-up scenes as their files lay them out: the start scene's route,
// the consent screen's way on, the splash and the loading bar into the slot.
#include <gtest/gtest.h>

#include "platform/engine/ui_components.hpp"
#include "support/press_button.hpp"
#include "startup/start_scenes.hpp"
#include "startup_fixture.hpp"

using namespace startup_test;

namespace {

bool Press(eng::Engine& e, const char* path) { return testing_support::PressButton(e, path); }

}  // namespace

TEST(StartScene, GoesToTheConsentScreenUntilItHasBeenAnswered) {
  struct Case {
    const char* what;
    int stored;  // -1: no "result_gdpr" at all
    const char* next;
  } cases[] = {
      {"never asked", -1, "GDPR"},
      {"stored 0", 0, "GDPR"},
      {"answered", 1, slots::kAdsStartupSceneName},
      {"any other value", 7, slots::kAdsStartupSceneName},
  };
  for (const auto& c : cases) {
    Game g;
    if (c.stored >= 0) g.settings->SetInt("result_gdpr", c.stored);
    g.engine.LoadSceneNow(slots::kStartSceneName);
    g.run.RunFrames(1);
    EXPECT_EQ(g.engine.activeScene(), c.next) << c.what;
  }
}

TEST(StartScene, AFreshPlayerPassesConsentSplashAndBarIntoTheSlotAndSkipsConsentNextTime) {
  Game g;
  g.engine.LoadSceneNow(slots::StartSceneName());
  g.run.RunFrames(2);
  ASSERT_EQ(g.engine.activeScene(), "GDPR");
  ASSERT_TRUE(Press(g.engine, "Canvas/MainPanel/YesButton"));
  ASSERT_TRUE(Press(g.engine, "Canvas/YesPanel/ContinueButton"));
  g.run.RunFrames(1);
  EXPECT_EQ(g.engine.activeScene(), slots::kAdsStartupSceneName);
  g.run.RunFrames(2);
  EXPECT_EQ(g.engine.activeScene(), slots::kLoadingSceneName);
  ASSERT_TRUE(g.run.RunUntil([&] { return g.engine.activeScene() == "Plomvale"; }, 5));
  // The splash started no advertising: the ad service comes with the profile, in the slot.
  EXPECT_FALSE(g.log.ContainsSubstring("reklama inicializacija"));

  Game next;
  next.settings->SetInt("result_gdpr", g.settings->GetInt("result_gdpr"));
  next.engine.LoadSceneNow(slots::StartSceneName());
  next.run.RunFrames(3);
  EXPECT_EQ(next.engine.activeScene(), slots::kLoadingSceneName);
}

TEST(LoadingBar, SaysAwakeFillsAtItsSpeedAndIsFullBeforeTheSlotLoads) {
  Game g;
  g.engine.LoadSceneNow(slots::kLoadingSceneName);
  auto* bar = g.engine.FindObjectOfType<slots::LobbyX>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->LoadingBar.get(), nullptr);
  const float speed = bar->speed;
  g.run.RunFrames(1);
  EXPECT_TRUE(g.log.Contains("awake"));
  float lastFill = 0;
  double elapsed = 0;
  int frames = 0;
  while (g.engine.activeScene() == slots::kLoadingSceneName && frames < 10000) {
    eng::Image* image = g.engine.FindObjectOfType<slots::LobbyX>()->LoadingBar.get();
    lastFill = image->fillAmount;
    g.run.RunFrames(1);
    elapsed += 1.0 / 60.0;
    ++frames;
  }
  EXPECT_EQ(g.engine.activeScene(), "Plomvale");
  // Full (or a step above) on the last frame before the slot: never cut short.
  EXPECT_GE(lastFill, 1.0f);
  EXPECT_LE(lastFill, 1.0f + speed / 60.0f / 100.0f + 1e-4f);
  EXPECT_NEAR(elapsed, 100.0 / speed, 3.0 / 60.0);
}
