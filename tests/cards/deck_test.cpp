// The standard deck's composition, its pile, the shuffle and the deal.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "card_fixture.hpp"

namespace slots::testing {
namespace {

using DeckTest = CardStage;

// Gives a readable "rank suit" name for comparisons; an empty pile's null card becomes "null"
// instead of being dereferenced.
std::string Name(const CardDefPtr& d) { return d ? d->Text + " " + d->Symbol : std::string("null"); }

TEST_F(DeckTest, InitializeBuildsTheFiftyTwoDefinitionsInOrderAndLeavesThePileEmpty) {
  deck->Initialize();
  EXPECT_TRUE(log.Contains("Atlas = CardAtlas"));
  ASSERT_EQ(deck->m_itemList.size(), 52u);
  // Initialize fills only the item list. The pile stays empty until Reset copies the items into
  // it, so a Pop before that gives null.
  EXPECT_TRUE(deck->m_cards.empty());
  EXPECT_EQ(deck->Pop(), nullptr);

  const char* suits[] = {"Heart", "Spade", "Diamond", "Club"};
  const char* prefixes[] = {"H-", "S-", "D-", "C-"};
  const char* ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
  const char* courts[] = {"Jack", "Queen", "King"};
  for (size_t i = 0; i < 52; ++i) {
    SCOPED_TRACE(i);
    const CardDeck::DeckItem& item = deck->m_itemList[i];
    ASSERT_NE(item.Card, nullptr);
    EXPECT_EQ(item.Count, 1);
    const CardDef& d = *item.Card;
    // The index splits into suit i / 13 and rank i % 13. For i = 23 that is suit 1 and rank 10:
    // the jack of spades, with pattern 0 and image "S-Jack".
    EXPECT_EQ(d.Symbol, suits[i / 13]);
    EXPECT_EQ(d.Text, ranks[i % 13]);
    const int rank = static_cast<int>(i % 13);
    EXPECT_EQ(d.Pattern, rank < 10 ? rank + 1 : 0);
    EXPECT_EQ(d.Image, rank < 10 ? std::string() : std::string(prefixes[i / 13]) + courts[rank - 10]);
    EXPECT_FALSE(d.FullImage);
    EXPECT_EQ(d.Atlas.get(), atlas);
    EXPECT_EQ(d.Stock.get(), stock);
  }
}

// Pop takes from the back of the pile, so the cards come out in the reverse of the definition
// order. The pop at index 13 gives definition 51 - 13 = 38, which is suit 2, rank 12: the king of
// diamonds.
TEST_F(DeckTest, AfterResetFiftyTwoPopsGiveClubsDownToHeartsThenNothing) {
  deck->Initialize();
  deck->Reset();
  std::vector<std::string> got;
  for (int i = 0; i < 52; ++i) got.push_back(Name(deck->Pop()));
  EXPECT_EQ(deck->Pop(), nullptr);
  EXPECT_EQ(got.front(), "K Club");
  EXPECT_EQ(got[1], "Q Club");
  EXPECT_EQ(got[12], "A Club");
  EXPECT_EQ(got[13], "K Diamond");
  EXPECT_EQ(got[26], "K Spade");
  EXPECT_EQ(got.back(), "A Heart");
  // A second Reset refills the pile in the same order.
  deck->Reset();
  EXPECT_EQ(deck->m_cards.size(), 52u);
  EXPECT_EQ(Name(deck->Pop()), "K Club");
}

TEST_F(DeckTest, ShuffleDrawsOncePerCardOverTheWholePile) {
  // Empty: no draw (the shared generator is where it was).
  e.random().Seed(9);
  deck->Shuffle();
  eng::Random copy(9);
  // Equal next values show that both generators stand at the same point, so the empty shuffle
  // consumed nothing.
  EXPECT_EQ(e.random().Range(0, 1000), copy.Range(0, 1000));

  // One card: one draw, which can only be 0; nothing moves.
  auto one = Def("A", "Heart", 1);
  deck->m_cards = {one};
  e.random().Seed(9);
  deck->Shuffle();
  eng::Random after(9);
  (void)after.Range(0, 1);
  EXPECT_EQ(e.random().Range(0, 1000), after.Range(0, 1000));
  ASSERT_EQ(deck->m_cards.size(), 1u);
  EXPECT_EQ(deck->m_cards[0], one);

  // The whole deck: the same swaps as j drawn from [0, n) for every i in order.
  deck->Initialize();
  deck->Reset();
  std::vector<CardDefPtr> expect = deck->m_cards;
  eng::Random mirror(42);
  for (size_t i = 0; i < expect.size(); ++i) {
    // The range stays at the full 52 for each i and does not shrink to the cards left. Changing
    // the range or the order of the draws would change the result for a given seed.
    const int j = mirror.Range(0, 52);
    std::swap(expect[i], expect[static_cast<size_t>(j)]);
  }
  e.random().Seed(42);
  deck->Shuffle();
  // Definitions are compared by pointer, so this checks the same objects in the same places.
  EXPECT_EQ(deck->m_cards, expect);
  // A shuffle made only of swaps loses and repeats nothing, so 52 different pointers must remain.
  std::set<const CardDef*> distinct;
  for (const auto& d : deck->m_cards) distinct.insert(d.get());
  EXPECT_EQ(distinct.size(), 52u);
}

TEST_F(DeckTest, AnItemsCountSaysHowManyReferencesThePileHolds) {
  auto three = Def("7", "Spade", 7), none = Def("8", "Spade", 8), once = Def("9", "Spade", 9);
  // Replaces the item list directly, without Initialize. Reset then makes 3 + 0 + 1 = 4 entries,
  // and the last item is popped first.
  deck->m_itemList = {{3, three}, {0, none}, {1, once}};
  deck->Reset();
  ASSERT_EQ(deck->m_cards.size(), 4u);
  EXPECT_EQ(deck->Pop(), once);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(deck->Pop(), three);
  EXPECT_EQ(deck->Pop(), nullptr);
}

}  // namespace
}  // namespace slots::testing
