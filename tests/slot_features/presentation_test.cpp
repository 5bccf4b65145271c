// The win presentation through frames: the line blink and its order, frames
// and animation on the paying side, the mend for lines won by bonus symbols
// alone, the double-up blink, the banners and the level-up show.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/audio.hpp"
#include "platform/engine/numeric.hpp"
#include "platform/engine/settings.hpp"
#include "win_face_fixture.hpp"

namespace slots::testing {
namespace {

using Presentation = WinFace;

bool ShowsWinFrame(const SlotInfo& c) {
  return c.sprite->GetComponent<eng::SpriteRenderer>()->sprite.name.find("_win_") != std::string::npos;
}

TEST_F(Presentation, ALonePayingLineIsOnScreenForThreeQuartersOfEachSecondItsFramesRestartingEachTurn) {
  const Face face = RunsOn({{10, kCopper}});
  SpinTo(face);
  ASSERT_EQ(Winners(), std::vector<int>{10});
  ASSERT_TRUE(m->displayWinningLine);

  // Runs of shown and hidden frames of the line, and when its frame appears.
  const double dt = run.step();
  std::vector<std::pair<bool, double>> runs;
  std::vector<double> frameAppears;
  bool frameWas = FrameShown(0);
  double t = 0;
  if (frameWas) frameAppears.push_back(0);
  int frameWithoutLine = 0;
  for (int i = 0; i < 200; ++i) {
    const bool shown = LineShown(10);
    if (runs.empty() || runs.back().first != shown) runs.push_back({shown, 0});
    runs.back().second += dt;
    // A new turn frames the symbols at once; the blink shows the line from the next frame.
    frameWithoutLine = FrameShown(0) && !shown ? frameWithoutLine + 1 : 0;
    EXPECT_LE(frameWithoutLine, 1) << "frames without their line at " << t;
    run.RunFrames(1);
    t += dt;
    if (FrameShown(0) && !frameWas) frameAppears.push_back(t);
    frameWas = FrameShown(0);
    EXPECT_EQ(m->winningLineCount, 10);
  }
  ASSERT_GE(runs.size(), 5u);
  for (size_t i = 0; i + 1 < runs.size(); ++i) {  // the last run is cut short
    EXPECT_EQ(runs[i].first, i % 2 == 0) << i;
    EXPECT_NEAR(runs[i].second, runs[i].first ? 0.75 : 0.25, 1.5 * dt) << i;
  }
  ASSERT_GE(frameAppears.size(), 3u);
  for (size_t i = 1; i < frameAppears.size(); ++i) EXPECT_NEAR(frameAppears[i] - frameAppears[i - 1], 1.0, 1.5 * dt);

  // The next spin ends the presentation for good.
  m->Spin(m->GetTotalBet());
  run.RunSeconds(1.5);
  EXPECT_FALSE(m->displayWinningLine);
  EXPECT_FALSE(LineShown(10));
}

TEST_F(Presentation, SeveralWinningLinesTakeTurnsInListOrderAndWrapAround) {
  const Face face = RunsOn({{10, kCopper}, {14, kSilver}, {19, kLantern}});
  SpinTo(face);
  ASSERT_EQ(Winners(), (std::vector<int>{10, 14, 19}));
  std::vector<int> order{m->winningLineCount};
  while (order.size() < 7 && run.RunUntil([&] { return m->winningLineCount != order.back(); }, 2)) {
    order.push_back(m->winningLineCount);
    // One line at a time.
    run.RunFrames(1);
    for (int line : {10, 14, 19}) EXPECT_EQ(LineShown(line), line == order.back()) << line;
  }
  EXPECT_EQ(order, (std::vector<int>{10, 14, 19, 10, 14, 19, 10}));
}

TEST_F(Presentation, TheRunIsFramedAndAnimatedOnThePayingSideWhileTheRestIsDimmed) {
  struct Case {
    PayoutOrder order;
    std::vector<int> framed;
  };
  for (const Case& c : {Case{PayoutOrder::fromLeft, {0, 1, 2}}, Case{PayoutOrder::fromRight, {4, 3, 2}}}) {
    m->payoutOrder = c.order;
    const Face face = RunsOn({{10, kCopper}});
    SpinTo(face);
    ASSERT_EQ(Winners(), std::vector<int>{10});
    const std::string name = c.order == PayoutOrder::fromLeft ? "from left" : "from right";
    run.RunFrames(1);
    for (int r = 0; r < 5; ++r) {
      const bool framed = std::find(c.framed.begin(), c.framed.end(), r) != c.framed.end();
      EXPECT_EQ(FrameShown(r), framed) << name << " reel " << r;
      const SlotInfo& cell = CellOf(10, r);
      EXPECT_EQ(ImageOf(cell).material.color.a, framed ? 1.0f : 0.2f) << name << " reel " << r;
      if (!framed) continue;
      const Square& frame = m->square[static_cast<size_t>(r)];
      EXPECT_NEAR(frame.object->transform().position().x, CellPoint(10, r).x, 1e-4);
      EXPECT_NEAR(frame.object->transform().position().y, CellPoint(10, r).y, 1e-4);
      EXPECT_EQ(frame.line[0]->material.color, m->linesInfo.lineInfo[10].thisColor);
    }
    // Every other visible symbol stays dimmed.
    EXPECT_EQ(ImageOf(CellOf(3, 3)).material.color.a, 0.2f);

    // The first framed symbol steps through its frames, then shows its picture.
    const IconInfo& copper = m->iconInfo[kCopper];
    const SlotInfo& first = CellOf(10, c.framed.front());
    std::vector<std::string> shown{ImageOf(first).sprite.name};
    for (int i = 0; i < 40; ++i) {
      run.RunFrames(1);
      if (ImageOf(first).sprite.name != shown.back()) shown.push_back(ImageOf(first).sprite.name);
    }
    std::vector<std::string> want;
    for (const eng::Sprite& f : copper.spriteAnimation) want.push_back(f.name);
    want.push_back(copper.sprite.name);
    EXPECT_EQ(shown, want) << name;
    run.RunSeconds(1);
  }
}

TEST_F(Presentation, ASymbolWithoutFramesIsFramedAndBrightenedButNotAnimated) {
  m->iconInfo[kCopper].spriteAnimation.clear();
  SpinTo(RunsOn({{10, kCopper}}));
  for (int i = 0; i < 30; ++i) {
    run.RunFrames(1);
    if (m->effectsTimer > 0.7f) break;
    EXPECT_TRUE(FrameShown(0));
    EXPECT_EQ(ImageOf(CellOf(10, 0)).sprite, m->iconInfo[kCopper].sprite);
    EXPECT_EQ(ImageOf(CellOf(10, 0)).material.color.a, 1.0f);
  }
}

TEST_F(Presentation, ALineWonOnlyByItsBonusSymbolsFramesThoseSymbolsNotTheCellsOfAnEarlierRun) {
  // First spin: line 10 pays a run of three, which it then keeps.
  SpinTo(RunsOn({{10, kCopper}}));
  const std::vector<int> earlierRun = m->linesInfo.lineInfo[10].winningIconIDs;
  ASSERT_EQ(earlierRun.size(), 3u);
  run.RunSeconds(2);

  // Second spin: bonus symbols on line 10's reels 2 to 4; line 14 pays, so
  // the presentation runs.
  Face face = RunsOn({{14, kSilver}});
  for (int r = 2; r < 5; ++r) face[static_cast<size_t>(m->linesInfo.lineInfo[10].lineNumbers[static_cast<size_t>(r)])] = kBonus;
  m->Spin(m->GetTotalBet());
  WriteFace(face);
  m->tempBonusState = 0;  // the chest game is not under test here
  const LineInfo& line = m->linesInfo.lineInfo[10];
  ASSERT_TRUE(line.winner);
  ASSERT_EQ(line.winningValue, 0);
  ASSERT_EQ(line.winningIconIDs, earlierRun);  // not cleared by the evaluation
  ASSERT_EQ(Winners(), (std::vector<int>{10, 14}));
  ASSERT_TRUE(Settle());
  // The stop of the last reel marks no cell of the earlier run either.
  for (int r = 0; r < 2; ++r) EXPECT_FALSE(CellOf(10, r).canAnimate) << "reel " << r;

  std::array<bool, 5> framedWhileLine10{};
  for (int i = 0; i < 60 * 5; ++i) {
    run.RunFrames(1);
    if (m->winningLineCount != 10) continue;
    for (int r = 0; r < 5; ++r) framedWhileLine10[static_cast<size_t>(r)] |= FrameShown(r);
    for (int r = 0; r < 2; ++r) {
      EXPECT_FALSE(FrameShown(r)) << "reel " << r << " at frame " << i;
      EXPECT_FALSE(ShowsWinFrame(CellOf(10, r))) << "reel " << r;
      EXPECT_EQ(ImageOf(CellOf(10, r)).material.color.a, 0.2f) << "reel " << r;
    }
  }
  for (int r = 2; r < 5; ++r) EXPECT_TRUE(framedWhileLine10[static_cast<size_t>(r)]) << "bonus symbol on reel " << r;
  for (int r = 2; r < 5; ++r) EXPECT_TRUE(CellOf(10, r).canAnimate) << r;
}

TEST_F(Presentation, TheDoubleUpButtonBlinksEveryThreeTenthsOfASecondOnlyWhileTheOfferStands) {
  eng::GameObject& button = *m->buttonInfo[8].sprite;
  auto image = [&] { return button.GetComponent<eng::SpriteRenderer>()->sprite.name; };
  const std::string rest = m->buttonInfo[8].buttonUp.name, lit = m->winBetButtonUpLight.name;

  // No win, no offer: nothing blinks.
  SpinTo(LosingFace());
  EXPECT_FALSE(u->winDoubleBet);
  const std::string before = image();
  for (int i = 0; i < 60; ++i) {
    run.RunFrames(1);
    EXPECT_EQ(image(), before);
  }

  SpinTo(RunsOn({{10, kCopper}}));
  ASSERT_TRUE(u->winDoubleBet);
  EXPECT_TRUE(button.activeSelf());
  std::vector<std::pair<double, std::string>> changes{{0, image()}};
  double t = 0;
  while (t < 2) {
    run.RunFrames(1);
    t += run.step();
    if (image() != changes.back().second) changes.push_back({t, image()});
    EXPECT_TRUE(button.activeSelf());
  }
  ASSERT_GE(changes.size(), 6u);
  EXPECT_EQ(changes[0].second, lit);
  for (size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].second, i % 2 == 0 ? lit : rest) << i;
    EXPECT_NEAR(changes[i].first - changes[i - 1].first, 0.3, 1.5 * run.step()) << i;
  }
  EXPECT_EQ(m->buttonInfo[8].buttonUp.name, image());

