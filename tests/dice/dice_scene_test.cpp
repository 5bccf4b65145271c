// The scene "demoDice" from its file, headless with the real physics: the
// start prompt, one throw per visit on a tap in the game area, the win once
// the dice lie still, the back control and the back key, and a later visit
// that starts without the earlier visit's dice.
#include <gtest/gtest.h>

#include "dice/app_demo.hpp"
#include "dice/dice.hpp"
#include "dice/dice_scene.hpp"
#include "dice/die.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/audio.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/scene_file.hpp"
#include "platform/engine/ui_components.hpp"
#include "platform/physics3d/physics3d.hpp"
#include "profile/handoff.hpp"

namespace slots {
namespace {

class DiceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Dice::ForgetEarlierRolls();
    MemoryScore::coins = 0;
    engine.random().Seed(5);
    RegisterDiceScene(engine);
    eng::RegisterSceneFile(engine, kDiceSceneName, kDiceSceneFile);
    engine.RegisterScene("Plomvale", [](eng::Engine& e) { e.CreateGameObject("Slot"); });
    engine.LoadSceneNow(kDiceSceneName);
    run.RunFrames(1);
    app = engine.FindObjectOfType<AppDemo>();
    ASSERT_NE(app, nullptr);
  }
  void TearDown() override {
    Dice::ForgetEarlierRolls();
    MemoryScore::coins = 0;
  }

  void Tap(eng::Vec2 at) {
    engine.input().InjectTap(at);
    run.RunFrames(1);
  }
  void TapTable() { Tap({300, 600}); }
  bool Settled() { return app->diceRolledFlag && !Dice::rolling; }
  eng::Vec3 Gravity() { return engine.services().Get<eng::Physics3DWorld>().gravity(); }
  bool Shown(const char* name) {
    eng::GameObject* go = engine.Find(name);
    return go && go->activeInHierarchy();
  }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  AppDemo* app = nullptr;
};

TEST_F(DiceScene, TheSceneStartsWithItsGameAreaGravityCameraAndPrompt) {
  EXPECT_EQ(app->GameAreaRect, (eng::Rect{30, 30, 540, 964}));
  EXPECT_EQ(Gravity(), (eng::Vec3{0, -60, 0}));
  EXPECT_FLOAT_EQ(engine.Find("camera")->GetComponent<eng::Camera>()->aspect(), 0.5859375f);
  // The start box: x 60, width 360, centred on 400 of the 480 x 800 canvas, scaled to the screen.
  const auto boxes = engine.gui().drawList().All(eng::GuiCommandKind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0]->style, "startBtn");
  EXPECT_NEAR(boxes[0]->rect.x, 60 * 600 / 480.0f, 0.01f);
  EXPECT_NEAR(boxes[0]->rect.width, 360 * 600 / 480.0f, 0.01f);
  EXPECT_NEAR(boxes[0]->rect.y + boxes[0]->rect.height / 2, 400 * 1024 / 800.0f, 0.01f);
  EXPECT_TRUE(Shown("StartText"));
  EXPECT_FALSE(Shown("EndText"));
}

