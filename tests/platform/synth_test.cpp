// The synthesised sounds: each clip name picks its recipe, each recipe is
// audible, within range and loops where it should.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/engine/synth.hpp"

using eng::SoundRecipe;

namespace {

TEST(Synth, ClipNamesPickTheirSound) {
  // Names come in camel case, snake case and with spaces. Several share the word bonus yet must
  // reach different recipes, and an empty or unmatched name falls back to Blip.
  const std::pair<const char*, SoundRecipe> cases[] = {
      {"ReelStop", SoundRecipe::ReelStop},        {"reel_stop_click", SoundRecipe::ReelStop},
      {"Coin Count Up", SoundRecipe::CoinCountUp}, {"coinAdded", SoundRecipe::CoinAdded},
      {"FreeSpinsAwarded", SoundRecipe::FreeSpins}, {"BonusAnnouncement", SoundRecipe::BonusAnnounce},
      {"bonus_start", SoundRecipe::BonusStart},    {"BonusMusicLoop", SoundRecipe::BonusMusic},
      {"ChestOpened", SoundRecipe::ChestOpen},     {"BonusEnd", SoundRecipe::BonusEnd},
      {"SpinMusic", SoundRecipe::SpinMusic},       {"BigWin", SoundRecipe::BigWin},
      {"LevelUp", SoundRecipe::LevelUp},           {"card_flip", SoundRecipe::Card},
      {"gamble_loss", SoundRecipe::Loss},          {"card_lost", SoundRecipe::Loss},
      {"", SoundRecipe::Blip},                     {"whatever", SoundRecipe::Blip},
  };
  for (auto& [name, recipe] : cases) EXPECT_EQ(eng::RecipeForClip(name), recipe) << name;
}

TEST(Synth, EverySoundIsAudibleWithinRangeAndLoopsWhereItShould) {
  // Relies on Blip being the last enumerator and on values running from 0 without gaps; a recipe
  // added after Blip would not be tested.
  for (int i = 0; i <= static_cast<int>(SoundRecipe::Blip); ++i) {
    const auto r = static_cast<SoundRecipe>(i);
    SCOPED_TRACE(eng::RecipeName(r));
    eng::SynthSound s = eng::Synthesize(r, 22050);
    ASSERT_FALSE(s.samples.empty());
    EXPECT_EQ(s.samples.size() % 2, 0u);
    EXPECT_GT(s.seconds(), 0.05f);
    EXPECT_LT(s.seconds(), 10.0f);
    int peak = 0;
    double energy = 0;
    for (int16_t v : s.samples) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      // Summed as double because three full-scale squares, about 1.07e9 each, already overflow a
      // 32-bit int.
      energy += static_cast<double>(v) * v;
    }
    EXPECT_GT(peak, 3000);
    EXPECT_LE(peak, 32000);
    // The root mean square rejects a lone click that passes the peak check: one sample of 4000
    // among 22,050 zeros gives about 27.
    EXPECT_GT(std::sqrt(energy / static_cast<double>(s.samples.size())), 300.0);
    // A new looping recipe must be added here, or its loops flag fails the test.
    const bool loop = r == SoundRecipe::CoinCountUp || r == SoundRecipe::BonusMusic || r == SoundRecipe::SpinMusic;
    EXPECT_EQ(s.loops, loop);
  }
}

}  // namespace
