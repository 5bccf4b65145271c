// The whole way: from the slot a wheel trip reaches "demo", the wheel is
// turned and collected, and the slot counts the win into the balance. And
// what drives the slot by itself never follows a trip.
#include <gtest/gtest.h>

#include <string>

#include "app/autospin.hpp"
#include "platform/engine/log.hpp"
#include "profile/find_profile.hpp"
#include "profile/user_data.hpp"
#include "slot_engine/orvent_slots.hpp"
#include "wheel_fixture.hpp"

namespace Rondavix::testing {
namespace {

class WheelTrip : public WheelStage {
 protected:
  void StartInTheSlot() {
    engine.LoadSceneNow("Plomvale");
    run.RunFrames(1);
    slot = engine.FindObjectOfType<slots::OrventSlots>();
    ASSERT_NE(slot, nullptr);
    profile = slots::FindProfile(engine);
    ASSERT_NE(profile, nullptr);
  }
  slots::OrventSlots* slot = nullptr;
  slots::UserData* profile = nullptr;
};

TEST_F(WheelTrip, FromTheSlotTheWheelIsTurnedCollectedAndCountedIntoTheBalance) {
  StartInTheSlot();
  const double before = profile->coins;
  slot->StartCoroutine(slot->Wheel());
  ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == "demo"; }, 6));
  run.RunFrames(1);
  wheel = SpinWheel::Instance(engine);
  ui = UIManager::Instance(engine);
  ASSERT_NE(wheel, nullptr);
  EXPECT_TRUE(profile->isWheelScene);
  EXPECT_DOUBLE_EQ(slots::WheelScore::coins, 0);

  Tap(kFreeSpin);
  ASSERT_TRUE(ToTheEnd());
  const double won = Record().rewarItem.at(static_cast<size_t>(wheel->drawnReward())).rewardQuantity;
  EXPECT_DOUBLE_EQ(slots::WheelScore::coins, won);
  EXPECT_DOUBLE_EQ(profile->coins, before);  // nothing reaches the balance before the way back

  Tap(kCollect);
  ASSERT_TRUE(run.RunUntil([&] { return engine.activeScene() == "Plomvale"; }, 1));
  ASSERT_EQ(slots::FindProfile(engine), profile);
  ASSERT_TRUE(run.RunUntil([&] { return !profile->isWheelScene; }, 2));  // the slot's start routine
  EXPECT_DOUBLE_EQ(profile->coins, before + won);
  EXPECT_FALSE(profile->inBonusGame);
  // The shown balance counts up to it.
  bool between = false;
  ASSERT_TRUE(run.RunUntil(
      [&] {
        between = between || (profile->fluxCoins > before && profile->fluxCoins < before + won);
        return profile->fluxCoins >= before + won;
      },
      10));
  EXPECT_TRUE(between);
}

TEST_F(WheelTrip, WhatPressesSpinByItselfNeverFollowsATrip) {
  StartInTheSlot();
  profile->coins = 100000;
  ASSERT_TRUE(slots::AutospinStep(engine));
  ASSERT_TRUE(run.RunUntil([&] { return !slot->spinning; }, 10));
  eng::LogCapture log(engine.log());
  slot->tempBonusState = 2;
  slot->StartCoroutine(slot->Wheel());
  EXPECT_TRUE(log.ContainsSubstring("Wheel: the trip to \"demo\" is refused: this run plays the slot alone"));
  EXPECT_FALSE(profile->inBonusGame);
  EXPECT_EQ(slot->tempBonusState, 0);
  run.RunSeconds(5);
  EXPECT_EQ(engine.activeScene(), "Plomvale");
  EXPECT_FALSE(profile->isWheelScene);
}

}  // namespace
}  // namespace Rondavix::testing
