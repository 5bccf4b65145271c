// The slot buttons as a player presses them: lines and bet with their
// wrap-around, max bet, the press gate, the spin button's refusals, the
// displays and the button tints.
#include <cmath>

#include "platform/engine/numeric.hpp"
#include "slot_controls_fixture.hpp"

namespace slots::testing {
namespace {

using Controls = SlotControls;

// Every row stores a line count and a bet level, taps one button and compares both values, so a
// button that moves the wrong one fails too. The bet is a level, an index into betAmounts, and not
// an amount of coins.
TEST_F(Controls, LinesAndBetStepAndWrapRound) {
  // Read from the machine so that the rows follow the number of bet levels. Kept as a float
  // because currentBet holds its level as one.
  const float top = static_cast<float>(m->maxBet);
  struct Case {
    const char* what;
    ButtonInfo::FunctionType button;
    int lines;
    float bet;
    int wantLines;
    float wantBet;
  };
  // Stored levels out of range are covered as well. Going up, -2 counts as 0 and gives 1, while
  // top + 3 wraps to 0. Going down, both end at the top level.
  const Case cases[] = {
      {"one line more", F::IncreaseLines, 12, 0, 13, 0},
      {"lines past all wrap to one", F::IncreaseLines, 40, 0, 1, 0},
      {"one line fewer", F::DecreaseLines, 12, 0, 11, 0},
      {"lines below one wrap to all", F::DecreaseLines, 1, 0, 40, 0},
      {"one level up", F::IncreaseBet, 40, 2, 40, 3},
      {"the top level wraps to 0", F::IncreaseBet, 40, top, 40, 0},
      {"a stored level above the top wraps to 0", F::IncreaseBet, 40, top + 3, 40, 0},
      {"a stored level below 0 steps up from the bottom it shows", F::IncreaseBet, 40, -2, 40, 1},
      {"one level down", F::DecreaseBet, 40, 2, 40, 1},
      {"level 0 wraps to the top", F::DecreaseBet, 40, 0, 40, top},
      {"a stored level above the top comes down to the top", F::DecreaseBet, 40, top + 3, 40, top},
      {"a stored level below 0 comes to the top", F::DecreaseBet, 40, -2, 40, top},
  };
  // Both values are written afresh for each row, so the rows can be reordered or extended freely.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m->lineCount = c.lines;
    u->currentBet = c.bet;
    Tap(c.button);
    EXPECT_EQ(m->lineCount, c.wantLines);
    EXPECT_FLOAT_EQ(u->currentBet, c.wantBet);
    // The displays follow at once.
    EXPECT_EQ(Label("LineCountText"), std::to_string(c.wantLines));
    // A wanted level has to lie between 0 and maxBet, because it indexes the table here. The total
    // is lines times this amount: at 100 a line, 40 lines show 4000.
    const float lineBet = m->betAmounts[static_cast<size_t>(c.wantBet)];
    EXPECT_EQ(Label("BetAmountText"), eng::FormatNumber(lineBet));
    EXPECT_EQ(Label("TotalBetText"), eng::FormatNumber(static_cast<float>(c.wantLines) * lineBet));
  }
}

// Starts at three lines and drops to two: entries 0 and 1 must show, and entry 2, the line just
// given up, must be hidden like the rest.
TEST_F(Controls, ChangingTheLinesShowsTheActivePaylines) {
  m->lineCount = 3;
  Tap(F::DecreaseLines);
  // Stops the test here if the tap did not work, since the loop below takes two active lines for
  // granted.
  ASSERT_EQ(m->lineCount, 2);
  for (size_t i = 0; i < m->linesInfo.lineInfo.size(); ++i)
    EXPECT_EQ(m->linesInfo.lineInfo[i].lineParent->activeSelf(), i < 2) << "line " << i + 1;
}

TEST_F(Controls, LinesBetAndMaxBetWaitWhileTheMachineIsBusy) {
  struct Case {
    const char* what;
    bool spinning, bonusGame, freeSpins;
  };
  // Each case raises exactly one of the three flags, so each kind of busy state has to hold the
  // operations back without help from the others.
  for (const Case& c : {Case{"reels spinning", true, false, false}, Case{"bonus game", false, true, false},
                        Case{"free spins", false, false, true}}) {
    SCOPED_TRACE(c.what);
    // The flag is set by hand and no spin is started, so no stake is taken and the balance can be
    // compared exactly below.
    m->spinning = c.spinning;
    u->inBonusGame = false;  // the gate would keep the press away: the operations themselves are asked
    u->scatterSpinning = c.freeSpins;
    m->lineCount = 7;
    u->currentBet = 2;
    const double coins = u->coins;
    u->inBonusGame = c.bonusGame;
    for (const char* op : {"IncreaseLines", "DecreaseLines", "IncreaseBet", "DecreaseBet", "MaxBet"}) m->Invoke(op);
    EXPECT_EQ(m->lineCount, 7);
    EXPECT_FLOAT_EQ(u->currentBet, 2);
    EXPECT_EQ(u->coins, coins);
    // The flags go back to idle at the end of each case, so none of them can stand in for the flag
    // that the next case tests.
    m->spinning = false;
    u->inBonusGame = false;
    u->scatterSpinning = false;
  }
}

// Five lines at level 1 lie away from both targets, so the tap has to move both values before the
// stake is worked out from them.
TEST_F(Controls, MaxBetTakesAllLinesAtTheTopLevelAndSpinsAtOnce) {
  m->lineCount = 5;
  u->currentBet = 1;
  const double coins = u->coins;
  Tap(F::MaxBet);
  EXPECT_EQ(m->lineCount, 40);
  EXPECT_FLOAT_EQ(u->currentBet, static_cast<float>(m->maxBet));
  EXPECT_TRUE(m->spinning);
  // The stake is taken at the new settings, not the old ones: 40 lines at 100 cost 4000 coins as
  // soon as the spin starts.
  EXPECT_DOUBLE_EQ(u->coins, coins - 40.0 * m->betAmounts[static_cast<size_t>(m->maxBet)]);
  EXPECT_EQ(Label("TotalBetText"), "4000");  // 40 lines at 100 a line
}

TEST_F(Controls, MaxBetAndSpinAreRefusedWhileFreeSpinsArePending) {
  u->scattersLeft = 3;
  u->scatterSpinning = true;
  m->scatterTimer = 1000;  // the series' own next spin is far off
  m->lineCount = 5;
  const double coins = u->coins;
  // Counting started spins shows a refusal even where the balance alone would not tell.
  const uint64_t spins = m->spinsStarted();
  Tap(F::MaxBet);
  // The spin button only changes its picture: the free spins run by themselves.
  u->scatterSpinning = false;
  // With scatterSpinning cleared, the three free spins left in scattersLeft are what must hold
  // this press back.
  Tap(F::Spin);
  EXPECT_EQ(m->lineCount, 5);
  EXPECT_EQ(m->spinsStarted(), spins);
  EXPECT_EQ(u->coins, coins);
}

// Follows one refusal through: the spin takes nothing, the panel opens, presses on the slot
// buttons are dropped, and the back key opens the way again.
TEST_F(Controls, ASpinTheBalanceCannotPayOffersCoinsAndClosesTheGate) {
  u->coins = 10;
  u->fluxCoins = 10;
  Tap(F::Spin);
  EXPECT_FALSE(m->spinning);
  EXPECT_DOUBLE_EQ(u->coins, 10);
  EXPECT_TRUE(Shown(m->isOutofMoney));
  // The current count is read and not assumed, because the check is only that the tap beside the
  // open panel changes nothing.
  const int lines = m->lineCount;
  Tap(F::DecreaseLines);
  EXPECT_EQ(m->lineCount, lines);
  // The panel has to be closed before the next spin, or the press gate would swallow that tap as
  // well.
  Back();
  EXPECT_FALSE(Shown(m->isOutofMoney));
  // An affordable spin never offers it.
  u->coins = 100000;
  // 100000 coins cover even the dearest stake, 40 lines at 100, which is 4000.
  Tap(F::Spin);
  EXPECT_TRUE(m->spinning);
  EXPECT_FALSE(Shown(m->isOutofMoney));
}

// MAX BET with too few coins: the refused spin drops the bet to the highest
// level the balance pays (shown at once), the panel closes by its own
// control, and the next SPIN is paid. With less than the lowest level the
// bet goes to the lowest.
TEST_F(Controls, ARefusedSpinDropsTheBetToWhatTheBalancePaysAndThePanelClosesByItsControl) {
  // A level of -1 asks the loop below to work out the expected level from the bet table; 0 or more
  // is taken as it stands.
  struct Case {
    double coins;
    int level;  // expected bet level after the refusal (40 lines)
  };
  for (const Case c : {Case{920, -1}, Case{10, 0}}) {
    SCOPED_TRACE(c.coins);
    // The highest level 40 lines of which the balance pays.
    int expected = 0;
    // Searches from the top down, so the first level that fits is the highest. With 920 coins a
    // line may cost at most 920 / 40 = 23. Level 0 is not tried: it is the result when nothing
    // fits.
    for (int b = m->maxBet; b > 0 && c.level < 0; --b)
      if (40.0 * m->betAmounts[static_cast<size_t>(b)] <= c.coins) {
        expected = b;
        break;
      }
    if (c.level >= 0) expected = c.level;
    // The refusal must lead to a real drop. If the balance paid the top level, MAX BET would
    // simply spin and the checks below would make no sense.
    ASSERT_LT(expected, m->maxBet);
    u->coins = u->fluxCoins = c.coins;
    u->currentBet = 0;
    Tap(F::MaxBet);
    EXPECT_FALSE(m->spinning);
    EXPECT_DOUBLE_EQ(u->coins, c.coins);
    ASSERT_TRUE(Shown(m->isOutofMoney));
    EXPECT_FLOAT_EQ(u->currentBet, static_cast<float>(expected));
    EXPECT_EQ(Label("TotalBetText"), eng::FormatNumber(40.0f * m->betAmounts[static_cast<size_t>(expected)]));

    // The control is looked up under the panel itself, so a control of the same name elsewhere
    // cannot be pressed by mistake.
    eng::Transform* close = m->isOutofMoney->transform().Find("OutOfMoneyQuitButton");
    ASSERT_NE(close, nullptr);
    close->gameObject().GetComponent<eng::Button>()->Click();
    EXPECT_FALSE(Shown(m->isOutofMoney));
    EXPECT_DOUBLE_EQ(u->coins, c.coins);  // closing gives nothing

    // Decides which end the case has. With 10 coins the spin is paid only if the lowest amount is
    // 0.25 or less, as 40 times 0.25 is 10; otherwise a second refusal is expected.
    const double stake = 40.0 * m->betAmounts[static_cast<size_t>(expected)];
    Tap(F::Spin);
    if (stake <= c.coins) {
      EXPECT_TRUE(m->spinning);
      EXPECT_DOUBLE_EQ(u->coins, c.coins - stake);
      run.RunUntil([&] { return !m->spinning; }, 10);
      // Extra time after the reels stop lets what follows a spin play out before the next case
      // sets a new balance.
      run.RunSeconds(8);
    } else {
      EXPECT_TRUE(Shown(m->isOutofMoney));
      close->gameObject().GetComponent<eng::Button>()->Click();
    }
  }
}

TEST_F(Controls, EachWaitingPanelKeepsPressesOffTheSlotButtons) {
  struct Case {
    const char* what;
    // A pointer to a member lets the table name the panel's field; the object comes in later,
    // through m->*.
    eng::Ref<eng::GameObject> OrventSlots::*panel;
    bool gates;
  };
  // Five panels ask for an answer and gate the buttons; the menu, the information and the
  // no-internet panels leave them working.
  const Case cases[] = {
      {"bonus-spin offer", &OrventSlots::BonusSpinPanel, true}, {"quit", &OrventSlots::QuitPanel, true},
      {"double-payout offer", &OrventSlots::DoubleWinPanel, true}, {"boosts", &OrventSlots::boostPanel, true},
      {"out of money", &OrventSlots::isOutofMoney, true},        {"menu", &OrventSlots::MenuPanel, false},
      {"information", &OrventSlots::InfoPanel, false},            {"no internet", &OrventSlots::NoInternetPanel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::GameObject* panel = (m->*c.panel).get();
    ASSERT_NE(panel, nullptr);
    panel->SetActive(true);
    m->lineCount = 10;
    Tap(F::IncreaseLines);  // beside the panels, not under them
    EXPECT_EQ(m->lineCount, c.gates ? 10 : 11);
    // Hidden again before the next row, or a gating panel left open would make a later panel look
    // as if it gated too.
    panel->SetActive(false);
  }
  // The chest game closes the gate too.
  u->inBonusGame = true;
  m->picks = 3;
  m->lineCount = 10;
  Tap(F::IncreaseLines);
  EXPECT_EQ(m->lineCount, 10);
  // A refused press does not even show the pressed image: the button keeps its rest picture.
  EXPECT_EQ(Button(F::IncreaseLines).sprite->GetComponent<eng::SpriteRenderer>()->sprite,
            Button(F::IncreaseLines).buttonUp);
}

TEST_F(Controls, TouchAndPointerPressesShowThePressedImageUntilReleased) {
  struct Case {
    const char* what;
    bool touch, simulate;
  };
  // In the middle case one touch can arrive both as a touch and as a pointer press, and must still
  // count once.
  for (const Case& c : {Case{"pointer", false, true}, Case{"touch as pointer", true, true},
                        Case{"touch alone", true, false}}) {
    SCOPED_TRACE(c.what);
    engine.input().simulateMouseWithTouches = c.simulate;
    ButtonInfo& b = Button(F::IncreaseBet);
    // The bet is not reset between cases, so it climbs three levels in all. The starting level
    // must lie at least three below the top, or a step would wrap to 0.
    const float bet = u->currentBet;
    const eng::Vec2 at = ScreenOf(F::IncreaseBet);
    if (c.touch) engine.input().InjectTouchTap(at);
    else engine.input().InjectTap(at);
    run.RunFrames(1);
    auto* image = b.sprite->GetComponent<eng::SpriteRenderer>();
    EXPECT_EQ(image->sprite, b.buttonDown);
    EXPECT_TRUE(m->touching || m->mouseButtonDown);
    EXPECT_FLOAT_EQ(u->currentBet, bet + 1);  // once per press, whichever path took it
    // The injected tap is held for one frame and let go in the next, so this frame must bring back
    // the rest image and clear both flags.
    run.RunFrames(1);
    EXPECT_EQ(image->sprite, b.buttonUp);
    EXPECT_FALSE(m->touching);
    EXPECT_FALSE(m->mouseButtonDown);
  }
}

TEST_F(Controls, TheButtonsAreGreyFromTheSpinUntilTheReelsStop) {
  Tap(F::Spin);
  ASSERT_TRUE(m->spinning);
  const eng::Color grey{0.5f, 0.5f, 0.5f, 1};
  for (const ButtonInfo& b : m->buttonInfo) {
    // Paytable, lobby and settings keep their colour during a spin. The comparison below works
    // both ways: these three must not be grey and all others must be.
    const bool stays = b.functionType == F::PayTable || b.functionType == F::Lobby || b.functionType == F::Settings;
    EXPECT_EQ(b.sprite->GetComponent<eng::SpriteRenderer>()->material.color == grey, !stays)
        << FunctionTypeName(b.functionType);
  }
  ASSERT_TRUE(Settle());
  for (const ButtonInfo& b : m->buttonInfo)
    EXPECT_EQ(b.sprite->GetComponent<eng::SpriteRenderer>()->material.color, eng::Color::White())
        << FunctionTypeName(b.functionType);
}

TEST_F(Controls, TheWinDisplayAndTheInfoLine) {
  struct Case {
    double payout;
    const char* win;
    const char* info;
  };
  for (const Case& c : {Case{2.5, "2.5", "Spin Pays: 2.5"}, Case{40, "40", "Spin Pays: 40"},
                        Case{0, "", "Playing 40 lines.Good Luck!"}}) {
    // The payout is set by hand and the texts are refreshed directly, so no spin is needed. A
    // payout of 0 empties the win display and brings back the idle line.
    m->totalPayout = c.payout;
    m->UpdateText();
    EXPECT_EQ(Label("TotalWinText"), c.win);
    EXPECT_EQ(Label("InfoWord"), c.info);
  }
}

TEST_F(Controls, TheSceneStartsWithItsButtonsInPlace) {
  // The window's Space key presses the object of this name.
  ASSERT_NE(engine.Find("Spin Button"), nullptr);
  EXPECT_EQ(Button(F::Spin).sprite.get(), engine.Find("Spin Button"));
  // Checked before indexing, because reading entry 8 or 9 of a shorter vector is undefined. Their
  // places in the list matter, not just their presence.
  ASSERT_GE(m->buttonInfo.size(), 10u);
  EXPECT_EQ(m->buttonInfo[8].functionType, F::Double);
  EXPECT_EQ(m->buttonInfo[9].functionType, F::CollectBonus);
  // The offers' buttons wait hidden, their rest image already taken.
  for (size_t i : {size_t{8}, size_t{9}}) {
    const ButtonInfo& b = m->buttonInfo[i];
    EXPECT_FALSE(b.sprite->activeSelf()) << i;
    EXPECT_EQ(b.buttonUp, b.sprite->GetComponent<eng::SpriteRenderer>()->sprite) << i;
  }
  EXPECT_EQ(Label("LineCountText"), "40");
  EXPECT_EQ(Label("InfoWord"), "Playing 40 lines.Good Luck!");
}

}  // namespace
}  // namespace slots::testing
