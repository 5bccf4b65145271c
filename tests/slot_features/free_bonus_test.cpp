// The free coin bonus: due every three hours, shown as a blinking collect
// button, collected into a bonus game with three picks, and never granted by
// a button that shows while nothing is due.
#include "bonus_fixture.hpp"
#include "platform/engine/settings.hpp"

namespace slots::testing {
namespace {

using FreeBonus = BonusStage;

constexpr double kPastThreeHours = 3 * 3600 + 1;

TEST_F(FreeBonus, TheCollectButtonBlinksOnlyWhileTheBonusIsDueAndCollectingStartsABonus) {
  ButtonInfo& collect = m->buttonInfo[9];
  auto sprite = [&] { return collect.sprite->GetComponent<eng::SpriteRenderer>()->sprite; };
  const std::string collectedBefore = engine.settings().GetString("LastFreeBonus");
  run.RunSeconds(6);
  ASSERT_FALSE(u->freeBonusActive);
  EXPECT_FALSE(collect.sprite->activeSelf());

  engine.clock().Advance(kPastThreeHours);
  ASSERT_TRUE(run.RunUntil([&] { return u->freeBonusActive; }, 6));
  EXPECT_TRUE(collect.sprite->activeSelf());
  EXPECT_EQ(sprite(), m->collectBonusButtonUpLight);  // the lit picture first
  run.RunSeconds(0.31);
  EXPECT_EQ(sprite(), collect.buttonUp);
  run.RunSeconds(0.3);
  EXPECT_EQ(sprite(), m->collectBonusButtonUpLight);

  ChestGameNext();
  Tap(ScreenOf(collect.sprite->transform().position()));
  EXPECT_FALSE(u->freeBonusActive);
  EXPECT_FALSE(collect.sprite->activeSelf());
  EXPECT_NE(engine.settings().GetString("LastFreeBonus"), collectedBefore);
  ASSERT_TRUE(u->inBonusGame);
  EXPECT_EQ(m->picks, 3);
  PlayChestGame(3);

  // Not due again for three hours.
  run.RunSeconds(12);
  EXPECT_FALSE(u->freeBonusActive);
  EXPECT_FALSE(collect.sprite->activeSelf());
}

TEST_F(FreeBonus, ACollectButtonOnScreenGrantsNothingUnlessTheBonusIsDueAndTheSlotIsIdle) {
  ButtonInfo& collect = m->buttonInfo[9];
  collect.sprite->SetActive(true);
  const int rotation = u->bonusGame;
  const std::string collected = engine.settings().GetString("LastFreeBonus");
  for (int i = 0; i < 3; ++i) m->CollectBonus();
  Tap(ScreenOf(collect.sprite->transform().position()));
  EXPECT_EQ(u->bonusGame, rotation);
  EXPECT_EQ(engine.settings().GetString("LastFreeBonus"), collected);
  EXPECT_TRUE(collect.sprite->activeSelf());

  // Due, but the reels turn, or free spins are pending: it waits.
  u->freeBonusActive = true;
  m->Spin(m->GetTotalBet());
  m->CollectBonus();
  EXPECT_TRUE(u->freeBonusActive);
  ASSERT_TRUE(Settle());
  u->scattersLeft = 1;
  u->scatterSpinning = true;
  m->CollectBonus();
  EXPECT_TRUE(u->freeBonusActive);
  EXPECT_EQ(u->bonusGame, rotation);
}

}  // namespace
}  // namespace slots::testing
