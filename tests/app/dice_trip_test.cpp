// The dice trip end to end, as the game runs it: the slot's bonus trip
// reaches "demoDice", a tap throws the dice with the real physics, and the
// back control returns to the slot, which credits the pips × 1000 through
// the ledger.
#include <gtest/gtest.h>

#include "app/game_session.hpp"
#include "dice/dice.hpp"
#include "platform/backend/headless/headless_runner.hpp"
#include "platform/engine/ledger.hpp"
#include "platform/engine/settings.hpp"
#include "profile/handoff.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"

namespace slots {
namespace {

TEST(DiceTrip, FromTheSlotATapThrowsAndBackCreditsThePipsTimesAThousand) {
  SessionOptions o;
  o.inMemorySettings = true;
  o.seed = 17;
  o.startScene = "Plomvale";
  std::string error;
  auto session = OpenSession(o, &error);
  ASSERT_TRUE(session) << error;
  eng::Engine& e = *session->engine;
  eng::HeadlessRunner run(e);
  run.RunFrames(3);
  auto* slot = e.FindObjectOfType<OrventSlots>();
  ASSERT_NE(slot, nullptr);
  slot->StartCoroutine(slot->Dice(), "Dice");
  ASSERT_TRUE(run.RunUntil([&] { return e.activeScene() == "demoDice"; }, 6));
  run.RunFrames(2);

  e.input().InjectTap({300, 600});
  ASSERT_TRUE(run.RunUntil([&] { return !Dice::rolling && !Dice::allDice.empty(); }, 7));
  const int32_t won = Dice::Value("");
  ASSERT_GE(won, 2000);
  ASSERT_LE(won, 12000);

  UserData* profile = e.FindObjectOfType<UserData>();
  ASSERT_NE(profile, nullptr);
  const double before = profile->coins;
  e.input().InjectTap({60, 1024 - 60});  // the back button
  ASSERT_TRUE(run.RunUntil([&] { return e.activeScene() == "Plomvale"; }, 2));
  run.RunSeconds(3);  // the credit counts up
  EXPECT_DOUBLE_EQ(profile->coins, before + won);
  EXPECT_DOUBLE_EQ(MemoryScore::coins, won);
  EXPECT_FALSE(profile->isMemoryScene);
  EXPECT_FALSE(profile->inBonusGame);
  slot = e.FindObjectOfType<OrventSlots>();
  ASSERT_NE(slot, nullptr);
  EXPECT_DOUBLE_EQ(slot->totalPayout, won);
  const auto last = e.settings().ledger().Last();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->kind, "trip credit");
  EXPECT_DOUBLE_EQ(last->amount, won);
  EXPECT_DOUBLE_EQ(last->balance, profile->coins);
  Dice::ForgetEarlierRolls();
}

}  // namespace
}  // namespace slots
