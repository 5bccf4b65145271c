#pragma once
// Plays the engine's audio sources through SDL2_mixer. Each frame it follows
// every source's data: a new play serial (re)starts the clip, one-shots start
// once, pause / the global pause / stop halt them, volume follows. Clips are
// synthesised the first time their name is heard. Without an audio device the
// game runs silently.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

struct Mix_Chunk;

namespace eng::sdl {

class SdlAudio {
 public:
  // With `quiet`, what the sound libraries write to stderr while the device
  // opens is dropped: the game says itself whether it has sound.
  explicit SdlAudio(Log& log, bool quiet = true);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool open() const { return open_; }
  // Synthesises every clip the loaded objects name (start-up and after a scene load).
  void Prepare(Engine& engine);
  // Brings the channels in line with the sources' state.
  void Sync(Engine& engine);
  // Channels the mixer is really sounding (its own real-time state: a short
  // sound may already have ended on a loaded machine).
  int playingChannels() const;
  // Channels this mixer has given to a source and not paused: what the
  // sources' state asks for, independent of the device's timing.
  int channelsInUse() const;
  size_t clipCount() const { return chunks_.size(); }

 private:
  struct Sound {
    std::vector<int16_t> samples;  // converted to the device's format
    Mix_Chunk* chunk = nullptr;
  };
  struct SourceState {
    uint64_t serial = 0;
    int mainChannel = -1;
    std::map<uint64_t, int> oneShots;  // one-shot id -> channel
    bool seen = false;
  };
  Mix_Chunk* Chunk(const std::string& clipName);
  int Play(Mix_Chunk* c, bool loop, ObjectId owner, uint64_t tag);
  bool Owns(int channel, ObjectId owner, uint64_t tag) const;
  void Halt(int channel, ObjectId owner, uint64_t tag);

  Log& log_;
  bool open_ = false;
  int rate_ = 44100;
  int channels_ = 2;
  std::map<std::string, std::unique_ptr<Sound>, std::less<>> chunks_;
  std::map<uint32_t, SourceState> sources_;  // by object-table index, checked by generation
  std::map<uint32_t, uint32_t> generations_;
  struct Owner {
    ObjectId id;
    uint64_t tag = 0;
    bool held = false;  // paused by its source or the global pause
  };
  std::vector<Owner> owners_;  // per mixer channel
};

}  // namespace eng::sdl
