// A memory trip from the slot, played through: the slot's trip loads the
// game's own scene (its row among the game's scene files), the game is
// played by taps, its back button returns, and the slot credits the prize.
#include <gtest/gtest.h>

#include "app/game_session.hpp"
#include "memory_game/logic.hpp"
#include "memory_game/memory_card.hpp"
#include "memory_game/memory_scene.hpp"
#include "memory_game/shuffle.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/camera.hpp"
#include "platform/engine/clock.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/ui_components.hpp"
#include "profile/handoff.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "slot_engine/plomvale_scene.hpp"

namespace slots::testing {
namespace {

class MemoryTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.random().Seed(3);
    engine.clock().SetFixed(*eng::DateTime::Make(2026, 3, 14, 12));
    RegisterGameScenes(engine);
    engine.LoadSceneNow(kPlomvaleSceneName);
    run.RunFrames(1);
    Bind();
    u->coins = 50000;
    u->fluxCoins = u->coins;
  }
  void Bind() {
    m = engine.FindObjectOfType<OrventSlots>();
    ASSERT_NE(m, nullptr);
    u = m->userData.get();
    ASSERT_NE(u, nullptr);
  }
  // A finger on the screen, as a phone gives it.
  void Touch(eng::Vec2 at) {
    engine.input().InjectTouchTap(at);
    run.RunFrames(2);
  }
  eng::Vec2 ScreenOf(const eng::Component& c) {
    const eng::Vec3 p = engine.mainCamera()->WorldToScreenPoint(c.transform().position());
    return {p.x, p.y};
  }
  eng::Vec2 MiddleOf(const char* name) {
    eng::GameObject* go = engine.Find(name);
    if (!go) {
      ADD_FAILURE() << "no shown " << name;
      return {};
    }
    const eng::Rect r = go->GetComponent<eng::Image>()->ScreenRect(
        {static_cast<float>(engine.screen().width), static_cast<float>(engine.screen().height)});
    return {r.x + r.width / 2, r.y + r.height / 2};
  }

  eng::Engine engine;
  eng::HeadlessRunner run{engine};
  OrventSlots* m = nullptr;
  UserData* u = nullptr;
};

TEST_F(MemoryTrip, TheSlotsMemoryTripPlaysTheGameAndCreditsItsPrizeOnReturn) {
  MemoryScore::coins = 77;  // whatever an earlier trip left
  m->StartCoroutine(m->Memory());
  ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == kMemoryGameSceneName; }, 6));
  EXPECT_TRUE(u->isMemoryScene);
  EXPECT_EQ(MemoryScore::coins, 0);
  run.RunFrames(2);

  auto* shuffle = engine.FindObjectOfType<Shuffle>();
  auto* logic = engine.FindObjectOfType<Logic>();
  ASSERT_TRUE(shuffle && logic);
  ASSERT_EQ(shuffle->allMemoryCard.size(), 18u);
  // One card of another picture, then the three crowns.
  std::vector<MemoryCard*> crowns;
  MemoryCard* other = nullptr;
  for (auto& ref : shuffle->allMemoryCard) {
    MemoryCard* c = ref.get();
    if (c->cardnumber == 4) crowns.push_back(c);
    else if (!other) other = c;
  }
  ASSERT_EQ(crowns.size(), 3u);
  const int prize = crowns[0]->cardValue;
  EXPECT_EQ(prize, 1500);
  EXPECT_EQ(engine.Find("UI Root/EndText/BackButton"), nullptr);  // no way out while playing
  for (MemoryCard* c : {other, crowns[0], crowns[1], crowns[2]}) {
    Touch(ScreenOf(*c));
    run.RunSeconds(0.5);
  }
  ASSERT_TRUE(logic->ended());
  EXPECT_EQ(logic->nroftries, 4);
  EXPECT_EQ(MemoryScore::coins, prize);
  EXPECT_EQ(engine.Find("UI Root/EndText/Prize")->GetComponent<eng::UiText>()->text, "1500 coins");

  const double before = u->coins;
  Touch(MiddleOf("UI Root/EndText/BackButton"));
  ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == kPlomvaleSceneName; }, 1));
  run.RunFrames(2);
  Bind();
  EXPECT_DOUBLE_EQ(u->coins, before + prize);
  EXPECT_DOUBLE_EQ(m->totalPayout, prize);
  EXPECT_FALSE(u->isMemoryScene);
  EXPECT_FALSE(u->inBonusGame);
}

}  // namespace
}  // namespace slots::testing
