// What the simulator takes for the memory game's payout: the exact law over
// the shipped pictures, and what playing the rules gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "app/bonus_payouts.hpp"
#include "memory_game/memory_payout.hpp"
#include "memory_game/memory_rules.hpp"
#include "platform/engine/json_content.hpp"
#include "platform/engine/random.hpp"
#include "support/temp_dir.hpp"

namespace slots::memory {
namespace {

// One game by the rules: a shuffled deal turned in an order of its own; the
// prize is the value of the first picture with all three copies up.
int32_t PlayOnce(const std::vector<int32_t>& values, eng::Random& rng) {
  std::vector<int> deck = DeckOrder(static_cast<int>(values.size()));
  DrawFromRemaining(deck, [&](int n) { return rng.Range(0, n); });
  std::vector<int> turning(deck.size());
  for (size_t i = 0; i < turning.size(); ++i) turning[i] = static_cast<int>(i);
  DrawFromRemaining(turning, [&](int n) { return rng.Range(0, n); });
  std::vector<int> up(values.size(), 0);
  for (int at : turning)
    if (++up[static_cast<size_t>(deck[static_cast<size_t>(at)])] == kCopiesPerPicture)
      return values[static_cast<size_t>(deck[static_cast<size_t>(at)])];
  return 0;
}

TEST(MemoryPayout, EachPictureWinsWithOneChanceInPAndEqualValuesShareTheirs) {
  const rules::BonusPayout p = MemoryGameExpectedPayout({300, 100, 300, 1300});
  ASSERT_EQ(p.law.size(), 3u);
  EXPECT_EQ(p.law[0].coins, 100);
  EXPECT_DOUBLE_EQ(p.law[0].probability, 0.25);
  EXPECT_EQ(p.law[1].coins, 300);
  EXPECT_DOUBLE_EQ(p.law[1].probability, 0.5);
  EXPECT_DOUBLE_EQ(p.meanCoins, 500);
  EXPECT_NEAR(p.sdCoins, std::sqrt((400.0 * 400 + 2 * 200 * 200 + 800 * 800) / 4), 1e-9);
  EXPECT_TRUE(p.exact());
  EXPECT_EQ(rules::BonusPayoutFault(p), "");
  const rules::BonusPayout none = MemoryGameExpectedPayout({});
  EXPECT_EQ(none.meanCoins, 0);
  EXPECT_EQ(rules::BonusPayoutFault(none), "");
}

TEST(MemoryPayout, PlayingTheShippedGameManyTimesGivesTheTripsFigure) {
  const std::vector<int32_t> shipped =
      MemoryGameShippedValues(std::string(SLOTS_ASSETS_DIR) + "/scenes/memorygame_qx.json");
  ASSERT_GE(shipped.size(), 6u);
  // The simulator's row for the memory trip is this figure.
  const std::optional<rules::BonusPayout> trip = TripPayout(static_cast<int>(rules::BonusKind::Memory), {});
  ASSERT_TRUE(trip);
  const rules::BonusPayout p = MemoryGameExpectedPayout(shipped);
  EXPECT_DOUBLE_EQ(trip->meanCoins, p.meanCoins);
  EXPECT_DOUBLE_EQ(trip->sdCoins, p.sdCoins);
  eng::Random rng(5);
  const int games = 30000;
  double sum = 0;
  for (int g = 0; g < games; ++g) sum += PlayOnce(shipped, rng);
  // Four standard errors of the mean.
  EXPECT_NEAR(sum / games, p.meanCoins, 4 * p.sdCoins / std::sqrt(games));
}

TEST(MemoryPayout, ASceneFileWithoutTheGameIsAClearError) {
  testing_support::TempDir dir;
  const std::string file = (dir.path() / "other.json").string();
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fputs(R"({"objects": [{"name": "A", "components": [{"component": "Camera"}]}]})", f);
    std::fclose(f);
  }
  try {
    MemoryGameShippedValues(file);
    ADD_FAILURE() << "read";
  } catch (const eng::ContentError& e) {
    EXPECT_EQ(std::string(e.what()), "other.json: no Shuffle component with the game's coin values");
  }
  EXPECT_THROW(MemoryGameShippedValues((dir.path() / "missing.json").string()), eng::ContentError);
}

}  // namespace
}  // namespace slots::memory
