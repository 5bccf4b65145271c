/*
 * Turns the state of the engine's audio sources into calls on a voice mixer, by comparing each
 * source with what the last pass remembered of it. Sync marks the remembered sources unseen,
 * visits those on live, active objects, and finally silences and forgets the ones still unmarked.
 * Start loads a clip before playing it, so Prepare merely moves that work ahead of the first play.
 */
#include "platform/backend/web/shared/sound_follower.hpp"

#include <algorithm>

#include "platform/engine/audio.hpp"

namespace eng::web {

void SoundFollower::EnsureLoaded(const std::string& clip) {
  if (loaded_.count(clip)) return;
  mixer_.Load(clip, Synthesize(RecipeForClip(clip), rate_));
  loaded_.insert(clip);
}

void SoundFollower::Prepare(Engine& engine) {
  for (GameObject* go : engine.AllObjects())
    for (AudioSource* src : go->GetComponents<AudioSource>())
      if (src->clip.valid()) EnsureLoaded(src->clip.name);
}

SoundFollower::Voice SoundFollower::Start(const std::string& clip, bool loop, float volume) {
  EnsureLoaded(clip);
  Voice v;
  v.id = mixer_.Start(clip, loop, volume);
  v.volume = volume;
  return v;
}

void SoundFollower::Silence(SourceState& st) {
  if (st.main.id) mixer_.Stop(st.main.id);
  st.main = {};
  for (auto& [shot, v] : st.oneShots)
    if (v.id) mixer_.Stop(v.id);
  st.oneShots.clear();
}

void SoundFollower::Follow(Voice& v, bool held, float volume) {
  if (!v.id) return;
  if (volume != v.volume) {
    mixer_.SetVolume(v.id, volume);
    v.volume = volume;
  }
  if (held != v.held) {
    mixer_.Hold(v.id, held);
    v.held = held;
  }
}

void SoundFollower::Sync(Engine& engine) {
  for (auto& [k, s] : sources_) s.seen = false;
  for (GameObject* go : engine.AllObjects()) {
    if (!go->alive() || !go->activeInHierarchy()) continue;
    for (AudioSource* src : go->GetComponents<AudioSource>()) {
      const ObjectId id = src->id();
      auto found = sources_.find(id.index);
      if (found != sources_.end() && found->second.generation != id.generation) {
        // A new source in a reused slot: the old one's voices go.
        Silence(found->second);
        sources_.erase(found);
        found = sources_.end();
      }
      if (found == sources_.end()) {
        found = sources_.emplace(id.index, SourceState{}).first;
        found->second.generation = id.generation;
        // Serial 0 means nothing started yet: the clip starts below only if the source's own
        // serial differs from it.
        found->second.serial = 0;
      }
      SourceState& st = found->second;
      st.seen = true;
      const bool sounding = src->enabled && (src->isPlaying() || src->isPaused());
      if (!sounding) {
        // Stopped, disabled or run out: nothing of this source may sound.
        Silence(st);
        // The serial is taken over even in silence, so a source disabled and enabled again without
        // a new play does not start its clip afresh.
        st.serial = src->playSerial();
        continue;
      }
      const bool held = src->isPaused() || src->heldByListener();
      const float volume = std::clamp(src->effectiveVolume(), 0.0f, 1.0f);
      if (src->playSerial() != st.serial) {
        st.serial = src->playSerial();
        if (st.main.id) mixer_.Stop(st.main.id);
        // A new voice begins unheld; Follow, right after, holds it if the source is already
        // paused. Without a valid clip the id stays 0, which Follow ignores.
        st.main = src->clip.valid() ? Start(src->clip.name, src->loop, volume) : Voice{};
      }
      Follow(st.main, held, volume);
      // One-shots: start new ones (not while held: they start once the pause
      // ends), forget the ones the source has let go.
      std::map<uint64_t, Voice> still;
      for (const AudioSource::OneShot& shot : src->oneShots()) {
        // The shot's scale works on top of the source's volume: 0.8 with a scale of 0.5 plays at
        // 0.4.
        const float v = std::clamp(volume * std::clamp(shot.volumeScale, 0.0f, 1.0f), 0.0f, 1.0f);
        auto it = st.oneShots.find(shot.id);
        if (it == st.oneShots.end()) {
          // Left out of the new map, the shot counts as unstarted and is tried again at the next
          // pass.
          if (held || !shot.clip.valid()) continue;
          // Recorded even when the mixer gives 0, so a shot that cannot play is not retried each
          // frame.
          still[shot.id] = Start(shot.clip.name, false, v);
        } else {
          still[shot.id] = it->second;
          Follow(still[shot.id], held, v);
        }
      }
      for (auto& [shot, voice] : st.oneShots)
        if (!still.count(shot) && voice.id) mixer_.Stop(voice.id);
      st.oneShots = std::move(still);
    }
  }
  // Sources destroyed or hidden since the last frame fall silent.
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    Silence(it->second);
    it = sources_.erase(it);
  }
}

int SoundFollower::voicesInUse() const {
  int n = 0;
  for (const auto& [k, s] : sources_) {
    // Each test adds 0 or 1. A voice that ran out by itself still counts until its source lets it
    // go.
    n += s.main.id && !s.main.held;
    for (const auto& [shot, v] : s.oneShots) n += v.id && !v.held;
  }
  return n;
}

}  // namespace eng::web
