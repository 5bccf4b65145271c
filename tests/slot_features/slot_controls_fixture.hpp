#pragma once
// A headless "Plomvale" driven the way a player drives it: taps at the
// buttons' screen positions (slot buttons projected through the slot
// camera, screen buttons at the middle of their rectangles), the back key,
// and the fixed-step clock.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace slots::testing {

class SlotControls : public ::testing::Test {
 protected:
  using F = ButtonInfo::FunctionType;

  void SetUp() override {
    engine.random().Seed(11);
    engine.clock().SetFixed(*eng::DateTime::Make(2026, 3, 14, 12));
    RegisterPlomvaleScene(engine);
    engine.LoadSceneNow(kPlomvaleSceneName);
    run.RunFrames(1);  // the start routine
    m = engine.FindObjectOfType<OrventSlots>();
    ASSERT_NE(m, nullptr);
    u = m->userData.get();
    ASSERT_NE(u, nullptr);
    u->coins = 100000;
    u->fluxCoins = u->coins;
  }

  // The first slot button of a kind.
  ButtonInfo& Button(F type) {
    for (ButtonInfo& b : m->buttonInfo)
      if (b.functionType == type) return b;
    ADD_FAILURE() << "no button of type " << FunctionTypeName(type);
    return m->buttonInfo.front();
  }

  // Where a world point shows on the screen, through the slot camera.
  eng::Vec2 ScreenOf(eng::Vec3 world) {
    const eng::Camera* cam = m->slotCamera->GetComponent<eng::Camera>();
    const eng::Vec3 p = cam->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  eng::Vec2 ScreenOf(F type) { return ScreenOf(Button(type).sprite->transform().position()); }

  // The middle of a screen button (an object of the screen UI, by name).
  eng::Vec2 UiPoint(const std::string& name) {
    eng::GameObject* go = FindAny(name);
    if (!go) {
      ADD_FAILURE() << "no object " << name;
      return {};
    }
    const eng::Rect r = go->GetComponent<eng::RectTransformData>()->ScreenRect(
        {static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)});
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }

  // Any object by name, shown or hidden.
  eng::GameObject* FindAny(const std::string& name) {
    for (eng::GameObject* go : engine.AllObjects())
      if (go->name == name) return go;
    return nullptr;
  }

  // A tap as a phone gives it (touches also act as the pointer once the
  // scene has started); two frames: down, then up.
  void Tap(eng::Vec2 at) {
    engine.input().InjectTouchTap(at);
    run.RunFrames(2);
  }
  void Tap(F type) { Tap(ScreenOf(type)); }
  void TapUi(const std::string& name) { Tap(UiPoint(name)); }
  void Back() {
    engine.input().InjectKey(eng::Key::Escape);
    run.RunFrames(2);
  }

  static bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }
  std::string Label(const char* display) {
    eng::GameObject* go = FindAny(display);
    return go ? go->GetComponent<eng::TextLabel>()->text : "<none>";
  }

  bool Settle(double maxSeconds = 20) {
    return run.RunUntil([&] { return !m->spinning; }, maxSeconds);
  }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  OrventSlots* m = nullptr;
  UserData* u = nullptr;
};

}  // namespace slots::testing
