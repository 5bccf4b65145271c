#pragma once
// The wheel scene "demo" as the game registers it, headless: the real scene
// file, the real Box2D world, taps on its screen buttons and a fixed clock.
// A test may hand the scene its own wheel setup before loading it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/game_session.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/handoff.hpp"
#include "wheel/chunk_slice.hpp"
#include "wheel/spin_wheel.hpp"
#include "wheel/spin_wheel_setup.hpp"
#include "wheel/ui_manager.hpp"

namespace Rondavix::testing {

// A setup record with 16 rewards of one type; quantities 100, 200, ... 1600
// unless given.
inline std::string SetupJson(bool freeTurn, bool paidTurn, const char* type = "Coin", int cost = 300,
                             std::vector<int> quantities = {}) {
  std::string items;
  for (int i = 0; i < kWheelSlices; ++i) {
    const int q = quantities.empty() ? 100 * (i + 1) : quantities[static_cast<size_t>(i)];
    items += std::string(i ? "," : "") + "{\"rewardSprite\": \"wheel_coins_one\", \"rewardQuantity\": " +
             std::to_string(q) + ", \"rewardType\": \"" + type + "\"}";
  }
  return "{\"rewarItem\": [" + items + "], \"speed\": 4, \"spinTurnCost\": " + std::to_string(cost) +
         ", \"freeTurn\": " + (freeTurn ? "true" : "false") + ", \"paidTurn\": " + (paidTurn ? "true" : "false") +
         "}";
}

class WheelStage : public ::testing::Test {
 protected:
  void SetUp() override {
    SpinWheelSetup::ForgetInstance();
    slots::WheelScore::coins = 0;
    engine.random().Seed(5);
    engine.clock().SetFixed(*eng::DateTime::Make(2026, 3, 14, 12, 0, 0, 0, eng::DateTimeKind::Local));
    slots::RegisterGameScenes(engine);
  }
  void TearDown() override { SpinWheelSetup::ForgetInstance(); }

  // Loads "demo" (with this setup record instead of the shipped one) and runs its first frame.
  void Load(const std::optional<std::string>& setup = std::nullopt) {
    if (setup) engine.resources().PutGenerated(std::string(kWheelSetupResource) + ".json", *setup);
    engine.LoadSceneNow("demo");
    run.RunFrames(1);
    wheel = SpinWheel::Instance(engine);
    ui = UIManager::Instance(engine);
    ASSERT_NE(wheel, nullptr);
    ASSERT_NE(ui, nullptr);
  }

  eng::GameObject* FindAny(const std::string& path) {
    for (eng::GameObject* go : engine.AllObjects()) {
      std::string p = go->name;
      for (eng::Transform* t = go->transform().parent(); t; t = t->parent()) p = t->gameObject().name + "/" + p;
      if (p == path) return go;
    }
    return nullptr;
  }
  bool Shown(const std::string& path) {
    eng::GameObject* go = FindAny(path);
    return go && go->activeInHierarchy();
  }
  std::string Label(const std::string& path) {
    eng::GameObject* go = FindAny(path);
    auto* t = go ? go->GetComponent<eng::UiText>() : nullptr;
    return t ? t->text : "<no label " + path + ">";
  }
  eng::Button* ButtonAt(const std::string& path) {
    eng::GameObject* go = FindAny(path);
    return go ? go->GetComponent<eng::Button>() : nullptr;
  }
  // A tap on a screen button, as a player gives it: down, then up.
  void Tap(const std::string& path) {
    eng::GameObject* go = FindAny(path);
    ASSERT_NE(go, nullptr) << path;
    const eng::Rect r = go->GetComponent<eng::RectTransformData>()->ScreenRect(
        {static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)});
    engine.input().InjectTap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    run.RunFrames(2);
  }
  // Runs until the turn under way has ended.
  bool ToTheEnd(double maxSeconds = 11) { return run.RunUntil([&] { return !wheel->spinning; }, maxSeconds); }

  ChunkSlice& Slice(int i) { return *wheel->chunkSlices.at(static_cast<size_t>(i)).get(); }
  float Angle() const { return wheel->transform().localEulerAngles().z; }
  static float Mod360(float a) {
    float m = std::fmod(a, 360.0f);
    return m < 0 ? m + 360.0f : m;
  }
  const SpinWheelSetup& Record() { return SpinWheelSetup::Instance(engine.resources(), engine.log()); }

  static constexpr const char* kFreeSpin = "Canvas/FreeTurn/Spin Button";
  static constexpr const char* kPaidSpin = "Canvas/PaidTurn/Spin Button";
  static constexpr const char* kCollect = "Canvas/CollectButton";
  static constexpr const char* kTimer = "Canvas/TurnTimer";

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  SpinWheel* wheel = nullptr;
  UIManager* ui = nullptr;
};

}  // namespace Rondavix::testing
