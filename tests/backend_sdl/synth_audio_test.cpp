// The synthesised sounds and the mixer following the engine's audio sources
// (judged by the mixer's own channel bookkeeping, not the device's timing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/synth.hpp"
#include "platform/engine/audio.hpp"

using namespace eng;
using eng::sdl::SoundRecipe;

namespace {

TEST(Synth, ClipNamesPickTheirSound) {
  const std::pair<const char*, SoundRecipe> cases[] = {
      {"ReelStop", SoundRecipe::ReelStop},        {"reel_stop_click", SoundRecipe::ReelStop},
      {"Coin Count Up", SoundRecipe::CoinCountUp}, {"coinAdded", SoundRecipe::CoinAdded},
      {"FreeSpinsAwarded", SoundRecipe::FreeSpins}, {"BonusAnnouncement", SoundRecipe::BonusAnnounce},
      {"bonus_start", SoundRecipe::BonusStart},    {"BonusMusicLoop", SoundRecipe::BonusMusic},
      {"ChestOpened", SoundRecipe::ChestOpen},     {"BonusEnd", SoundRecipe::BonusEnd},
      {"SpinMusic", SoundRecipe::SpinMusic},       {"BigWin", SoundRecipe::BigWin},
      {"LevelUp", SoundRecipe::LevelUp},           {"card_flip", SoundRecipe::Card},
      {"", SoundRecipe::Blip},                     {"whatever", SoundRecipe::Blip},
  };
  for (auto& [name, recipe] : cases) EXPECT_EQ(eng::sdl::RecipeForClip(name), recipe) << name;
}

TEST(Synth, EverySoundIsAudibleWithinRangeAndLoopsWhereItShould) {
  for (int i = 0; i <= static_cast<int>(SoundRecipe::Blip); ++i) {
    const auto r = static_cast<SoundRecipe>(i);
    SCOPED_TRACE(eng::sdl::RecipeName(r));
    eng::sdl::SynthSound s = eng::sdl::Synthesize(r, 22050);
    ASSERT_FALSE(s.samples.empty());
    EXPECT_EQ(s.samples.size() % 2, 0u);
    EXPECT_GT(s.seconds(), 0.05f);
    EXPECT_LT(s.seconds(), 10.0f);
    int peak = 0;
    double energy = 0;
    for (int16_t v : s.samples) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      energy += static_cast<double>(v) * v;
    }
    EXPECT_GT(peak, 3000);
    EXPECT_LE(peak, 32000);
    EXPECT_GT(std::sqrt(energy / static_cast<double>(s.samples.size())), 300.0);
    const bool loop = r == SoundRecipe::CoinCountUp || r == SoundRecipe::BonusMusic || r == SoundRecipe::SpinMusic;
    EXPECT_EQ(s.loops, loop);
  }
}

class MixerFollowsSources : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    audio = std::make_unique<eng::sdl::SdlAudio>(e.log());
    if (!audio->open()) GTEST_SKIP() << "no audio driver at all here";
    auto& go = e.CreateGameObject("Speaker");
    src = &go.AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->clip = {"SpinMusic", 2.0f};
    src->loop = true;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      run.RunFrames(1);
      audio->Sync(e);
    }
  }
  Engine e;
  HeadlessRunner run{e};
  std::unique_ptr<eng::sdl::SdlAudio> audio;
  AudioSource* src = nullptr;
};

TEST_F(MixerFollowsSources, PlayPauseGlobalPauseStopAndOneShots) {
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 0);
  src->Play();
  Frames(2);
  EXPECT_EQ(audio->channelsInUse(), 1);
  src->Pause();
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 0);
  src->UnPause();
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 1);
  e.audio().pause = true;
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 0);
  e.audio().pause = false;
  src->PlayOneShot({"CoinAdded", 1.0f});
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 2);
  src->Stop();
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 0);
}

TEST_F(MixerFollowsSources, HiddenOrDestroyedSourcesFallSilent) {
  src->Play();
  Frames(2);
  ASSERT_EQ(audio->channelsInUse(), 1);
  src->gameObject().SetActive(false);
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 0);
  src->gameObject().SetActive(true);
  src->Play();
  Frames(1);
  ASSERT_EQ(audio->channelsInUse(), 1);
  e.DestroyImmediate(&src->gameObject());
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 0);
}

}  // namespace
