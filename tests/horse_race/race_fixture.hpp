#pragma once
// A small race stage built in code: six runners standing at x = 0 on a track
// 14 long, the start line at 0 and the finish line at 10, the race
// controller with its seven labels, panels and collect control, and a
// camera that follows. Runners are moved by hand (CrossLine) where a test
// needs a given order; the stand-in "Plomvale" is where the way home leads.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "horse_race/camera_follow_horse.hpp"
#include "horse_race/game.hpp"
#include "horse_race/horse.hpp"
#include "horse_race/track_manager.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/render_components.hpp"
#include "profile/handoff.hpp"

namespace slots::testing {

inline constexpr std::array<const char*, 6> kStageNames = {"Blue", "Cyan", "Green", "Pink", "Red", "Yellow"};

class RaceStage : public ::testing::Test {
 protected:
  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  eng::LogCapture log{engine.log()};
  Game* game = nullptr;
  std::array<Horse*, 6> horses{};
  CameraFollowHorse* follower = nullptr;

  void SetUp() override {
    BetScore::coins = 0;
    BetScore::isBetGame = false;
    engine.random().Seed(7);
    engine.RegisterScene("Plomvale", [](eng::Engine& e) { e.CreateGameObject("SlotStandIn"); });
    engine.RegisterScene("RaceStage", [](eng::Engine& e) { Build(e); });
    Load();
  }
  void TearDown() override {
    BetScore::coins = 0;
    BetScore::isBetGame = false;
  }

  void Load() {
    engine.LoadSceneNow("RaceStage");
    game = engine.FindObjectOfType<Game>();
    ASSERT_NE(game, nullptr);
    for (size_t i = 0; i < horses.size(); ++i) horses[i] = game->HorsesInfo[i].HorseScripts.get();
    follower = engine.FindObjectOfType<CameraFollowHorse>();
    run.RunFrames(1);  // Start
  }

  static void Build(eng::Engine& e) {
    auto& start = e.CreateGameObject("Start");
    start.tag = "StartLine";
    auto& finish = e.CreateGameObject("Finish");
    finish.tag = "FinishLine";
    finish.transform().SetPosition({10, 0, 0});

    auto& track = e.CreateGameObject("Track");
    auto& piece = e.CreateGameObject("Piece", &track.transform());
    piece.AddComponent<eng::SpriteRenderer>().sprite = eng::Sprite("race_track", {14, 3}, {0, 0.5f});
    track.AddComponent<TrackManager>();

    auto& cam = e.CreateGameObject("Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({3, 0, -10});
    cam.AddComponent<eng::Camera>();
    auto& follow = cam.AddComponent<CameraFollowHorse>();

    auto& controller = e.CreateGameObject("Race");
    Game& g = controller.AddComponent<Game>();
    auto& runners = e.CreateGameObject("Horses");
    for (size_t i = 0; i < kStageNames.size(); ++i) {
      auto& go = e.CreateGameObject(std::string("Horse") + kStageNames[i], &runners.transform());
      go.transform().SetLocalPosition({0, static_cast<float>(i) * -0.5f, 0});
      Horse& h = go.AddComponent<Horse>();
      h.Name = kStageNames[i];
      h.MinimapColor = eng::Color{0.1f * static_cast<float>(i), 0.5f, 1, 1};
      h.collisionSphere.Radius = 0.5f;
      g.HorsesInfo.push_back({&h});
    }
    auto label = [&](const std::string& name, eng::Transform* parent) {
      auto& go = e.CreateGameObject(name, parent);
      return eng::Ref<eng::UiText>(&go.AddComponent<eng::UiText>());
    };
    auto& results = e.CreateGameObject("Results");
    for (int i = 0; i < 6; ++i) g.FinishText.push_back(label("Place" + std::to_string(i + 1), &results.transform()));
    auto& youWin = e.CreateGameObject("YouWin");
    g.FinishText.push_back(label("Winnings", &youWin.transform()));
    auto& collect = e.CreateGameObject("Collect");
    auto& buttons = e.CreateGameObject("Buttons");
    g.TextOn = &results;
    g.youWinText = &youWin;
    g.buttoncollect = &collect;
    g.ButtonHorseOff = &buttons;
    g.Horse = &runners;
    g.CameraFollowerScript = &follow;
    g.MinimapItem.name = "MinimapItem";
    g.MinimapItem.normal.background = "gui.solid";
    results.SetActive(false);
    youWin.SetActive(false);
    collect.SetActive(false);
  }

  // Puts a runner's nose over the finish line in the next frame's step.
  void CrossLine(size_t i) { horses[i]->newPos.x = 10; }
  void CrossAndRun(std::initializer_list<size_t> list) {
    for (size_t i : list) CrossLine(i);
    run.RunFrames(2);  // the runners step, then the race sees them
  }
  bool Shown(const eng::Ref<eng::GameObject>& go) const { return go && go->activeInHierarchy(); }
  std::string Label(size_t i) const { return game->FinishText[i]->text; }
};

}  // namespace slots::testing