  // The next spin withdraws the offer: the button goes at its next turn.
  m->Spin(m->GetTotalBet());
  run.RunSeconds(0.35);
  EXPECT_FALSE(button.activeSelf());
  EXPECT_EQ(m->buttonInfo[8].buttonUp.name, rest);
}

TEST_F(Presentation, TheBigWinBannerStaysForItsTimeAndCountsUpWithTheCoins) {
  u->coins = 5000;
  u->fluxCoins = 4000;  // 1000 still to count up
  m->StartCoroutine(m->ShowBigWin(1000));
  EXPECT_TRUE(m->bigWin->activeSelf());
  EXPECT_DOUBLE_EQ(u->oldCoins, 4000);
  double shown = 0;
  while (m->bigWin->activeSelf() && shown < 10) {
    u->fluxCoins = std::min(u->coins, u->fluxCoins + 7.4);
    run.RunFrames(1);
    shown += run.step();
    if (m->bigWin->activeSelf()) {
      EXPECT_EQ(m->bigWinText->text, std::to_string(std::llround(u->fluxCoins - u->oldCoins)));
    }
  }
  EXPECT_NEAR(shown, 3.9, 1.5 * run.step());
}

TEST_F(Presentation, ABannerShownAgainBeforeItsEarlierShowEndsStaysForTheNewShowsFullTime) {
  struct Case {
    const char* name;
    std::function<eng::Routine()> show;
    eng::GameObject* banner;
    double length;
  };
  u->coins = u->fluxCoins = 5000;
  for (const Case& c : {Case{"big win", [&] { return m->ShowBigWin(1000); }, m->bigWin.get(), 3.9},
                        Case{"five of a kind", [&] { return m->ShowFiveOfKind(); }, m->fiveOfKind.get(), 1.9}}) {
    m->StartCoroutine(c.show());
    run.RunSeconds(1);
    m->StartCoroutine(c.show());  // the next win's show, while the first still runs
    double shown = 0;
    while (c.banner->activeSelf() && shown < 10) {
      run.RunFrames(1);
      shown += run.step();
    }
    // Hidden at the second show's end, not at the first one's.
    EXPECT_NEAR(shown, c.length, 1.5 * run.step()) << c.name;
  }
}

