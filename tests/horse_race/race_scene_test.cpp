// The scene "HorseRaceGame" as its file lays it out, played the way a
// player plays it: a bonus trip from the slot, a tap on a colour button, the
// race run to its end, the collect control, and the winnings in the slot.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/game_session.hpp"
#include "horse_race/camera_follow_horse.hpp"
#include "horse_race/game.hpp"
#include "horse_race/horse.hpp"
#include "horse_race/race_rules.hpp"
#include "horse_race/scene_types.hpp"
#include "horse_race/track_manager.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/animation.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/settings.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/handoff.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_features/bonus_trips.hpp"

namespace slots::testing {
namespace {

class RaceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    BetScore::coins = 0;
    BetScore::isBetGame = false;
    engine.random().Seed(3);
    engine.clock().SetFixed(*eng::DateTime::Make(2026, 3, 14, 12));
    RegisterGameScenes(engine);
  }
  void TearDown() override { BetScore::coins = 0; }

  // Straight into the race, with the profile as a trip leaves it.
  void OpenRace() {
    LeaveProfileAsATripTo(engine, kHorseRaceSceneName);
    engine.LoadSceneNow(kHorseRaceSceneName);
    run.RunFrames(1);
    game = engine.FindObjectOfType<Game>();
    ASSERT_NE(game, nullptr);
  }

  // A tap in the middle of a screen button, as a phone gives it.
  void TapUi(const char* path) {
    eng::GameObject* go = engine.Find(path);
    ASSERT_NE(go, nullptr) << path;
    const eng::Rect r = go->GetComponent<eng::RectTransformData>()->ScreenRect(
        {static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)});
    engine.input().InjectTouchTap({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    run.RunFrames(2);
  }
  bool Shown(const char* path) const {
    const eng::GameObject* go = engine.Find(path);
    return go && go->activeInHierarchy();
  }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  Game* game = nullptr;
};

TEST_F(RaceScene, TheSceneHoldsSixNamedRunnersTheLinesAndTheResultsLabels) {
  OpenRace();
  ASSERT_EQ(game->HorsesInfo.size(), 6u);
  std::set<std::string> names;
  for (const HorseInfo& info : game->HorsesInfo) {
    const Horse* h = info.HorseScripts.get();
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(h->Name.empty());
    names.insert(h->Name);
    EXPECT_GT(h->collisionSphere.Radius, 0);
    ASSERT_NE(h->runAnimation.get(), nullptr);
    const eng::AnimationClip* gallop = h->runAnimation->GetClip("Gallop");
    ASSERT_NE(gallop, nullptr);
    EXPECT_EQ(gallop->sprites.size(), 4u);
    EXPECT_EQ(h->runAnimation->speed, 0);  // standing until the race starts
    EXPECT_EQ(h->TrackCompletionPercentage(), 0);
  }
  EXPECT_EQ(names.size(), 6u);
  const eng::GameObject* start = engine.FindWithTag("StartLine");
  const eng::GameObject* finish = engine.FindWithTag("FinishLine");
  ASSERT_NE(start, nullptr);
  ASSERT_NE(finish, nullptr);
  // Every runner can reach the finish line before the track ends.
  const float end = engine.FindObjectOfType<TrackManager>()->trackWidth;
  EXPECT_GT(end, finish->transform().position().x + 1);
  ASSERT_EQ(game->FinishText.size(), 7u);
  for (const auto& label : game->FinishText) EXPECT_NE(label.get(), nullptr);
  EXPECT_TRUE(Shown("ButtonHorseOff"));
  EXPECT_FALSE(Shown("ResultsPanel"));
  EXPECT_FALSE(Shown("CollectButton"));
  EXPECT_FLOAT_EQ(Game::PlayerCredits, 1000);
}

TEST_F(RaceScene, ATripFromTheSlotRunsTheRaceAndCollectCreditsTheWinnings) {
  engine.LoadSceneNow("Plomvale");
  run.RunFrames(1);
  OrventSlots* m = engine.FindObjectOfType<OrventSlots>();
  ASSERT_NE(m, nullptr);
  UserData* u = m->userData.get();
  ASSERT_NE(u, nullptr);
  u->coins = 5000;
  u->fluxCoins = u->coins;
  BetScore::coins = 77;
  m->StartCoroutine(m->HorceRace());
  ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == kHorseRaceSceneName; }, 6));
  EXPECT_TRUE(u->isHorceRace);
  EXPECT_EQ(BetScore::coins, 0);
  run.RunFrames(1);
  game = engine.FindObjectOfType<Game>();
  ASSERT_NE(game, nullptr);
  EXPECT_FLOAT_EQ(Game::PlayerCredits, 1000);  // the slot's race stakes the scene's own 1000

  TapUi("ButtonHorseOff/ButtonRed");
  ASSERT_TRUE(game->IsStarted);
  EXPECT_FALSE(Shown("ButtonHorseOff"));
  const Horse* backed = game->playerHorse.get();
  ASSERT_NE(backed, nullptr);
  EXPECT_EQ(backed->Name, engine.Find("Horses/HorseRed")->GetComponent<Horse>()->Name);
  // The back key does nothing while the horses run.
  engine.input().InjectKey(eng::Key::Escape);
  run.RunFrames(3);
  EXPECT_EQ(engine.activeScene(), kHorseRaceSceneName);
  run.RunSeconds(3);
  EXPECT_GT(backed->Velocity, 1);
  EXPECT_GT(backed->runAnimation->speed, 0.5f);

  ASSERT_TRUE(run.RunUntil([&] { return Shown("CollectButton"); }, 60));
  ASSERT_NE(backed->Place, kNoPlace);
  const double won = 1000.0 * CheckMiltiplier(backed->Place);
  EXPECT_DOUBLE_EQ(BetScore::coins, won);
  EXPECT_TRUE(Shown("YouWinPanel"));
  EXPECT_FALSE(Shown("ResultsPanel"));
  const std::string backedLine = RaceResultLine(backed->Place, backed->Name, true);
  EXPECT_EQ(game->FinishText[static_cast<size_t>(backed->Place - 1)]->text, backedLine);
  EXPECT_EQ(game->FinishText[6]->text, std::to_string(static_cast<int>(won)) + " COINS ");
  // The camera came to rest on the finish line.
  EXPECT_FLOAT_EQ(engine.FindObjectOfType<CameraFollowHorse>()->transform().position().x,
                  engine.FindWithTag("FinishLine")->transform().position().x);

  const size_t rowsBefore = engine.settings().ledger().Rows().size();
  TapUi("CollectButton");
  run.RunFrames(2);
  ASSERT_EQ(engine.activeScene(), "Plomvale");
  run.RunFrames(2);
  EXPECT_DOUBLE_EQ(u->coins, 5000 + won);
  EXPECT_FALSE(u->isHorceRace);
  EXPECT_FALSE(u->inBonusGame);
  const auto rows = engine.settings().ledger().Rows();
  ASSERT_EQ(rows.size(), rowsBefore + 1);
  EXPECT_EQ(rows.back().kind, "trip credit");
  EXPECT_DOUBLE_EQ(rows.back().amount, won);
}

}  // namespace
}  // namespace slots::testing
