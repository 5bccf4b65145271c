// Sound through WebAudio: the synthesised clips become AudioBuffers, each
// voice a buffer source through its own gain. A page may not make sound
// before the player's first touch, so the audio context is resumed on it.
#include <emscripten.h>

#include <memory>

#include "platform/backend/web/shared/sound_follower.hpp"
#include "platform/backend/web/web_services.hpp"

namespace {

// The sample rate, or 0 when the browser has no WebAudio.
EM_JS(int, slots_audio_open, (), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  let ctx;
  try {
    // Some browsers throw here instead of lacking the class. The 0 returned then sends
    // MakeWebSound down the same silent path as no WebAudio at all.
    ctx = new Context();
  } catch (e) {
    return 0;
  }
  const master = ctx.createGain();
  master.connect(ctx.destination);
  Module.slotsAudio = {ctx: ctx, master: master, buffers: {}, voices: {}, next: 1, hidden: false};
  const wake = function() {
    // The listeners are never removed, so a context suspended again later also wakes at the next
    // touch or key. The hidden flag keeps such an event from undoing the suspend made for a hidden
    // page.
    if (ctx.state === "suspended" && !Module.slotsAudio.hidden) ctx.resume();
  };
  ["pointerdown", "touchstart", "keydown"].forEach(function(name) {
    window.addEventListener(name, wake, {capture: true, passive: true});
  });
  return ctx.sampleRate | 0;
});

// Copies interleaved 16-bit stereo out of the wasm heap, so the caller's samples need not outlive
// the call. The pointer is a byte address, hence the shift to index HEAP16. An empty clip still
// gets one silent frame, because createBuffer refuses a length of zero.
EM_JS(void, slots_audio_load, (const char* name, const short* samples, int frames, int rate), {
  const a = Module.slotsAudio;
  const buffer = a.ctx.createBuffer(2, Math.max(frames, 1), rate);
  const left = buffer.getChannelData(0);
  const right = buffer.getChannelData(1);
  const base = samples >> 1;
  for (let i = 0; i < frames; ++i) {
    // Maps the 16-bit range to -1 up to just under 1: -32768 becomes -1 and 16384 becomes 0.5.
    left[i] = HEAP16[base + 2 * i] / 32768;
    right[i] = HEAP16[base + 2 * i + 1] / 32768;
  }
  a.buffers[UTF8ToString(name)] = buffer;
});

// Returns the new voice's id, or 0 when no clip of that name was loaded. Ids count from 1, so 0
// never names a voice and the other calls ignore it.
EM_JS(int, slots_audio_start, (const char* name, int loop, float volume), {
  const a = Module.slotsAudio;
  const buffer = a.buffers[UTF8ToString(name)];
  if (!buffer) return 0;
  const id = a.next++;
  const voice = {buffer: buffer, loop: !!loop, gain: a.ctx.createGain(), node: null, startedAt: 0, offset: 0, held: false};
  voice.gain.gain.value = volume;
  voice.gain.connect(a.master);
  a.voices[id] = voice;
  Module.slotsAudioPlay(id, 0);
  return id;
});

// Must run after slots_audio_open and before the first start or hold, since both call the function
// it installs on Module.
EM_JS(void, slots_audio_define_play, (), {
  // Starts a voice's buffer at `offset` seconds; a one-shot that has run out
  // is let go.
  Module.slotsAudioPlay = function(id, offset) {
    const a = Module.slotsAudio;
    const voice = a.voices[id];
    // A buffer source can be started only once, so each start or resume builds a new node. The
    // voice's gain outlives it and keeps the volume.
    const node = a.ctx.createBufferSource();
    node.buffer = voice.buffer;
    node.loop = voice.loop;
    node.connect(voice.gain);
    // The checks keep a late event from an older node from removing a voice that has since been
    // held or restarted.
    node.onended = function() {
      if (a.voices[id] === voice && voice.node === node && !voice.held) {
        voice.gain.disconnect();
        delete a.voices[id];
      }
    };
    voice.node = node;
    // Offset and start time together let slots_audio_hold work out how far the voice has played.
    voice.offset = offset;
    voice.startedAt = a.ctx.currentTime;
    node.start(0, offset);
  };
});

