/*
 * Keeps the mixer's channels in step with the engine's audio sources. The constructor opens the
 * device and records its rate and channel count, which the clip cache needs to synthesise samples
 * in the device's layout. Sync then runs over the sources each frame, starting, pausing and
 * halting channels. Since the mixer reuses a channel once its sound ends, a remembered channel
 * number is acted on only while `owners_` still names the same source and tag. If the device fails
 * to open, `open_` stays false and Prepare and Sync return at once.
 */
#include "platform/backend/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform/engine/synth.hpp"
#include "platform/engine/audio.hpp"

namespace eng::sdl {
namespace {
constexpr int kChannels = 48;
constexpr uint64_t kMainTag = 0;  // one-shots use their ids, which start at 1

// Standard error pointed at /dev/null for the object's life.
class StderrMuted {
 public:
  // Any failure here leaves `saved_` at -1, and the destructor then has nothing to restore.
  explicit StderrMuted(bool on) {
    if (!on) return;
    std::fflush(stderr);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = ::dup(2);
    if (saved_ >= 0 && ::dup2(null, 2) < 0) {
      ::close(saved_);
      saved_ = -1;
    }
    ::close(null);
  }
  // The flush comes before the switch back, so text still buffered goes to /dev/null too.
  ~StderrMuted() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  // A copy would restore and close the same descriptor twice.
  StderrMuted(const StderrMuted&) = delete;
  StderrMuted& operator=(const StderrMuted&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SdlAudio::SdlAudio(Log& log, bool quiet) : log_(log) {
  bool opened = false;
  {
    // The inner scope brings stderr back before anything is logged.
    const StderrMuted muted(quiet);
    opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
  }
  if (!opened) {
    log_.Write(std::string("audio: no sound device (") + SDL_GetError() + "); the game runs silently");
    // The subsystem may have started even though Mix_OpenAudio failed.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Uint16 format = 0;
  // The device may differ from what was asked for. Rate and channel count can be adapted to, but
  // the samples are int16_t, so the format must match.
  if (Mix_QuerySpec(&rate_, &format, &channels_) == 0 || format != AUDIO_S16SYS || channels_ < 1) {
    log_.Write("audio: the sound device wants an unusual format; the game runs silently");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(kChannels);
  owners_.resize(kChannels);
  // Set last, so every early return above leaves the object silent.
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Channels must stop before the chunks they read are freed, and the chunks go before the mixer
  // closes.
  Mix_HaltChannel(-1);
  for (auto& [name, s] : chunks_)
    if (s->chunk) Mix_FreeChunk(s->chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Returns the cached chunk or synthesises it on first use. A null chunk is cached as well, so a
// failed clip is not tried again.
Mix_Chunk* SdlAudio::Chunk(const std::string& name) {
  if (auto it = chunks_.find(name); it != chunks_.end()) return it->second->chunk;
  auto sound = std::make_unique<Sound>();
  SynthSound s = Synthesize(RecipeForClip(name), rate_);
  // The synthesiser writes stereo; fold or spread to the device's channels.
  const size_t frames = s.samples.size() / 2;
  // Output channels alternate between left and right: six channels receive L R L R L R, one
  // receives the left sample.
  sound->samples.resize(frames * static_cast<size_t>(channels_));
  for (size_t f = 0; f < frames; ++f)
    for (int c = 0; c < channels_; ++c)
      sound->samples[f * static_cast<size_t>(channels_) + static_cast<size_t>(c)] = s.samples[f * 2 + (c % 2)];
  // The chunk points into `samples` without copying, so that vector must stay unchanged as long as
  // the chunk lives.
  sound->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(sound->samples.data()),
                                   static_cast<Uint32>(sound->samples.size() * sizeof(int16_t)));
  Mix_Chunk* c = sound->chunk;
  chunks_.emplace(name, std::move(sound));
  return c;
}

void SdlAudio::Prepare(Engine& engine) {
  if (!open_) return;
  for (GameObject* go : engine.AllObjects())
    for (AudioSource* src : go->GetComponents<AudioSource>())
      if (src->clip.valid()) Chunk(src->clip.name);
}

// Returns -1 without a chunk or a free channel. Recording the new owner also ends any earlier
// source's claim to the channel.
int SdlAudio::Play(Mix_Chunk* c, bool loop, ObjectId owner, uint64_t tag) {
  if (!c) return -1;
  int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
  if (ch >= 0 && static_cast<size_t>(ch) < owners_.size()) owners_[static_cast<size_t>(ch)] = {owner, tag};
  return ch;
}

bool SdlAudio::Owns(int ch, ObjectId owner, uint64_t tag) const {
  if (ch < 0 || static_cast<size_t>(ch) >= owners_.size()) return false;
  const Owner& o = owners_[static_cast<size_t>(ch)];
  return o.id == owner && o.tag == tag;
}

// Clearing the owner makes a second Halt with the same arguments do nothing.
void SdlAudio::Halt(int ch, ObjectId owner, uint64_t tag) {
  if (Owns(ch, owner, tag)) {
    Mix_HaltChannel(ch);
    owners_[static_cast<size_t>(ch)] = {};
  }
}

void SdlAudio::Sync(Engine& engine) {
  if (!open_) return;
  // Sources not marked again by the loop below are swept at the end.
  for (auto& [k, s] : sources_) s.seen = false;
  for (GameObject* go : engine.AllObjects()) {
    if (!go->alive() || !go->activeInHierarchy()) continue;
    for (AudioSource* src : go->GetComponents<AudioSource>()) {
      const ObjectId id = src->id();
      if (generations_[id.index] != id.generation) {
        // A new source in a reused slot: forget the old one's channels.
        if (auto it = sources_.find(id.index); it != sources_.end()) {
          // The channels were claimed under the old generation, so Halt needs the old id to match
          // them.
          ObjectId old{id.index, generations_[id.index]};
          Halt(it->second.mainChannel, old, kMainTag);
          for (auto& [shot, ch] : it->second.oneShots) Halt(ch, old, shot);
          sources_.erase(it);
        }
        generations_[id.index] = id.generation;
      }
      SourceState& st = sources_[id.index];
      st.seen = true;
      if (!src->enabled) {
        Halt(st.mainChannel, id, kMainTag);
        for (auto& [shot, ch] : st.oneShots) Halt(ch, id, shot);
        st.oneShots.clear();
        // Taking over the serial here means that enabling the source again starts nothing until
        // its next play.
        st.serial = src->playSerial();
        continue;
      }
      const bool held = src->isPaused() || src->heldByListener();
      // A paused source counts as sounding, so it keeps its channels and can resume.
      const bool sounding = src->isPlaying() || src->isPaused();
      if (!sounding) {
        // Stopped, or ran out: nothing of this source may sound.
        Halt(st.mainChannel, id, kMainTag);
        for (auto& [shot, ch] : st.oneShots) Halt(ch, id, shot);
        st.oneShots.clear();
        st.mainChannel = -1;
        st.serial = src->playSerial();
        continue;
      }
      // A changed serial restarts the clip even if it is still playing. If the source is held,
      // `follow` pauses the new channel straight away.
      if (src->playSerial() != st.serial) {
        st.serial = src->playSerial();
        Halt(st.mainChannel, id, kMainTag);
        st.mainChannel = src->clip.valid() ? Play(Chunk(src->clip.name), src->loop, id, kMainTag) : -1;
      }
      // With MIX_MAX_VOLUME at 128, an effective volume of 0.5 gives 64, and a one-shot scaled by
      // 0.5 then gets 32.
      const int vol = std::clamp(static_cast<int>(src->effectiveVolume() * MIX_MAX_VOLUME), 0, MIX_MAX_VOLUME);
      auto follow = [&](int ch, uint64_t tag, float scale) {
        if (!Owns(ch, id, tag)) return;
        Mix_Volume(ch, std::clamp(static_cast<int>(static_cast<float>(vol) * std::clamp(scale, 0.0f, 1.0f)), 0, MIX_MAX_VOLUME));
        owners_[static_cast<size_t>(ch)].held = held;
        if (held && !Mix_Paused(ch)) Mix_Pause(ch);
        if (!held && Mix_Paused(ch)) Mix_Resume(ch);
      };
      follow(st.mainChannel, kMainTag, 1);
      // One-shots: start new ones, forget the ones the source has let go.
      std::map<uint64_t, int> still;
      for (const AudioSource::OneShot& shot : src->oneShots()) {
        auto it = st.oneShots.find(shot.id);
        // A known one-shot keeps its entry even if its channel is -1 or has finished, so it is
        // never started twice.
        int ch = it != st.oneShots.end() ? it->second : (held ? -1 : Play(Chunk(shot.clip.name), false, id, shot.id));
        if (it == st.oneShots.end() && held) continue;  // starts once the pause ends
        still[shot.id] = ch;
        follow(ch, shot.id, shot.volumeScale);
      }
      for (auto& [shot, ch] : st.oneShots)
        if (!still.count(shot)) Halt(ch, id, shot);
      st.oneShots = std::move(still);
    }
  }
  // Sources destroyed or hidden since the last frame fall silent.
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    // `generations_` changes only after the old state is erased, so it still holds the generation
    // this state was made under.
    ObjectId id{it->first, generations_[it->first]};
    Halt(it->second.mainChannel, id, kMainTag);
    for (auto& [shot, ch] : it->second.oneShots) Halt(ch, id, shot);
    it = sources_.erase(it);
  }
}

int SdlAudio::channelsInUse() const {
  // An owner stays recorded after its sound runs out, until Halt clears it or another sound takes
  // the channel.
  return static_cast<int>(std::count_if(owners_.begin(), owners_.end(), [](const Owner& o) { return o.id.valid() && !o.held; }));
}

int SdlAudio::playingChannels() const {
  if (!open_) return 0;
  int n = 0;
  // Mix_Playing is also true for a paused channel, hence the second test.
  for (int ch = 0; ch < static_cast<int>(owners_.size()); ++ch)
    if (Mix_Playing(ch) && !Mix_Paused(ch)) ++n;
  return n;
}

}  // namespace eng::sdl
