// The chest pick game and the bonus rotation as a player meets them: won on
// a line, from the free coin bonus or the bonus-spin offer, played by taps on
// the chest stage, paid, and followed by pending free spins.
#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

#include "bonus_fixture.hpp"
#include "platform/engine/gui.hpp"
#include "platform/engine/numeric.hpp"

namespace slots::testing {
namespace {

using ChestGame = BonusStage;

TEST_F(ChestGame, TheWorkedExamplePaysTheThreeOpenedChestsAndShowsEveryValueAfterwards) {
  // Five chests worth 2, 5, 10, 20 and 50 line bets at 4 coins a line.
  m->bonusInfo.bonusItemInfo.resize(5);
  m->bonusInfo.winningAmounts = {2, 5, 10, 20, 50};
  u->currentBet = 3;
  ASSERT_EQ(m->LineBet(), 4);
  ChestGameNext();
  u->counterBonus = 30;
  m->BonusSpinPanel->SetActive(true);
  const double coins = u->coins;
  TapUi("BonusSpinWinButton");

  ASSERT_TRUE(u->inBonusGame);
  EXPECT_EQ(u->bonusGame, 1);
  EXPECT_EQ(m->picks, 3);
  EXPECT_EQ(m->bonusInfo.bonusAmountText->text, "3");
  EXPECT_TRUE(SlotCameraOn());  // the announcement plays over the reels
  WaitForChests();
  EXPECT_FALSE(SlotCameraOn());
  EXPECT_EQ(m->tempBonusState, 0);
  for (const ReelInfo& reel : m->reelInfo) EXPECT_FALSE(reel.reel->activeSelf());
  std::vector<float> values;
  for (size_t i = 0; i < 5; ++i) values.push_back(ValueOf(i).Value);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<float>{8, 20, 40, 80, 200}));

  // A press beside every chest and a second press on an opened one count for nothing.
  Tap({5, 5});
  EXPECT_EQ(m->picks, 3);
  TapChest(0);
  TapChest(0);
  EXPECT_EQ(m->picks, 2);
  EXPECT_EQ(m->bonusInfo.bonusAmountText->text, "2");
  EXPECT_EQ(m->bonusInfo.bonusItemInfo[0].object->GetComponent<eng::SpriteRenderer>()->sprite, m->openChest);
  TapChest(3);
  TapChest(4);
  EXPECT_EQ(m->picks, 0);
  const double picked = ValueOf(0).Value + ValueOf(3).Value + ValueOf(4).Value;
  EXPECT_DOUBLE_EQ(m->bonusWinnings, picked);

  // One second after the last pick every value shows, for 2 s.
  run.RunSeconds(1.05);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(ValueOf(i).displayValue) << i;
  run.RunSeconds(1.8);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(ValueOf(i).displayValue) << i;
  EXPECT_TRUE(u->inBonusGame);
  run.RunSeconds(0.3);
  for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(ValueOf(i).displayValue) << i;
  run.RunSeconds(0.3);

  EXPECT_FALSE(u->inBonusGame);
  EXPECT_TRUE(SlotCameraOn());
  EXPECT_DOUBLE_EQ(u->coins, coins + picked);
  EXPECT_DOUBLE_EQ(m->totalPayout, picked);
  for (const ReelInfo& reel : m->reelInfo) EXPECT_TRUE(reel.reel->activeSelf());
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(m->bonusInfo.bonusItemInfo[i].object->GetComponent<eng::SpriteRenderer>()->sprite, m->closedChest);
  EXPECT_EQ(ads->interstitials, 1);
  EXPECT_EQ(u->interstitialBonusCounter, 0);
}