// An unknown id is ignored: a one-shot that ran out has already removed itself.
EM_JS(void, slots_audio_stop, (int id), {
  const a = Module.slotsAudio;
  const voice = a.voices[id];
  if (!voice) return;
  delete a.voices[id];
  if (voice.node) {
    voice.node.onended = null;
    try { voice.node.stop(); } catch (e) {}
  }
  voice.gain.disconnect();
});

EM_JS(void, slots_audio_volume, (int id, float volume), {
  const voice = Module.slotsAudio.voices[id];
  if (voice) voice.gain.gain.value = volume;
});

EM_JS(void, slots_audio_hold, (int id, int held), {
  const a = Module.slotsAudio;
  const voice = a.voices[id];
  if (!voice || voice.held === !!held) return;
  const length = voice.buffer.duration;
  if (held) {
    // With offset 1.5, started at 10 and held at 12, the position is 3.5 s; in a loop 2 s long
    // that wraps to 1.5.
    let at = voice.offset + (a.ctx.currentTime - voice.startedAt);
    if (voice.loop && length > 0) at = at % length;
    voice.held = true;
    voice.offset = at;
    if (voice.node) {
      voice.node.onended = null;
      try { voice.node.stop(); } catch (e) {}
      voice.node = null;
    }
    return;
  }
  voice.held = false;
  if (!voice.loop && voice.offset >= length) {
    // Held at its very end, a one-shot has nothing left to play. Its onended was cleared by the
    // hold, so it is released here.
    voice.gain.disconnect();
    delete a.voices[id];
    return;
  }
  Module.slotsAudioPlay(id, voice.offset);
});

// Suspending the context also stops its currentTime, so voice positions stay right without holding
// each voice.
EM_JS(void, slots_audio_page_hidden, (int hidden), {
  const a = Module.slotsAudio;
  a.hidden = !!hidden;
  if (hidden) a.ctx.suspend();
  else a.ctx.resume();
});

class WebAudioMixer final : public eng::web::VoiceMixer {
 public:
  void Load(const std::string& clip, const eng::SynthSound& sound) override {
    // Two samples, left and right, make one frame: 2000 samples are 1000 frames.
    slots_audio_load(clip.c_str(), sound.samples.data(), static_cast<int>(sound.samples.size() / 2), sound.rate);
  }
  int Start(const std::string& clip, bool loop, float volume) override {
    return slots_audio_start(clip.c_str(), loop ? 1 : 0, volume);
  }
  void Stop(int voice) override { slots_audio_stop(voice); }
  void SetVolume(int voice, float volume) override { slots_audio_volume(voice, volume); }
  void Hold(int voice, bool held) override { slots_audio_hold(voice, held ? 1 : 0); }
};

class WebAudioSound final : public eng::web::WebSound {
 public:
  explicit WebAudioSound(int rate) : follower_(mixer_, rate) {}
  void Prepare(eng::Engine& engine) override { follower_.Prepare(engine); }
  void Sync(eng::Engine& engine) override { follower_.Sync(engine); }
  void SetPaused(bool paused) override { slots_audio_page_hidden(paused ? 1 : 0); }

 private:
  // Declared before follower_, because members are built in this order and the follower's
  // constructor is given the mixer.
  WebAudioMixer mixer_;
  eng::web::SoundFollower follower_;
};

}  // namespace

namespace eng::web {

std::unique_ptr<WebSound> MakeWebSound(Log& log) {
  const int rate = slots_audio_open();
  if (rate <= 0) {
    log.Write("audio: this browser has no WebAudio; the game runs silently");
    return nullptr;
  }
  slots_audio_define_play();
  return std::make_unique<WebAudioSound>(rate);
}

}  // namespace eng::web
