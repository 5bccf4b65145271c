/*
 * Keeps playback time for sounds without touching any samples. Tick handles the first-frame start
 * and then hands over to Advance, which moves the clip and its one-shots by one shared step. The
 * control calls only change the flags, times and list that Advance reads.
 */
#include "platform/engine/audio.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

void AudioSource::Play() {
  awoken_ = true;
  paused_ = false;
  time_ = 0;
  ++playSerial_;
  playing_ = clip.valid();
}

void AudioSource::PlayOneShot(const AudioClip& c, float volumeScale) {
  // Set before the validity check, so even an empty one-shot requested ahead of the first tick
  // cancels playOnAwake.
  awoken_ = true;
  if (!c.valid()) return;
  oneShots_.push_back({c, volumeScale, 0, nextOneShot_++});
}

void AudioSource::Stop() {
  awoken_ = true;
  playing_ = false;
  paused_ = false;
  time_ = 0;
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (playing_ || !oneShots_.empty()) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

bool AudioSource::isPlaying() const { return !paused_ && (playing_ || !oneShots_.empty()); }

void AudioSource::SetTime(float t) {
  if (!std::isfinite(t) || t < 0) t = 0;
  time_ = clip.length > 0 ? std::min(t, clip.length) : 0.0f;
}

float AudioSource::effectiveVolume() const {
  if (mute) return 0;
  return std::clamp(volume, 0.0f, 1.0f) * (listener_ ? std::clamp(listener_->volume, 0.0f, 1.0f) : 1.0f);
}

void AudioSource::Tick(float dt) {
  if (!awoken_) {
    awoken_ = true;
    if (playOnAwake) Play();
  }
  Advance(dt);
}

void AudioSource::Advance(float dt) {
  if (!(dt > 0) || !std::isfinite(dt) || paused_ || heldByListener()) return;
  const float step = dt * std::max(pitch, 0.0f);
  if (playing_) {
    time_ += step;
    if (time_ >= clip.length) {
      if (loop && clip.length > 0) {
        // Keeps the overshoot: a 2 s clip at 1.9 s that steps 0.3 s resumes near 0.2 s, and a step
        // longer than the clip still lands inside it.
        time_ = std::fmod(time_, clip.length);
      } else if (loop) {
        time_ = 0;  // a looping clip of no length keeps "playing" silence
      } else {
        playing_ = false;
        time_ = 0;
      }
    }
  }
  for (OneShot& s : oneShots_) s.time += step;
  std::erase_if(oneShots_, [](const OneShot& s) { return s.time >= s.clip.length; });
}

}  // namespace eng