TEST_F(ChestGame, TheRevealedValuesAreOutlinedLabelsCentredOnTheirChests) {
  m->bonusInfo.bonusItemInfo.resize(2);
  // Values no payline tab shows.
  m->bonusInfo.winningAmounts = {100.25f, 300.5f};
  u->currentBet = 1;  // 2 coins a line
  ChestGameNext();
  m->tempBonusState = 1;
  m->CallBonus();
  WaitForChests();
  TapChest(1);
  run.RunFrames(1);

  const eng::GuiDrawList& list = engine.gui().drawList();
  const auto labels = list.WithText(eng::FormatNumber(ValueOf(1).Value));
  ASSERT_EQ(labels.size(), 5u);  // four outline copies and the label
  const float k = static_cast<float>(engine.screen().width) / 480;
  const eng::Vec2 q = eng::GuiInput::FromScreen(ChestPoint(1), static_cast<float>(engine.screen().height));
  const eng::Rect centre{q.x - 50 * k, q.y - 40 * k, 100 * k, 80 * k};
  const eng::Vec2 offsets[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(labels[i]->rect.x, centre.x + offsets[i].x, 1e-3);
    EXPECT_NEAR(labels[i]->rect.y, centre.y + offsets[i].y, 1e-3);
    EXPECT_NEAR(labels[i]->rect.width, centre.width, 1e-3);
    EXPECT_EQ(labels[i]->fontSize, eng::TruncSat<int>(k * 24));
    EXPECT_EQ(labels[i]->alignment, eng::TextAnchor::MiddleCenter);
  }
  // Black outline; the label itself white, fading in from nothing.
  EXPECT_EQ(labels[0]->textColor, eng::Color::Black());
  EXPECT_LT(labels[4]->textColor.a, 0.2f);
  EXPECT_EQ(labels[4]->textColor.r, 1);
  EXPECT_TRUE(list.WithText(eng::FormatNumber(ValueOf(0).Value)).empty());  // unopened: no label yet
  run.RunSeconds(0.5);
  EXPECT_GT(engine.gui().drawList().WithText(eng::FormatNumber(ValueOf(1).Value))[4]->textColor.a, 0.3f);
}

TEST_F(ChestGame, AChestTheSceneGaveNoValueHolderStillPaysAndShowsItsValue) {
  m->bonusInfo.bonusItemInfo.resize(2);
  m->bonusInfo.winningAmounts = {6, 6};
  for (const BonusItemInfo& item : m->bonusInfo.bonusItemInfo)
    engine.DestroyImmediate(item.object->GetComponent<BonusObjectValue>());
  ChestGameNext();
  m->tempBonusState = 1;
  m->CallBonus();
  const double coins = u->coins;
  PlayChestGame(1);
  EXPECT_DOUBLE_EQ(u->coins, coins + 6 * m->LineBet());
  EXPECT_NE(m->bonusInfo.bonusItemInfo[1].object->GetComponent<BonusObjectValue>(), nullptr);
}

TEST_F(ChestGame, ItsSoundsPlayFromTheTableAndAShortTableSkipsThem) {
  for (const size_t sounds : {size_t{8}, size_t{3}}) {
    SCOPED_TRACE(sounds);
    m->audioInfo.resize(sounds);
    ChestGameNext();
    m->tempBonusState = 3;
    m->CallBonus();
    // The announcement (3) and the bonus start (4) on the effects source,
    // the bonus music (5) looping on the stage's background.
    const auto& shots = m->specialAudio->oneShots();
    if (sounds > 3) {
      ASSERT_FALSE(shots.empty());
      EXPECT_EQ(shots.back().clip, m->audioInfo[3].audioClip);
    } else {
      EXPECT_TRUE(shots.empty());
    }
    WaitForChests();
    eng::AudioSource& music = *m->bonusInfo.bonusBackground->GetComponent<eng::AudioSource>();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(music.loop);
    if (sounds > 5) {
      EXPECT_EQ(music.clip, m->audioInfo[5].audioClip);
    }
    const double coins = u->coins;
    for (size_t i = 0; i < 3; ++i) TapChest(i);
    WaitForTheEnd();
    EXPECT_FALSE(u->inBonusGame);
    EXPECT_GT(u->coins, coins);
    EXPECT_FALSE(music.isPlaying());
    run.RunSeconds(5);
  }
}

