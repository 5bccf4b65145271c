// The browser's sound following the engine's audio sources, judged by what it
// asks of its voice mixer (the browser's WebAudio stands behind that mixer).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/headless/headless_runner.hpp"
#include "platform/backend/web/shared/sound_follower.hpp"
#include "platform/engine/audio.hpp"

using namespace eng;

namespace {

// Voices as a browser would hold them, and every clip it was handed.
class RecordingMixer final : public web::VoiceMixer {
 public:
  struct Voice {
    std::string clip;
    bool loop = false;
    float volume = 0;
    bool held = false;
  };
  void Load(const std::string& clip, const SynthSound& sound) override {
    // Counted rather than flagged, so that a clip loaded a second time shows up as 2.
    ++loads[clip];
    // Two samples make one frame, so the sample count is halved; the clip test halves the
    // reference sound in the same way.
    frames[clip] = sound.samples.size() / 2;
    rate = sound.rate;
  }
  int Start(const std::string& clip, bool loop, float volume) override {
    // Reports the failure but still hands out a voice, so the rest of the test runs on.
    if (!loads.count(clip)) ADD_FAILURE() << clip << " started before it was loaded";
    voices[next] = {clip, loop, volume, false};
    // Ids count up from 1 and are not reused after Stop, which lets a test tell a restarted voice
    // from the one it replaced.
    return next++;
  }
  void Stop(int voice) override { voices.erase(voice); }
  void SetVolume(int voice, float volume) override {
    // Looking the id up first matters: operator[] would create an entry for a stopped voice and
    // upset the tests that count voices.
    if (voices.count(voice)) voices[voice].volume = volume;
  }
  void Hold(int voice, bool held) override {
    if (voices.count(voice)) voices[voice].held = held;
  }
  int Sounding() const {
    int n = 0;
    // A held voice adds 0 and any other adds 1, so voices.size() minus this result is the number
    // held.
    for (const auto& [id, v] : voices) n += !v.held;
    return n;
  }
  std::map<std::string, int> loads;
  std::map<std::string, size_t> frames;
  std::map<int, Voice> voices;
  int rate = 0;
  int next = 1;
};

class BrowserSound : public ::testing::Test {
 protected:
  // Autoplay is switched off before the first frame runs, so a voice appears only once a test asks
  // for one.
  void SetUp() override {
    auto& go = e.CreateGameObject("Speaker");
    src = &go.AddComponent<AudioSource>();
    src->playOnAwake = false;
    src->clip = {"SpinMusic", 2.0f};
    src->loop = true;
  }
  // The engine steps before the follower syncs, so each sync sees what the sources became in that
  // same frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      run.RunFrames(1);
      follower.Sync(e);
    }
  }
  // Order matters here: run is built from e and follower from mixer, so e and mixer must be
  // declared ahead of them.
  Engine e;
  HeadlessRunner run{e};
  RecordingMixer mixer;
  web::SoundFollower follower{mixer, 48000};
  // The engine owns the source; after DestroyImmediate on its object this pointer must not be
  // used.
  AudioSource* src = nullptr;
};

TEST_F(BrowserSound, ClipsAreTheDesktopsRecipesMadeOnceAtTheBrowsersRate) {
  follower.Prepare(e);
  follower.Prepare(e);
  EXPECT_EQ(mixer.loads["SpinMusic"], 1);
  EXPECT_EQ(mixer.rate, 48000);
  const SynthSound desktop = Synthesize(RecipeForClip("SpinMusic"), 48000);
  EXPECT_EQ(mixer.frames["SpinMusic"], desktop.samples.size() / 2);
  // A one-shot heard for the first time is made before it starts.
  src->PlayOneShot({"ReelStop", 0.2f});
  Frames(1);
  EXPECT_EQ(mixer.loads["ReelStop"], 1);
}

TEST_F(BrowserSound, PlayRestartPausesVolumeOneShotsAndStop) {
  Frames(1);
  EXPECT_EQ(mixer.Sounding(), 0);
  src->Play();
  Frames(2);
  ASSERT_EQ(mixer.voices.size(), 1u);
  // Copied out because the restart below erases this entry from the map.
  const int first = mixer.voices.begin()->first;
  EXPECT_TRUE(mixer.voices[first].loop);
  src->Play();  // a restart is a new voice, the old one goes
  Frames(1);
  ASSERT_EQ(mixer.voices.size(), 1u);
  EXPECT_NE(mixer.voices.begin()->first, first);
  src->volume = 0.25f;
  Frames(1);
  EXPECT_FLOAT_EQ(mixer.voices.begin()->second.volume, 0.25f);
  src->Pause();
  Frames(1);
  EXPECT_EQ(mixer.Sounding(), 0);
  EXPECT_EQ(mixer.voices.size(), 1u);  // held, not lost
  src->UnPause();
  Frames(1);
  EXPECT_EQ(mixer.Sounding(), 1);
  e.audio().pause = true;
  src->PlayOneShot({"CoinAdded", 1.0f});
  Frames(1);
  EXPECT_EQ(mixer.Sounding(), 0);
  EXPECT_EQ(mixer.voices.size(), 1u);  // a one-shot waits for the pause to end
  e.audio().pause = false;
  Frames(1);
  // The resumed loop and the one-shot that was waiting make two.
  EXPECT_EQ(mixer.Sounding(), 2);
  EXPECT_EQ(follower.voicesInUse(), 2);
  src->Stop();
  Frames(1);
  EXPECT_TRUE(mixer.voices.empty());
}

TEST_F(BrowserSound, HiddenDisabledOrDestroyedSourcesFallSilent) {
  src->Play();
  Frames(2);
  ASSERT_EQ(mixer.Sounding(), 1);
  src->gameObject().SetActive(false);
  Frames(1);
  EXPECT_TRUE(mixer.voices.empty());
  src->gameObject().SetActive(true);
  // Showing the object again does not bring the old sound back with autoplay off, so the test
  // starts it anew.
  src->Play();
  Frames(1);
  ASSERT_EQ(mixer.Sounding(), 1);
  src->enabled = false;
  Frames(1);
  EXPECT_TRUE(mixer.voices.empty());
  src->enabled = true;
  src->Play();
  Frames(1);
  ASSERT_EQ(mixer.Sounding(), 1);
  // Destroyed between two syncs, so the follower has to notice by itself that the source is gone
  // and stop its voice.
  e.DestroyImmediate(&src->gameObject());
  Frames(1);
  EXPECT_TRUE(mixer.voices.empty());
  // A new source in the freed slot starts clean.
  auto& again = e.CreateGameObject("Speaker 2").AddComponent<AudioSource>();
  again.playOnAwake = false;
  again.clip = {"BigWin", 1.0f};
  again.Play();
  Frames(1);
  ASSERT_EQ(mixer.voices.size(), 1u);
  EXPECT_EQ(mixer.voices.begin()->second.clip, "BigWin");
}

}  // namespace