TEST_F(Presentation, TheCoinShowerRunsWhileABigWinIsStillCounting) {
  SpinTo(Columns({kCopper, kCopper, kCopper, kCopper, kCopper}));
  ASSERT_TRUE(m->displayWinningEffects);
  run.RunFrames(1);
  EXPECT_TRUE(m->coinShower->emission().enabled);
  ASSERT_TRUE(run.RunUntil([&] { return u->fluxCoins == u->coins; }, 120));
  run.RunFrames(1);
  EXPECT_FALSE(m->coinShower->emission().enabled);
}

TEST_F(Presentation, ALineChangeDuringAWinEndsTheCoinShowerAndTakesDownItsFrames) {
  for (const bool up : {true, false}) {
    m->lineCount = 40;
    SpinTo(Columns({kCopper, kCopper, kCopper, kCopper, kCopper}));
    run.RunFrames(2);
    ASSERT_TRUE(m->coinShower->emission().enabled);
    ASSERT_TRUE(FrameShown(0));
    if (up) m->IncreaseLines();
    else m->DecreaseLines();
    run.RunFrames(30);
    EXPECT_FALSE(m->coinShower->emission().enabled);
    for (int r = 0; r < 5; ++r) EXPECT_FALSE(FrameShown(r)) << r;
    ASSERT_TRUE(run.RunUntil([&] { return u->fluxCoins == u->coins; }, 120));
  }
}

