// The spin cycle through frames: reels stopping left to right at their
// targets, the spring-back, the credit and count-up, refused requests, the
// bonus-spin offer, the big-win threshold and the free-spin series.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/engine/settings.hpp"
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

// As a reel lands it runs on past its rest and springs back: the window's
// top row is covered by a symbol on every frame, by decorative caps above the
// strip that neither the strip, the face nor the random draw knows of.
TEST_F(SpinCycle, TheTopRowNeverShowsAnEmptyCellWhileAReelOvershoots) {
  m->Spin(m->GetTotalBet());
  ASSERT_TRUE(m->spinning);
  int overshootFrames = 0;
  for (int frame = 0; frame < 60 * 20 && m->spinning; ++frame) {
    run.RunFrames(1);
    for (const ReelInfo& reel : m->reelInfo) {
      const eng::Transform& c = reel.reel->transform();
      const float h = reel.slotOrder.back().size.y;
      overshootFrames += c.position().y < reel.targetPosition - 1e-3f;
      // The top row at rest: centred on reelOffsetY + h, h tall.
      const float rowTop = m->reelOffsetY + 1.5f * h, rowBottom = m->reelOffsetY + 0.5f * h;
      float covered = rowBottom;
      std::vector<std::pair<float, float>> spans;
      for (size_t i = 0; i < c.childCount(); ++i) {
        const eng::GameObject& cell = c.GetChild(i)->gameObject();
        const float y = cell.transform().position().y;
        if (cell.GetComponent<eng::SpriteRenderer>()) spans.push_back({y - h / 2, y + h / 2});
      }
      std::sort(spans.begin(), spans.end());
      for (const auto& [lo, hi] : spans)
        if (lo <= covered + 1e-4f) covered = std::max(covered, hi);
      EXPECT_GE(covered, rowTop - 1e-4f) << reel.reel->name << " at frame " << frame;
    }
  }
  EXPECT_GT(overshootFrames, 0) << "no reel ran past its rest";
  // The caps are no part of the strip or the face.
  for (size_t r = 0; r < m->reelInfo.size(); ++r) {
    const ReelInfo& reel = m->reelInfo[r];
    EXPECT_EQ(reel.reel->transform().childCount(), reel.slotOrder.size() + 2) << r;  // two caps for a 1-unit overshoot
    for (size_t k = 0; k < 4; ++k)
      EXPECT_EQ(m->faceIcons[r * 4 + k], reel.slotOrder[reel.slotOrder.size() - 1 - k].ID);
  }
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

TEST_F(SpinCycle, TheJudgingReadsTheSymbolTableAsItIsWhenItRuns) {
  m->lineCount = 1;
  m->Spin(m->GetTotalBet());
  ASSERT_TRUE(m->spinning);
  // Changed after this spin's strips were built, with the table's size kept.
  m->iconInfo[kCopper].xFive = 7;
  ForceFace(Columns({kCopper, kCopper, kCopper, kCopper, kCopper}));
  EXPECT_FLOAT_EQ(m->linesInfo.lineInfo[0].winningValue, 7 * m->LineBet());
  m->iconInfo[1].iconType = IconInfo::IconType::Wild;
  ForceFace(Columns({kCopper, kCopper, 1, kCopper, kCopper}));
  EXPECT_FLOAT_EQ(m->linesInfo.lineInfo[0].winningValue, 7 * m->LineBet());
  ASSERT_TRUE(Settle());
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

TEST_F(SpinCycle, AFreeSpinSeriesThatKeepsWinningMoreStopsAtTheLimitAndIsCredited) {
  // Every spin shows three scatters (3 more free spins each) and a paying
  // run of copper on the reels 0-2, so the series would never end.
  auto face = Columns({kCopper, kCopper, kCopper, 3, 4});
  face[0] = face[4] = face[8] = kScatter;
  m->freeSpinSeriesLimit = 5;
  eng::LogCapture log(engine.log());
  double before = u->coins;
  SpinFace(face);
  const double win = u->coins - (before - m->GetTotalBet());  // what one such spin pays
  ASSERT_GT(win, 0);
  ASSERT_EQ(u->scattersLeft, 3);

  for (int series = 0; series < 2; ++series) {
    SCOPED_TRACE(series);
    const double afterPaid = u->coins;
    const uint64_t started = m->spinsStarted();
    uint64_t seen = started;
    ASSERT_TRUE(run.RunUntil(
        [&] {
          if (m->spinsStarted() != seen) {
            seen = m->spinsStarted();
            ForceFace(face);
          }
          return !u->scatterSpinning && !m->spinning;
        },
        120));
    EXPECT_EQ(m->spinsStarted() - started, 5u);
    EXPECT_EQ(u->scattersLeft, 0);
    EXPECT_EQ(m->seriesCutShort(), static_cast<uint64_t>(series + 1));
    EXPECT_EQ(m->freeSpinsInSeries(), 0u);
    EXPECT_DOUBLE_EQ(u->coins, afterPaid + 5 * win);
    EXPECT_EQ(u->totalFreeCoins, 0);
    EXPECT_FALSE(m->scatterObject->activeSelf());
    EXPECT_TRUE(m->infoWord->activeSelf());
    EXPECT_NE(m->background->GetComponent<eng::SpriteRenderer>()->sprite, m->freeSpinBackgroundImage);
    EXPECT_TRUE(log.Contains(
        "warning: OrventSlots: the free-spin series stopped after 5 free spins with 13 still pending; it is credited "
        "what it has won"));
    // Nothing more plays by itself, and the next award starts a fresh count.
    run.RunSeconds(5);
    EXPECT_EQ(m->spinsStarted(), seen);
    before = u->coins;
    SpinFace(face);
    ASSERT_EQ(u->scattersLeft, 3);
  }
}

TEST_F(SpinCycle, ASpinWithoutASeriesStillCreditsTheEmptySeriesTotal) {
  // The settling credit of 0 writes the deducted balance to the store and
  // resets the count-up growth; without it the store keeps the old balance.
  engine.settings().SetFloat("Coins", 12345);
  u->fluxInc = 99;
  const double before = u->coins;
  SpinFace(LosingFace());
  EXPECT_DOUBLE_EQ(u->coins, before - m->GetTotalBet());
  EXPECT_DOUBLE_EQ(engine.settings().GetFloat("Coins"), u->coins);
  EXPECT_DOUBLE_EQ(u->fluxInc, 4.0);
  EXPECT_DOUBLE_EQ(m->totalPayout, 0.0);
}

TEST_F(SpinCycle, FreeSpinsStartTwoSecondsAfterTheAwardThenOneAndAHalfPlusTheBanners) {
  auto award = LosingFace();
  award[0] = award[4] = award[8] = kScatter;
  SpinFace(award);
  ASSERT_EQ(u->scattersLeft, 3);
  // The pause before each free spin, measured from the previous stop: 2 s
  // after the award, 1.5 s after a plain spin, 1.6 s more after a banner.
  struct Case {
    const char* name;
    std::array<int, 20> face;
    double pauseBefore;
  };
  const Case cases[] = {
      {"first free spin, five of a kind", Columns({kCopper, kCopper, kCopper, kCopper, kCopper}), 2.0},
      {"after the five-of-a-kind banner", LosingFace(), 3.1},
      {"after a plain spin", LosingFace(), 1.5},
  };
  double stoppedAt = engine.time().time;
  for (const Case& c : cases) {
    const uint64_t started = m->spinsStarted();
    ASSERT_TRUE(run.RunUntil([&] { return m->spinsStarted() != started; }, 10)) << c.name;
    EXPECT_NEAR(engine.time().time - stoppedAt, c.pauseBefore, run.step() * 1.5) << c.name;
    ForceFace(c.face);
    ASSERT_TRUE(Settle()) << c.name;
    stoppedAt = engine.time().time;
  }
  EXPECT_EQ(u->scattersLeft, 0);
  EXPECT_FALSE(u->scatterSpinning);
}

TEST_F(SpinCycle, ALandingBonusSymbolIsHighlightedOnlyWhileItsLineCanStillCollectThree) {
  m->lineCount = 1;
  struct Case {
    std::vector<int> bonusReels;
    std::array<bool, 5> highlighted;
  };
  for (const Case& c : {Case{{2, 3, 4}, {false, false, true, true, true}},
                        Case{{3, 4}, {false, false, false, false, false}},
                        Case{{0, 4}, {true, false, false, false, false}}}) {
    m->Spin(m->GetTotalBet());
    ASSERT_TRUE(m->spinning);
    auto face = LosingFace();
    const LineInfo& line = m->linesInfo.lineInfo[0];
    for (int r : c.bonusReels) face[static_cast<size_t>(line.lineNumbers[static_cast<size_t>(r)])] = kBonus;
    ForceFace(face);
    // The landing sound plays on the frame its reel stops.
    std::array<bool, 5> played{}, moving{true, true, true, true, true};
    uint64_t serial = m->bonusSymbolAudio->playSerial();
    while (m->spinning) {
      run.RunFrames(1);
      for (size_t r = 0; r < 5; ++r)
        if (moving[r] && !m->reelInfo[r].spinning) {
          moving[r] = false;
          played[r] = m->bonusSymbolAudio->playSerial() != serial;
          serial = m->bonusSymbolAudio->playSerial();
        }
    }
    EXPECT_EQ(played, c.highlighted) << "bonus symbols on " << c.bonusReels.size() << " reels, first "
                                     << c.bonusReels.front();
    run.RunSeconds(3);
  }
}

TEST_F(SpinCycle, BonusSymbolsOnALineCallTheBonusAndPlayGoesOn) {
  eng::LogCapture log(engine.log());
  auto face = LosingFace();
  face[0] = face[4] = face[8] = kBonus;  // line 3 runs along the top row
  SpinFace(face);
  // A new player's rotation stands at 4: the horse race comes first, and
  // until its scene exists the trip hands play straight back.
  EXPECT_EQ(u->bonusGame, 5);
  EXPECT_TRUE(log.ContainsSubstring("HorceRace: the trip to \"HorseRaceGame\""));
  EXPECT_EQ(m->tempBonusState, 0);
  EXPECT_FALSE(u->inBonusGame);
  run.RunSeconds(1);
  m->Spin(m->GetTotalBet());
  EXPECT_TRUE(m->spinning);
}

}  // namespace
}  // namespace slots::testing
