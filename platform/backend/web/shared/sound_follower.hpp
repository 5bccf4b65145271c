#pragma once
// Sound for a backend that plays voices (the browser's WebAudio): each frame
// it follows every audio source's data as the desktop mixer does. A new play
// serial (re)starts the clip, one-shots start once, a paused source or the
// global pause holds its voices, stop / hide / destroy silence them, volume
// follows. Clips are synthesised from the same recipes as on the desktop, the
// first time their name is heard.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/synth.hpp"

namespace eng::web {

// What plays the sound. Voice ids are never reused; a voice that has run
// out on its own may still be stopped or changed (nothing happens).
class VoiceMixer {
 public:
  virtual ~VoiceMixer() = default;
  // Called once per clip name before it is first started.
  virtual void Load(const std::string& clip, const SynthSound& sound) = 0;
  // Starts a loaded clip; a voice id above 0, or 0 when it cannot play.
  virtual int Start(const std::string& clip, bool loop, float volume) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  // Held voices keep their place and go on from it when let go.
  virtual void Hold(int voice, bool held) = 0;
};

class SoundFollower {
 public:
  // `rate`: the sample rate the mixer plays at. The mixer outlives the follower.
  SoundFollower(VoiceMixer& mixer, int rate) : mixer_(mixer), rate_(rate) {}
  // Synthesises every clip the loaded objects name (start-up and after a scene load).
  void Prepare(Engine& engine);
  // Brings the voices in line with the sources' state.
  void Sync(Engine& engine);
  // Voices started and not stopped or held: what the sources ask for now.
  int voicesInUse() const;
  size_t clipCount() const { return loaded_.size(); }

 private:
  struct Voice {
    int id = 0;
    bool held = false;
    float volume = -1;
  };
  struct SourceState {
    uint32_t generation = 0;
    uint64_t serial = 0;
    Voice main;
    std::map<uint64_t, Voice> oneShots;  // one-shot id -> voice
    bool seen = false;
  };
  void EnsureLoaded(const std::string& clip);
  Voice Start(const std::string& clip, bool loop, float volume);
  void Silence(SourceState& st);
  void Follow(Voice& v, bool held, float volume);

  VoiceMixer& mixer_;
  int rate_;
  std::set<std::string, std::less<>> loaded_;
  std::map<uint32_t, SourceState> sources_;  // by object-table index, checked by generation
};

}  // namespace eng::web
