// The spin cycle through frames: reels stopping left to right at their
// targets, the spring-back, the credit and count-up, refused requests, the
// bonus-spin offer, the big-win threshold and the free-spin series.
#include <cmath>

#include "slot_scene_fixture.hpp"

namespace slots::testing {
namespace {

using SpinCycle = SlotScene;

TEST_F(SpinCycle, ReelsStopLeftToRightExactlyAtTheirTargetsThenSpringBackAndCountUp) {
  const double before = u->coins;
  m->Spin(m->GetTotalBet());
  ASSERT_TRUE(m->spinning);
  // Five Copper columns: every one of the 40 lines pays its five of a kind.
  ForceFace(Columns({kCopper, kCopper, kCopper, kCopper, kCopper}));
  const float lineBet = m->LineBet();
  const double win = 40 * m->iconInfo[kCopper].xFive * lineBet;

  std::array<int, 5> stopFrame{-1, -1, -1, -1, -1};
  for (int frame = 0; frame < 60 * 20 && m->spinning; ++frame) {
    run.RunFrames(1);
    for (int r = 0; r < 5; ++r) {
      const ReelInfo& reel = m->reelInfo[static_cast<size_t>(r)];
      if (!reel.spinning && stopFrame[static_cast<size_t>(r)] < 0) {
        stopFrame[static_cast<size_t>(r)] = frame;
        // It stopped exactly at the bottom of its travel on this frame; the
        // spring-back later in the frame then took its first step from there.
        float y = reel.targetPosition - static_cast<float>(m->reboundAmount);
        y += (reel.targetPosition - y) * eng::Clamp01(static_cast<float>(m->reboundSpeed) * engine.time().deltaTime);
        EXPECT_EQ(reel.reel->transform().position().y, y) << "reel " << r;
      }
    }
  }
  ASSERT_FALSE(m->spinning);
  for (int r = 1; r < 5; ++r) EXPECT_GT(stopFrame[static_cast<size_t>(r)], stopFrame[static_cast<size_t>(r - 1)]);

  // Settled: the win is credited at once to the balance, counted up on the display.
  EXPECT_DOUBLE_EQ(u->coins, before - 40 * lineBet + win);
  EXPECT_TRUE(m->displayWinningEffects);  // 2000 line bets: a big win
  EXPECT_LT(u->fluxCoins, u->coins);
  EXPECT_DOUBLE_EQ(m->totalPayout, win);

  ASSERT_TRUE(run.RunUntil([&] { return u->fluxCoins == u->coins; }, 60));
  for (const ReelInfo& reel : m->reelInfo)
    EXPECT_NEAR(reel.reel->transform().position().y, reel.targetPosition, 1e-4);
  // Five of a kind shows its own banner, never the big-win one.
  EXPECT_FALSE(m->bigWin->activeSelf());
}

TEST_F(SpinCycle, ARefusedSpinStillMovesTheRequestCounters) {
  u->coins = 10;  // less than the 40-coin total bet
  u->fluxCoins = 10;
  u->winDoubleBet = true;
  const int bonus = u->counterBonus, offer = u->counterDoubleWin;
  m->Spin(m->GetTotalBet());
  EXPECT_FALSE(m->spinning);
  EXPECT_EQ(u->coins, 10);
  EXPECT_EQ(u->counterBonus, bonus + 1);
  EXPECT_EQ(u->counterDoubleWin, offer + 1);
  EXPECT_FALSE(u->winDoubleBet);  // the pending double-up is withdrawn
}

TEST_F(SpinCycle, TheBonusSpinOfferFollowsOnlyALosingSpinAtTheThirtiethRequest) {
  struct Case {
    const char* name;
    int counterBefore;
    bool losing;
    bool offered;
  };
  for (const Case& c : {Case{"30th request, lost", 29, true, true}, Case{"30th request, won", 29, false, false},
                        Case{"29th request, lost", 28, true, false}}) {
    m->BonusSpinPanel->SetActive(false);
    u->counterBonus = c.counterBefore;
    SpinFace(c.losing ? LosingFace() : Columns({kCopper, kCopper, kCopper, 1, 2}));
    EXPECT_EQ(m->BonusSpinPanel->activeSelf(), c.offered) << c.name;
    run.RunSeconds(1);
  }
}

TEST_F(SpinCycle, ABigWinIsMoreThan200LineBets) {
  m->lineCount = 1;  // one line, five Copper: the win is xFive line bets
  for (auto [xFive, big] : {std::pair{200.0f, false}, std::pair{200.5f, true}}) {
    m->iconInfo[kCopper].xFive = xFive;
    const double before = u->coins;
    SpinFace(Columns({kCopper, kCopper, kCopper, kCopper, kCopper}));
    EXPECT_EQ(m->displayWinningEffects, big) << xFive;
    // A small win shows at once; a big one counts up.
    EXPECT_EQ(u->fluxCoins == u->coins, !big) << xFive;
    EXPECT_DOUBLE_EQ(u->coins, before - m->LineBet() + xFive * m->LineBet());
    run.RunSeconds(10);
  }
}

TEST_F(SpinCycle, AFreeSpinSeriesIsCreditedOnceAtItsEnd) {
  // Three scatters on the top row, no paying line.
  auto face = LosingFace();
  face[0] = face[4] = face[8] = kScatter;
  const int bonusRequests = u->counterBonus;
  SpinFace(face);
  EXPECT_EQ(u->scattersLeft, 3);
  EXPECT_TRUE(u->scatterSpinning);
  EXPECT_TRUE(m->freeSpinfire->activeSelf());
  EXPECT_EQ(m->background->GetComponent<eng::SpriteRenderer>()->sprite, m->freeSpinBackgroundImage);

  const double afterPaid = u->coins;
  int coinChanges = 0;
  double last = u->coins, seriesTotal = 0;
  const uint64_t settledBefore = m->settledSpins();
  ASSERT_TRUE(run.RunUntil(
      [&] {
        if (u->coins != last) {
          ++coinChanges;
          last = u->coins;
        }
        if (u->scatterSpinning) seriesTotal = u->totalFreeCoins;
        return !u->scatterSpinning && !m->spinning;
      },
      300));
  EXPECT_GE(m->settledSpins() - settledBefore, 3u);
  EXPECT_EQ(u->scattersLeft, 0);
  EXPECT_EQ(u->counterBonus, bonusRequests + 1);  // free spins are no requests
  EXPECT_LE(coinChanges, 1);
  EXPECT_DOUBLE_EQ(u->coins, afterPaid + m->totalPayout);
  EXPECT_GE(m->totalPayout, seriesTotal);
  EXPECT_EQ(u->totalFreeCoins, 0);
  EXPECT_FALSE(m->freeSpinfire->activeSelf());
  EXPECT_NE(m->background->GetComponent<eng::SpriteRenderer>()->sprite, m->freeSpinBackgroundImage);
}

TEST_F(SpinCycle, BonusSymbolsOnALineCallTheBonusAndPlayGoesOn) {
  eng::LogCapture log(engine.log());
  auto face = LosingFace();
  face[0] = face[4] = face[8] = kBonus;  // line 3 runs along the top row
  SpinFace(face);
  EXPECT_TRUE(log.ContainsSubstring("CallBonus: would start"));
  EXPECT_EQ(m->tempBonusState, 0);
  run.RunSeconds(1);
  m->Spin(m->GetTotalBet());
  EXPECT_TRUE(m->spinning);
}

}  // namespace
}  // namespace slots::testing
