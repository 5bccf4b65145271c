#pragma once
// Sound players as data. Headless they keep time: a clip that does not loop
// stops being played once its length has passed, one-shots run out on their
// own clocks, and the global pause freezes them all. The window backend
// plays what they hold: it synthesises the samples behind a clip's name and
// follows each source's play serial, time, one-shots and effective volume.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/object.hpp"

namespace eng {

struct AudioClip {
  std::string name;  // empty = no clip
  float length = 0;  // seconds
  int channels = 1;
  int frequency = 44100;
  bool valid() const { return !name.empty(); }
  bool operator==(const AudioClip&) const = default;
};

// The global listener settings. The engine owns the one instance and hands
// it to each source as the source is attached (SetListener). A source with
// no listener plays as if unpaused at full volume.
struct AudioListenerState {
  bool pause = false;
  float volume = 1;
};

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

class AudioSource : public Component {
 public:
  struct OneShot {
    AudioClip clip;
    float volumeScale = 1;
    float time = 0;
    uint64_t id = 0;  // unique per source, in start order
  };

  AudioClip clip;
  float volume = 1;
  float pitch = 1;  // playback speed; 0 or less holds the position
  bool loop = false;
  bool playOnAwake = true;
  float spatialBlend = 0;  // 0 = 2D, 1 = fully 3D
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
  bool mute = false;
  bool ignoreListenerPause = false;
  bool enabled = true;

  AudioSource() { SetTicking(true); }

  // Set from the engine on attach; the listener outlives its sources.
  void SetListener(const AudioListenerState* listener) { listener_ = listener; }
  const AudioListenerState* listener() const { return listener_; }

  // Plays `clip` from the start (restarting it if it plays). No clip: nothing.
  void Play();
  // Plays `c` once beside whatever else plays, at volume × volumeScale.
  void PlayOneShot(const AudioClip& c, float volumeScale = 1);
  // Stops the clip and every one-shot.
  void Stop();
  void Pause();
  void UnPause();

  // The clip or a one-shot is sounding (paused reads false).
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Position in the clip, seconds.
  float time() const { return time_; }
  void SetTime(float t);
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  // Changes on every Play(), so the backend can tell a restart from a continuation.
  uint64_t playSerial() const { return playSerial_; }

  // 0 while muted; otherwise volume × the listener's volume.
  float effectiveVolume() const;
  // Frozen by the global pause (unless the source ignores it).
  bool heldByListener() const { return listener_ && listener_->pause && !ignoreListenerPause; }

  // Advances playback by dt seconds (Tick calls this each frame).
  void Advance(float dt);

 protected:
  // The first tick plays the clip of a source set to play on awake (unless
  // the game has already played or stopped it).
  void Tick(float dt) override;

 private:
  const AudioListenerState* listener_ = nullptr;
  std::vector<OneShot> oneShots_;
  float time_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  bool awoken_ = false;
  uint64_t playSerial_ = 0;
  uint64_t nextOneShot_ = 1;
};

}  // namespace eng