TEST_F(Presentation, ReachingLevelSevenShowsTheBannerAndPaysSevenHundredCoins) {
  u->level = 7;
  u->isNextLevel = true;
  const int charges = u->TripleXBr;
  SpinTo(LosingFace());  // the stop of the last reel starts the show
  EXPECT_FALSE(u->isNextLevel);
  EXPECT_TRUE(m->spinning);
  const double coins = u->coins, payout = m->totalPayout;
  m->Spin(m->GetTotalBet());  // refused during the show
  EXPECT_EQ(u->coins, coins);

  run.RunSeconds(1.05);
  eng::GameObject& show = *m->nextLevel;
  EXPECT_TRUE(show.activeSelf());
  EXPECT_EQ(show.transform().Find("Level Text")->gameObject().GetComponent<eng::TextLabel>()->text,
            "7\n<size=5>\n<color=white>700</color></size>");
  EXPECT_EQ(show.transform().Find("Level Text")->gameObject().GetComponent<eng::TextLabel>()->displayText(), "7\n\n700");
  EXPECT_DOUBLE_EQ(u->coins, coins + 700);
  EXPECT_LT(u->fluxCoins, u->coins);  // counted up
  EXPECT_DOUBLE_EQ(m->totalPayout, payout + 700);
  EXPECT_TRUE(m->displayWinningEffects);
  EXPECT_TRUE(show.GetComponent<eng::AudioSource>()->isPlaying());
  // The level also brings a triple-payout charge, shown and kept at once.
  EXPECT_EQ(u->TripleXBr, charges + 1);
  EXPECT_EQ(m->TripleBrText->text, std::to_string(charges + 1));
  EXPECT_EQ(engine.settings().GetInt("TripleXBr"), charges + 1);

  run.RunSeconds(4.9);
  EXPECT_TRUE(m->spinning);
  run.RunSeconds(0.15);
  EXPECT_FALSE(show.activeSelf());
  EXPECT_FALSE(m->spinning);
  m->Spin(m->GetTotalBet());
  EXPECT_TRUE(m->spinning);
  EXPECT_EQ(m->curSpinSpeed, 0);  // the next spin accelerates from rest
}

