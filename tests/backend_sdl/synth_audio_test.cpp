// The mixer following the engine's audio sources (judged by the mixer's own
// channel bookkeeping, not the device's timing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/engine/audio.hpp"

using namespace eng;

namespace {

// Drives one looping audio source through its states and checks how many mixer channels are in use
// after each change. A change to the source shows in the count only after Frames(), which runs an
// engine frame and then lets the mixer sync with the engine.
class MixerFollowsSources : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 0 keeps a driver already set in the environment; the dummy one is only a default.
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
  // Declared before the runner and the mixer, which are built from it, so it is destroyed after
  // them.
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
  // The resumed loop holds one channel and the one-shot takes a second; Stop() below ends both.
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
  // The source goes with its object, so src must not be used from here on.
  e.DestroyImmediate(&src->gameObject());
  Frames(1);
  EXPECT_EQ(audio->channelsInUse(), 0);
}

}  // namespace
