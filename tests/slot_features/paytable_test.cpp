// The paytable as the player opens it: the special symbols' texts and the
// five amount rows at the bet in force, recomputed on every opening.
#include "slot_controls_fixture.hpp"
#include "slot_features/paytable.hpp"

namespace slots::testing {
namespace {

using PaytableScreen = SlotControls;

std::string Row(const char* x5, const char* x4, const char* x3) {
  return std::string("<color=yellow>X5</color>-") + x5 + "\n<color=yellow>X4</color>-" + x4 +
         "\n<color=yellow>X3</color>-" + x3;
}

TEST_F(PaytableScreen, OpensWithTheAmountsAtTheBetInForceAndCloses) {
  Paytable* p = engine.Find("SlotCamera")->GetComponent<Paytable>();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(Shown(p->paytableBack));
  struct Case {
    int lines;
    float bet;  // level 4: 5 a line
    std::string wild, crown;
  };
  // The wild row (symbol 9) pays 1000, 250, 50 a line; the crown row (symbol 3) 600, 150, 50.
  const Case cases[] = {
      {40, 4, Row("5000", "1250", "250"), Row("3000", "750", "250")},
      {20, 4, Row("2500", "625", "125"), Row("1500", "375", "125")},
      {40, 0, Row("1000", "250", "50"), Row("600", "150", "50")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    // Changed while the paytable is closed: the next opening follows.
    m->lineCount = c.lines;
    u->currentBet = c.bet;
    Tap(F::PayTable);
    ASSERT_TRUE(m->showPayTable);
    EXPECT_TRUE(Shown(p->paytableBack));
    EXPECT_FALSE(Shown(m->ButtonsMenu));
    EXPECT_EQ(Label("WildScore"), c.wild);
    EXPECT_EQ(Label("QScore"), c.crown);
    Tap(F::HidePayTable);
    EXPECT_FALSE(m->showPayTable);
    EXPECT_FALSE(Shown(p->paytableBack));
    EXPECT_TRUE(Shown(m->ButtonsMenu));
  }
}

TEST_F(PaytableScreen, EveryRowNamesItsSymbolAndAZeroMultiplierShowsZero) {
  m->iconInfo[2].xThree = 0;
  u->currentBet = 4;
  m->lineCount = 40;
  Tap(F::PayTable);
  EXPECT_EQ(Label("AScore"), Row("1500", "500", "0"));   // emerald, symbol 2
  EXPECT_EQ(Label("Ic4Score"), Row("5000", "1250", "250"));  // knight, symbol 13
  EXPECT_EQ(Label("Ic1Score"), Row("3000", "750", "250"));   // dragon egg, symbol 6
  EXPECT_EQ(Label("WildText"), "WILD \n WILD SUBSTITUTES FOR \n ANY SYMBOL EXCEPT BONUS");
  EXPECT_EQ(Label("ScatterText"), "3 OR MORE SCATTER SYMBOLS \n ACTIVATE FREE SPINS");
  EXPECT_EQ(Label("BonusText"), "3 OR MORE BONUS SYMBOLS \n ACTIVATE BONUS GAME");
}

}  // namespace
}  // namespace slots::testing
