// The memory game's rules without a scene: the deck, the shuffle, the deal's
// grid and the picture sets the game can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>

#include "memory_game/memory_rules.hpp"
#include "platform/engine/random.hpp"

namespace slots::memory {
namespace {

TEST(MemoryRules, TheDeckHoldsThreeCopiesOfEachPictureSideBySide) {
  EXPECT_EQ(DeckOrder(3), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
  EXPECT_TRUE(DeckOrder(0).empty());
  EXPECT_TRUE(DeckOrder(-2).empty());
}

TEST(MemoryRules, RowsAreAThirdOfTheCardsRoundedUp) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {12, 4}, {18, 6}, {27, 9}, {28, 10}};
  for (auto [cards, rows] : cases) EXPECT_EQ(DealRows(cards), rows) << cards;
}

TEST(MemoryRules, TheDealLaysThreeColumnsAndRowsCentredOnTheTable) {
  struct Case {
    int j, rows;
    float x, z;
  };
  const Case cases[] = {
      {0, 4, -1.18f, -2.03f}, {1, 4, -0.01f, -2.03f}, {2, 4, 1.16f, -2.03f},
      {3, 4, -1.18f, -0.86f}, {11, 4, 1.16f, 1.48f},  {0, 9, -1.18f, -4.53f},
      {26, 9, 1.16f, 4.83f},  {0, 6, -1.18f, -3.03f}, {17, 6, 1.16f, 2.82f},
  };
  for (const Case& c : cases) {
    const eng::Vec3 p = DealPosition(c.j, c.rows);
    EXPECT_NEAR(p.x, c.x, 1e-5f) << c.j << " of " << c.rows << " rows";
    EXPECT_NEAR(p.z, c.z, 1e-5f) << c.j << " of " << c.rows << " rows";
    EXPECT_EQ(p.y, 0.0f);
  }
  // The sums in float, left to right: the first card's x is exactly what
  // that order of float steps gives.
  float x = 0.0f + 0.0f * 0.17f;
  x = x - 1.5f;
  x = x + 0.17f;
  x = x + 0.15f;
  EXPECT_EQ(DealPosition(0, 4).x, x);
}

TEST(MemoryRules, EveryOrderOfASmallDeckIsEquallyLikely) {
  // 4 distinct cards: 24 orders. Chi-square with 23 degrees of freedom;
  // 49.73 is the 0.1 % point, so a fair shuffle fails one seed in a thousand
  // (and this seed is fixed).
  eng::Random rng(20261224);
  std::map<std::vector<int>, int> seen;
  const int trials = 48000;
  for (int t = 0; t < trials; ++t) {
    std::vector<int> deck{0, 1, 2, 3};
    DrawFromRemaining(deck, [&](int n) { return rng.Range(0, n); });
    ++seen[deck];
  }
  ASSERT_EQ(seen.size(), 24u);
  const double expected = trials / 24.0;
  double chi2 = 0;
  for (const auto& [order, n] : seen) chi2 += (n - expected) * (n - expected) / expected;
  EXPECT_LT(chi2, 49.73);

  // Each draw is k in [0, remaining): the draws asked for are 4, 3, 2, 1.
  std::vector<int> asked;
  std::vector<int> deck{7, 8, 9, 10};
  DrawFromRemaining(deck, [&](int n) {
    asked.push_back(n);
    return n - 1;  // always the last one left
  });
  EXPECT_EQ(asked, (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(deck, (std::vector<int>{10, 9, 8, 7}));
}

TEST(MemoryRules, APictureSetMustPairWithItsValuesAndFitTheTurnSlots) {
  struct Case {
    size_t pictures, values;
    bool playable;
  };
  const Case cases[] = {{0, 0, false}, {1, 1, true}, {6, 6, true}, {9, 9, true}, {10, 10, false},
                        {12, 12, false}, {6, 5, false}, {5, 6, false}};
  for (const Case& c : cases)
    EXPECT_EQ(PictureSetProblem(c.pictures, c.values).empty(), c.playable) << c.pictures << " / " << c.values;
  EXPECT_EQ(kMaxPictures, 9);
  EXPECT_EQ(LastPossibleTurn(kMaxPictures), kTurnSlots - 1);
}

}  // namespace
}  // namespace slots::memory