TEST_F(DiceScene, OneTapInTheGameAreaThrowsTwoDiceThatSettleAndPay) {
  Tap({10, 500});  // outside the game area (30 pixels in from every edge)
  EXPECT_FALSE(app->diceRolledFlag);
  EXPECT_TRUE(Dice::allDice.empty());
  EXPECT_FALSE(Shown("TapHereText"));  // any tap takes the hint away

  Tap({30, 30});  // the edges count as inside
  EXPECT_TRUE(app->diceRolledFlag);
  ASSERT_EQ(Dice::allDice.size(), 2u);
  EXPECT_TRUE(engine.Find("RollAudio")->GetComponent<eng::AudioSource>()->isPlaying());
  const eng::GameObject* first = Dice::allDice[0].gameObject.get();
  TapTable();  // a second tap does nothing
  ASSERT_EQ(Dice::allDice.size(), 2u);
  EXPECT_EQ(Dice::allDice[0].gameObject.get(), first);
  EXPECT_TRUE(engine.gui().drawList().All(eng::GuiCommandKind::Box).empty());

  ASSERT_TRUE(run.RunUntil([&] { return Settled(); }, 6));
  const int32_t value = Dice::Value("");
  for (const RollingDie& rd : Dice::allDice) {
    EXPECT_GE(rd.die->value, 1);
    EXPECT_LE(rd.die->value, 6);
  }
  EXPECT_EQ(value, 1000 * (Dice::allDice[0].die->value + Dice::allDice[1].die->value));
  run.RunFrames(1);
  EXPECT_EQ(engine.Find("ScoreText")->GetComponent<eng::UiText>()->text, std::to_string(value));
  EXPECT_TRUE(Shown("EndText"));
  EXPECT_FALSE(Shown("StartText"));
  EXPECT_TRUE(engine.Find("WinAudio")->GetComponent<eng::AudioSource>()->isPlaying());
  EXPECT_FALSE(app->canPlayWinAudio);  // once

  TapTable();  // still one throw per visit
  EXPECT_EQ(Dice::Value(""), value);
  EXPECT_EQ(Dice::allDice.size(), 2u);
}

TEST_F(DiceScene, AFingerThrowsTheDiceWhenTheSceneIsTheFirstOneShown) {
  // No slot ran before: nothing else has let touches press like the pointer.
  engine.input().InjectTouchTap({300, 600});
  run.RunFrames(3);
  EXPECT_TRUE(app->diceRolledFlag);
  EXPECT_EQ(Dice::allDice.size(), 2u);
}

TEST_F(DiceScene, BackBeforeTheDiceSettleHandsOverWhatWasReadSoFar) {
  TapTable();
  run.RunSeconds(0.3);  // the first die is in the air, the second still queued
  ASSERT_TRUE(Dice::rolling);
  const int32_t soFar = Dice::Value("");
  app->Back();
  EXPECT_DOUBLE_EQ(MemoryScore::coins, soFar);
  EXPECT_EQ(Gravity(), (eng::Vec3{0, -9.81f, 0}));
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), "Plomvale");
}

TEST_F(DiceScene, TheBackKeyLeavesOnlyWhileNoDiceRoll) {
  TapTable();
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(2);
  EXPECT_EQ(engine.activeScene(), kDiceSceneName);
  ASSERT_TRUE(run.RunUntil([&] { return Settled(); }, 6));
  const int32_t value = Dice::Value("");
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(2);
  EXPECT_EQ(engine.activeScene(), "Plomvale");
  EXPECT_DOUBLE_EQ(MemoryScore::coins, value);
}

TEST_F(DiceScene, TheBackControlLeavesWithTheWin) {
  TapTable();
  ASSERT_TRUE(run.RunUntil([&] { return Settled(); }, 6));
  const int32_t value = Dice::Value("");
  Tap({60, 1024 - 60});  // the back button, top left
  run.RunFrames(1);
  EXPECT_EQ(engine.activeScene(), "Plomvale");
  EXPECT_DOUBLE_EQ(MemoryScore::coins, value);
}

TEST_F(DiceScene, ALaterVisitStartsWithoutTheEarlierVisitsDice) {
  TapTable();
  ASSERT_TRUE(run.RunUntil([&] { return Settled(); }, 6));
  ASSERT_GT(Dice::Value(""), 0);
  engine.ExitScene("Plomvale");
  run.RunFrames(1);
  engine.LoadSceneNow(kDiceSceneName);
  run.RunFrames(1);
  app = engine.FindObjectOfType<AppDemo>();
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(Dice::allDice.empty());
  EXPECT_FALSE(Dice::rolling);
  // Back before a throw hands over nothing.
  app->Back();
  EXPECT_DOUBLE_EQ(MemoryScore::coins, 0);
}

}  // namespace
}  // namespace slots