TEST_F(ChestGame, RandomArrangementNeverLeavesAValueInPlace) {
  for (size_t n : {size_t{2}, size_t{3}, size_t{5}, size_t{10}}) {
    SCOPED_TRACE(n);
    std::vector<float> start(n);
    std::iota(start.begin(), start.end(), 1.0f);
    std::map<float, int> firstPlace;  // which value comes to position 0
    std::vector<float> v = start;
    for (int trial = 0; trial < 400; ++trial) {
      const std::vector<float> before = v;
      m->RandomArrangement(v);
      for (size_t i = 0; i < n; ++i) ASSERT_NE(v[i], before[i]) << "position " << i << " kept its value";
      std::vector<float> sorted = v;
      std::sort(sorted.begin(), sorted.end());
      ASSERT_EQ(sorted, start);
      ++firstPlace[v[0]];
    }
    // Every other value reaches the first position.
    EXPECT_EQ(firstPlace.size(), n);
  }
  std::vector<float> one{4}, none;
  m->RandomArrangement(one);
  m->RandomArrangement(none);
  EXPECT_EQ(one, std::vector<float>{4});
}

TEST_F(ChestGame, PicksAreThreeFromTheGiftsAndTheBonusSymbolCountFromALine) {
  struct Case {
    const char* entry;
    int lineSymbols;  // 0: not a line win
    int picks;
  };
  const Case cases[] = {{"free coin bonus", 0, 3}, {"bonus-spin offer", 0, 3}, {"3 on a line", 3, 3},
                        {"4 on a line", 4, 4},     {"5 on a line", 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    ChestGameNext();
    const std::string entry = c.entry;
    if (entry == "free coin bonus") {
      u->freeBonusActive = true;
      m->buttonInfo[9].sprite->SetActive(true);
      Tap(ScreenOf(m->buttonInfo[9].sprite->transform().position()));
    } else if (entry == "bonus-spin offer") {
      m->BonusSpinPanel->SetActive(true);
      TapUi("BonusSpinWinButton");
    } else {
      SpinTo(BonusColumns(c.lineSymbols));
    }
    ASSERT_TRUE(u->inBonusGame);
    EXPECT_EQ(m->picks, c.picks);
    EXPECT_EQ(m->bonusInfo.bonusAmountText->text, std::to_string(c.picks));
    PlayChestGame(c.picks);
    EXPECT_FALSE(u->inBonusGame);
    EXPECT_EQ(m->picks, 0);
    run.RunSeconds(5);  // the credit counts up
  }
  EXPECT_EQ(ads->interstitials, 5);  // one after every chest game
}

TEST_F(ChestGame, ABonusWonWithFreeSpinsIsPlayedFirst) {
  ChestGameNext();
  Face face = BonusOnTopRow(3);
  face[3] = face[7] = face[11] = kScatter;  // three scatters on the bottom row: 3 free spins
  SpinTo(face);
  ASSERT_TRUE(u->inBonusGame);
  EXPECT_EQ(u->scattersLeft, 3);
  const uint64_t started = m->spinsStarted();
  run.RunSeconds(12);  // nothing is picked: the free spins wait
  EXPECT_EQ(m->spinsStarted(), started);
  EXPECT_EQ(u->scattersLeft, 3);

  for (size_t i = 0; i < 3; ++i) TapChest(i);
  WaitForTheEnd();
  EXPECT_FALSE(u->inBonusGame);
  ASSERT_TRUE(run.RunUntil([&] { return m->spinsStarted() != started; }, 5));
  EXPECT_EQ(u->scattersLeft, 2);
}

TEST_F(ChestGame, TheRotationFromANewPlayerRunsHorseRaceChestWheelMemoryDice) {
  ASSERT_EQ(u->bonusGame, UserData::kFirstRunBonusGame);
  struct Step {
    int kind;
    const char* log;  // what a trip not built yet says; null: the chest game
  };
  const Step steps[] = {{5, "HorceRace: the trip to \"HorseRaceGame\""}, {1, nullptr},
                        {2, "Wheel: the trip to \"demo\""},             {3, "Memory: the trip to \"memorygame_qx\""},
                        {4, "Dice: the trip to \"demoDice\""},          {5, "HorceRace: the trip to \"HorseRaceGame\""}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.kind);
    eng::LogCapture log(engine.log());
    m->BonusSpinPanel->SetActive(true);
    TapUi("BonusSpinWinButton");
    EXPECT_EQ(u->bonusGame, s.kind);
    if (s.log) {
      EXPECT_TRUE(log.ContainsSubstring(s.log));
      // Play goes straight on: nothing pending, no game running.
      EXPECT_EQ(m->tempBonusState, 0);
      EXPECT_FALSE(u->inBonusGame);
    } else {
      EXPECT_TRUE(u->inBonusGame);
      PlayChestGame(3);
      EXPECT_FALSE(u->inBonusGame);
    }
  }
}

