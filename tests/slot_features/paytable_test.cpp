// The paytable as the player opens it: the special symbols' texts and the
// five amount rows at the bet in force, recomputed on every opening.
#include <utility>
#include <vector>

#include "platform/engine/numeric.hpp"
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

// The page button turns to the second page: every paying symbol, the wild
// once, each with its amounts at the bet in force; the first page's objects
// are hidden meanwhile, and the paytable opens on its first page again.
TEST_F(PaytableScreen, TheSecondPageListsEveryPayingSymbolAtTheBetInForce) {
  Paytable* p = engine.Find("SlotCamera")->GetComponent<Paytable>();
  u->currentBet = 4;  // 5 a line
  m->lineCount = 20;
  Tap(F::PayTable);
  ASSERT_TRUE(Shown(p->pageOne));
  EXPECT_FALSE(Shown(p->pageTwo));
  TapUi("PageButton");
  EXPECT_FALSE(Shown(p->pageOne));
  ASSERT_TRUE(Shown(p->pageTwo));
  EXPECT_EQ(p->pageCaption->GetComponent<eng::UiText>()->text, "SPECIALS");

  // Every kind that pays, in table order; the three wild pieces as one row.
  std::vector<std::pair<std::string, std::string>> rows;
  for (size_t c = 0; c < p->pageTwo->transform().childCount(); ++c) {
    eng::GameObject& row = p->pageTwo->transform().GetChild(c)->gameObject();
    if (!row.activeSelf() || !row.transform().Find("Amounts")) continue;
    rows.push_back({row.GetComponent<eng::SpriteRenderer>()->sprite.name,
                    row.transform().Find("Amounts")->gameObject().GetComponent<eng::TextLabel>()->text});
  }
  std::vector<size_t> paying;
  bool wild = false;
  for (size_t i = 0; i < m->iconInfo.size(); ++i) {
    const IconInfo& icon = m->iconInfo[i];
    if (icon.xFive <= 0 && icon.xFour <= 0 && icon.xThree <= 0) continue;
    if (icon.iconType == IconInfo::IconType::Wild && std::exchange(wild, true)) continue;
    paying.push_back(i);
  }
  ASSERT_EQ(paying.size(), 15u);
  ASSERT_EQ(rows.size(), paying.size());
  for (size_t k = 0; k < rows.size(); ++k) {
    const IconInfo& icon = m->iconInfo[paying[k]];
    SCOPED_TRACE(icon.Name);
    if (icon.iconType != IconInfo::IconType::Wild) {
      EXPECT_EQ(rows[k].first, icon.sprite.name);
    }
    // At 20 lines of 5 the table reads half of what one line of 5 pays.
    auto half = [&](float x) { return eng::FormatNumber(100 * (x / 40)); };
    EXPECT_EQ(rows[k].second, Row(half(icon.xFive).c_str(), half(icon.xFour).c_str(), half(icon.xThree).c_str()));
  }
  EXPECT_EQ(rows[7].first, "sym_wild_dragon_body") << "the wild (after the seven plain symbols before it) is shown by its bannered middle piece";
  EXPECT_EQ(rows[7].second, Row("2500", "625", "125"));  // the wild: 1000, 250, 50 a line

  // Back to the first page, and a new opening starts there.
  TapUi("PageButton");
  EXPECT_TRUE(Shown(p->pageOne));
  TapUi("PageButton");
  Tap(F::HidePayTable);
  Tap(F::PayTable);
  EXPECT_TRUE(Shown(p->pageOne));
  EXPECT_FALSE(Shown(p->pageTwo));
  EXPECT_EQ(p->pageCaption->GetComponent<eng::UiText>()->text, "ALL SYMBOLS");
}

}  // namespace
}  // namespace slots::testing