// One banner at a time: a level-up that comes with a big win waits for the
// big-win banner, and a tap on that banner skips its count-up to the final
// amount (after 3 s the banner offers it).
TEST_F(Presentation, ALevelUpWaitsForTheBigWinBannerWhichATapSkipsToItsFinalAmount) {
  u->coins = 50000;
  u->fluxCoins = 4000;  // 46 000 to count up: 93.9 s of banner
  u->incrementMuliplier = 0;  // the display stands still until the skip
  u->fluxInc = 0;
  u->isNextLevel = true;
  m->StartCoroutine(m->ShowBigWin(46000));
  m->StartCoroutine(m->LevelChange());
  eng::GameObject& big = *m->bigWin;
  eng::GameObject& level = *m->nextLevel;
  eng::Transform* hint = big.transform().Find("Tap To Skip");
  ASSERT_NE(hint, nullptr);

  // Not on the banner: no skip.
  const eng::Camera& cam = *m->slotCamera->GetComponent<eng::Camera>();
  const eng::Vec3 centre = cam.WorldToScreenPoint(big.transform().position());
  EXPECT_TRUE(m->PressOnBigWin({centre.x, centre.y}));
  EXPECT_FALSE(m->PressOnBigWin({centre.x, 2}));

  double t = 0;
  while (t < 8) {
    run.RunFrames(1);
    t += run.step();
    ASSERT_FALSE(big.activeSelf() && level.activeSelf()) << t;
    if (std::fabs(t - 3) > 1.5 * run.step()) {
      EXPECT_EQ(hint->gameObject().activeInHierarchy(), t > 3) << t;
    }
  }
  EXPECT_TRUE(big.activeSelf());
  EXPECT_FALSE(level.activeSelf());
  EXPECT_LT(u->fluxCoins, u->coins);

  ASSERT_TRUE(m->SkipBigWin());
  EXPECT_DOUBLE_EQ(u->fluxCoins, u->coins);
  EXPECT_EQ(m->bigWinText->text, "46000");
  EXPECT_FALSE(m->SkipBigWin());  // once
  run.RunSeconds(0.95);
  EXPECT_TRUE(big.activeSelf());
  EXPECT_EQ(m->bigWinText->text, "46000");
  run.RunSeconds(0.1);
  EXPECT_FALSE(big.activeSelf());
  run.RunFrames(2);
  EXPECT_TRUE(level.activeSelf());
  EXPECT_FALSE(m->SkipBigWin());  // nothing left to skip
}

TEST_F(Presentation, FiveOfAKindWritesTheWinOnItsPlaqueAndTheLevelUpComesAfterIt) {
  u->isNextLevel = true;
  SpinTo(Columns({kCopper, kCopper, kCopper, kCopper, kCopper}));
  ASSERT_TRUE(m->ifFiveOfKind);
  const double win = m->lastEvaluation().TotalWin();
  ASSERT_GT(win, 0);
  eng::GameObject& five = *m->fiveOfKind;
  ASSERT_TRUE(five.activeSelf());
  eng::Transform* amount = five.transform().Find("Amount");
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->gameObject().GetComponent<eng::TextLabel>()->text, eng::FormatNumber(std::round(win)));
  bool levelShown = false;
  for (int i = 0; i < 300 && !levelShown; ++i) {
    run.RunFrames(1);
    levelShown = m->nextLevel->activeSelf();
    ASSERT_FALSE(levelShown && five.activeSelf());
  }
  EXPECT_TRUE(levelShown);
}

TEST_F(Presentation, TheFreeSpinsBannerShowsTheCountForItsTime) {
  m->StartCoroutine(m->ShowBigFreeSpin(8));
  EXPECT_TRUE(m->bigFreeSpins->activeSelf());
  EXPECT_EQ(m->numOfSpins->text, "8");
  run.RunSeconds(2.05);
  EXPECT_TRUE(m->bigFreeSpins->activeSelf());
  run.RunSeconds(0.1);
  EXPECT_FALSE(m->bigFreeSpins->activeSelf());
}

}  // namespace
}  // namespace slots::testing