// --- mends ----------------------------------------------------------------------------

TEST_F(ChestGame, TheOfferNeverStandsOnAStopThatStartedABonusOrOverFreeSpins) {
  u->counterBonus = 40;
  SpinTo(BonusOnTopRow(3));
  EXPECT_FALSE(Shown(m->BonusSpinPanel));
  ASSERT_TRUE(run.RunUntil([&] { return !u->inBonusGame; }, 10));  // the trip hands play back at once
  Face scatters = LosingFace();
  scatters[3] = scatters[7] = scatters[11] = kScatter;
  u->counterBonus = 40;
  SpinTo(scatters);
  EXPECT_FALSE(Shown(m->BonusSpinPanel));
  ASSERT_TRUE(run.RunUntil([&] { return u->scattersLeft == 0 && !m->spinning; }, 30));
  u->counterBonus = 40;
  run.RunSeconds(1);
  SpinTo(LosingFace());
  EXPECT_TRUE(Shown(m->BonusSpinPanel));
}

TEST_F(ChestGame, TheOfferWaitsWhileTheReelsTurnOrABonusGameRuns) {
  ChestGameNext();
  m->BonusSpinPanel->SetActive(true);
  u->counterBonus = 40;
  // Under turning reels neither the button nor the back key takes it.
  m->Spin(m->GetTotalBet());
  ASSERT_TRUE(m->spinning);
  TapUi("BonusSpinWinButton");
  Back();
  EXPECT_TRUE(Shown(m->BonusSpinPanel));
  EXPECT_EQ(u->bonusGame, 5);
  EXPECT_EQ(m->tempBonusState, 0);
  ASSERT_TRUE(Settle());

  // Inside a chest game the same: the game is not restarted.
  m->BonusSpinPanel->SetActive(false);
  const int requests = u->counterBonus;
  m->tempBonusState = 4;
  m->CallBonus();
  ASSERT_TRUE(u->inBonusGame);
  for (int i = 0; i < 2; ++i) {
    m->BonusSpinWin();
    m->CallBonus();
    EXPECT_EQ(u->bonusGame, 1);
    EXPECT_EQ(m->picks, 4);
    EXPECT_EQ(u->counterBonus, requests);
    WaitForChests();  // the announcement and the open stage alike
  }
  for (size_t i = 0; i < 4; ++i) TapChest(i);
  WaitForTheEnd();
  ASSERT_FALSE(u->inBonusGame);

  // Once the slot is idle the offer is taken.
  m->BonusSpinPanel->SetActive(true);
  TapUi("BonusSpinWinButton");
  EXPECT_FALSE(Shown(m->BonusSpinPanel));
  EXPECT_EQ(u->bonusGame, 2);
  EXPECT_EQ(u->counterBonus, 0);
}

TEST_F(ChestGame, ATripRefusedByARunningGameClearsItsPicksSoFreeSpinsGoOn) {
  u->scattersLeft = 2;
  u->scatterSpinning = true;
  u->inBonusGame = true;
  m->tempBonusState = 3;
  m->StartCoroutine(m->Wheel());
  EXPECT_EQ(m->tempBonusState, 0);
  EXPECT_TRUE(u->inBonusGame);  // the running game is not the trip's to end
  u->inBonusGame = false;
  const uint64_t started = m->spinsStarted();
  EXPECT_TRUE(run.RunUntil([&] { return m->spinsStarted() != started; }, 5));
}

TEST_F(ChestGame, AFreeSpinIsUsedUpOnlyByASpinThatStarted) {
  u->scattersLeft = 2;
  u->scatterSpinning = true;
  u->coins = -1;  // even a free spin is refused below zero
  u->fluxCoins = u->coins;
  run.RunSeconds(5);
  EXPECT_EQ(u->scattersLeft, 2);
  EXPECT_EQ(m->spinsStarted(), 0u);
  u->coins = 100;
  const uint64_t started = m->spinsStarted();
  ASSERT_TRUE(run.RunUntil([&] { return m->spinsStarted() != started; }, 5));
  EXPECT_EQ(u->scattersLeft, 1);
}

}  // namespace
}  // namespace slots::testing
