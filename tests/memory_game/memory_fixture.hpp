#pragma once
// The scene "memorygame_qx" from its file, headless, with a stand-in slot
// scene to go back to. A picture count other than the shipped one is made by
// editing the file's Shuffle as it loads (pictures repeat the shipped art).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "memory_game/click_controller.hpp"
#include "memory_game/load_level_button.hpp"
#include "memory_game/logic.hpp"
#include "memory_game/memory_card.hpp"
#include "memory_game/memory_scene.hpp"
#include "memory_game/shuffle.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/render_components.hpp"
#include "platform/engine/scene_file.hpp"
#include "profile/handoff.hpp"

namespace slots::testing {

// Edits the Shuffle of the scene document (the first one on "Main Camera").
inline nlohmann::json& ShuffleOf(nlohmann::json& doc) {
  for (auto& o : doc["objects"])
    if (o["name"] == "Main Camera")
      for (auto& c : o["components"])
        if (c["component"] == "Shuffle") return c;
  throw std::runtime_error("no Shuffle in the scene file");
}

// Pictures 0 .. n-1 worth 100, 200, ... (n may be beyond the shipped art).
inline void SetPictures(nlohmann::json& doc, size_t pictures, size_t values) {
  nlohmann::json& s = ShuffleOf(doc);
  const nlohmann::json shipped = s["cards"];
  s["cards"] = nlohmann::json::array();
  s["value"] = nlohmann::json::array();
  for (size_t i = 0; i < pictures; ++i) s["cards"].push_back(shipped[i % shipped.size()]);
  for (size_t i = 0; i < values; ++i) s["value"].push_back(100 * static_cast<int>(i + 1));
}

class MemoryGame : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.random().Seed(7);
    RegisterMemoryGameTypes(engine);
    engine.RegisterScene(DefData::mainScene, [](eng::Engine& e) { e.CreateGameObject("SlotStandIn"); });
    MemoryScore::coins = 0;  // as the trip leaves it
  }

  // Loads the scene (with `pictures` pictures when given) and runs its first frames.
  void Load(std::optional<size_t> pictures = std::nullopt, uint64_t seed = 7) {
    engine.random().Seed(seed);
    if (!registered_ || pictures != pictures_) {
      pictures_ = pictures;
      eng::RegisterSceneFile(engine, "memory_under_test", kMemoryGameSceneFile, [p = pictures](nlohmann::json& doc) {
        if (p) SetPictures(doc, *p, *p);
      });
      registered_ = true;
    }
    engine.LoadSceneNow("memory_under_test");
    run.RunFrames(2);  // the deal, then the cards' own start
    Bind();
  }

  void Bind() {
    eng::GameObject* cam = engine.Find("Main Camera");
    ASSERT_NE(cam, nullptr);
    shuffle = cam->GetComponent<Shuffle>();
    logic = cam->GetComponent<Logic>();
    click = cam->GetComponent<ClickController>();
    camera = cam->GetComponent<eng::Camera>();
    ASSERT_TRUE(shuffle && logic && click && camera);
  }

  std::vector<MemoryCard*> Cards() {
    std::vector<MemoryCard*> out;
    for (auto& r : shuffle->allMemoryCard) out.push_back(r.get());
    return out;
  }
  // The cards of one picture, in dealing order.
  std::vector<MemoryCard*> CardsOf(int picture) {
    std::vector<MemoryCard*> out;
    for (MemoryCard* c : Cards())
      if (c->cardnumber == picture) out.push_back(c);
    return out;
  }

  eng::Vec2 ScreenOf(eng::Vec3 world) {
    const eng::Vec3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
  }
  // A press and release on the card, through the pointer and the ray; then
  // its turn plays out (a card standing on its edge mid-turn may hide a
  // neighbour from the ray, as on the phone).
  void Tap(const MemoryCard* c) {
    TapAt(ScreenOf(c->transform().position()));
    run.RunSeconds(0.5);
  }
  void TapAt(eng::Vec2 p) {
    engine.input().InjectTap(p);
    run.RunFrames(2);
  }
  void BackKey() {
    engine.input().InjectKey(eng::Key::Escape);
    run.RunFrames(2);
  }

  eng::GameObject* FindAny(const std::string& name) {
    for (eng::GameObject* go : engine.AllObjects())
      if (go->name == name) return go;
    return nullptr;
  }
  bool Shown(const std::string& name) {
    eng::GameObject* go = FindAny(name);
    return go && go->activeInHierarchy();
  }

  static eng::Color PictureColor(MemoryCard* c) { return c->PictureMaterial()->color; }
  // The picture side faces down on a card at rest, up once it has turned.
  static bool FaceUp(MemoryCard* c) { return c->transform().up().y < -0.99f; }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  Shuffle* shuffle = nullptr;
  Logic* logic = nullptr;
  ClickController* click = nullptr;
  eng::Camera* camera = nullptr;

 private:
  bool registered_ = false;
  std::optional<size_t> pictures_;
};

}  // namespace slots::testing
