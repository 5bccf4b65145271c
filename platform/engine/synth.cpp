/*
 * Turns a clip name into a recipe and a recipe into 16-bit stereo samples. Each recipe sizes a
 * mixer in seconds, adds its voices to one mono float buffer at chosen start times, and then has
 * the mixer level, soft-clip and quantise the sum. Music recipes go through a small sequencer that
 * places a melody and a bass line on the same mixer. Nothing depends on the clock or on outside
 * state, so a recipe at a given rate is built the same way each time.
 */
#include "platform/engine/synth.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/math.hpp"

namespace eng {
namespace {

bool Has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Midi note number to frequency.
float Note(int midi) { return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f); }

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// Voices add into the buffer, so their order does not affect the timing, and overlapping ones sum
// freely until Finish brings the level down. The buffer never grows: the part of a voice past its
// end is dropped.
class Mixer {
 public:
  Mixer(int rate, float seconds) : rate_(rate), buf_(static_cast<size_t>(std::max(1.0f, seconds * rate)), 0.0f) {}

  // One note: attack/decay envelope, optional pitch glide to `toFreq`.
  void Tone(float start, float length, float freq, float gain, Wave w, float attack = 0.005f, float release = 0.05f,
            float toFreq = 0) {
    // A negative start is raised to 0 first, because converting a negative float to size_t is
    // undefined.
    const size_t s0 = static_cast<size_t>(std::max(0.0f, start) * rate_);
    const size_t n = static_cast<size_t>(std::max(0.0f, length) * rate_);
    double phase = 0;
    for (size_t i = 0; i < n && s0 + i < buf_.size(); ++i) {
      const float t = static_cast<float>(i) / rate_;
      // A glide moves linearly in hertz: 200 to 800 over 0.5 s stands at 500 after 0.25 s. A
      // target of 0 means a steady pitch.
      const float f = toFreq > 0 ? freq + (toFreq - freq) * (t / length) : freq;
      // Phase is summed in cycles, sample by sample, so a changing frequency bends the wave
      // without jumps.
      phase += f / rate_;
      float env = 1;
      if (t < attack) env = t / attack;
      const float left = length - t;
      // The release ends at zero on the note's end to avoid a click. It multiplies the attack, so
      // a note shorter than both together never reaches full gain.
      if (left < release) env *= std::max(0.0f, left / release);
      buf_[s0 + i] += gain * env * Sample(w, phase);
    }
  }
  // A struck note: fast attack, exponential decay.
  void Pluck(float start, float length, float freq, float gain, Wave w, float decay = 6) {
    const size_t s0 = static_cast<size_t>(std::max(0.0f, start) * rate_);
    const size_t n = static_cast<size_t>(length * rate_);
    double phase = 0;
    for (size_t i = 0; i < n && s0 + i < buf_.size(); ++i) {
      const float t = static_cast<float>(i) / rate_;
      phase += freq / rate_;
      // With the default decay of 6 the level is down to about 5% after 0.5 s. The 2 ms ramp keeps
      // the start from clicking.
      float env = std::exp(-decay * t) * std::min(1.0f, t / 0.002f);
      const float left = length - t;
      // The exponential never reaches zero by itself, so the last 10 ms are faded out linearly.
      if (left < 0.01f) env *= left / 0.01f;
      buf_[s0 + i] += gain * env * Sample(w, phase);
    }
  }
  void Arpeggio(float start, float step, const std::vector<int>& notes, float gain, Wave w, float hold) {
    // A hold longer than the step lets notes ring over each other. Unlike in Tune, 0 is not a rest
    // here.
    for (size_t i = 0; i < notes.size(); ++i) Pluck(start + step * static_cast<float>(i), hold, Note(notes[i]), gain, w, 5);
  }

  SynthSound Finish(bool loops) {
    SynthSound s;
    s.rate = rate_;
    s.loops = loops;
    float peak = 0;
    for (float v : buf_) peak = std::max(peak, std::fabs(v));
    // Only loud mixes are scaled, down to a peak of 0.9; quieter ones keep their level.
    const float norm = peak > 0.9f ? 0.9f / peak : 1.0f;
    s.samples.reserve(buf_.size() * 2);
    for (float v : buf_) {
      // Dividing by tanh(1.2) maps 1 back to 1 while bending the peaks softly. A peak of 0.9
      // becomes about 0.95, or roughly 30,400 after scaling; the 32000 limit stays inside int16_t.
      const float c = std::tanh(v * norm * 1.2f) / std::tanh(1.2f);
      const auto q = static_cast<int16_t>(std::lround(Clamp(c, -1.0f, 1.0f) * 32000.0f));
      s.samples.push_back(q);
      s.samples.push_back(q);
    }
    return s;
  }

 private:
  float Sample(Wave w, double phase) {
    // Only the fraction of the cycle count matters, which gives a position from 0 up to 1 within
    // the wave.
    const double p = phase - std::floor(phase);
    switch (w) {
      case Wave::Sine: return static_cast<float>(std::sin(p * 2 * kPi));
      // Square peaks at 0.6 and saw at 0.7, so equal gains do not give equal peaks across waves.
      case Wave::Square: return p < 0.5 ? 0.6f : -0.6f;
      case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
      case Wave::Saw: return static_cast<float>(2 * p - 1) * 0.7f;
      case Wave::Noise:
        // Noise ignores phase, which is why recipes pass it a frequency of 0. The unsigned product
        // wraps by definition, and the state runs on through all noise voices of one mixer.
        noise_ = noise_ * 1664525u + 1013904223u;
        return static_cast<float>(noise_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
    return 0;
  }
  int rate_;
  std::vector<float> buf_;
  uint32_t noise_ = 22222u;
};

// A looping tune: `notes` (midi, 0 = rest) on an even beat, with a bass line.
SynthSound Tune(int rate, float beat, const std::vector<int>& melody, const std::vector<int>& bass, Wave lead, float gain) {
  // The melody alone sets the length. For 32 notes at 0.2 s that is 6.4 s, and 8 bass notes then
  // last 0.8 s each. Notes stop short of their slot, so both lines are silent at the loop point.
  const float total = beat * static_cast<float>(melody.size());
  Mixer m(rate, total);
  for (size_t i = 0; i < melody.size(); ++i)
    if (melody[i] > 0) m.Tone(beat * static_cast<float>(i), beat * 0.9f, Note(melody[i]), gain, lead, 0.01f, 0.06f);
  // The floor of 1 avoids dividing by zero when there is no bass line.
  const float bassBeat = total / static_cast<float>(std::max<size_t>(bass.size(), 1));
  for (size_t i = 0; i < bass.size(); ++i)
    if (bass[i] > 0) m.Tone(bassBeat * static_cast<float>(i), bassBeat * 0.95f, Note(bass[i]), gain * 0.8f, Wave::Triangle, 0.01f, 0.08f);
  return m.Finish(true);
}

}  // namespace

// The first match wins, so the order of the tests is part of the result: narrow words must come
// before the broad ones they contain or appear beside. The name is first reduced to lower-case
// letters and digits, so "Reel Stop!" is tested as "reelstop".
SoundRecipe RecipeForClip(std::string_view clipName) {
  std::string n;
  for (char c : clipName)
    if (std::isalnum(static_cast<unsigned char>(c))) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  using R = SoundRecipe;
  if (Has(n, "chest")) return R::ChestOpen;  // before "stop": "cheSTOPened"
  if (Has(n, "reel") || Has(n, "stop") || Has(n, "click") || Has(n, "tick")) return R::ReelStop;
  // Before the "coin" test, so "coin count" gets the loop and not the single coin sound.
  if (Has(n, "count")) return R::CoinCountUp;
  // Must precede the "spin" test at the end, since "freespin" contains it.
  if (Has(n, "freespin") || Has(n, "scatter")) return R::FreeSpins;
  if (Has(n, "bonus") && (Has(n, "music") || Has(n, "loop") || Has(n, "background") || Has(n, "theme"))) return R::BonusMusic;
  if (Has(n, "bonus") && (Has(n, "end") || Has(n, "over") || Has(n, "finish"))) return R::BonusEnd;
  if (Has(n, "bonus") && (Has(n, "start") || Has(n, "begin"))) return R::BonusStart;
  // Catches bonus names without one of the words above; "bonus win" lands here, not on the big
  // win.
  if (Has(n, "bonus") || Has(n, "announce")) return R::BonusAnnounce;
  if (Has(n, "loss") || Has(n, "lost")) return R::Loss;
  if (Has(n, "coin") || Has(n, "add") || Has(n, "collect")) return R::CoinAdded;
  if (Has(n, "big") || Has(n, "win") || Has(n, "jackpot") || Has(n, "fiveofakind")) return R::BigWin;
  if (Has(n, "level")) return R::LevelUp;
  if (Has(n, "card") || Has(n, "flip") || Has(n, "deal") || Has(n, "gamble") || Has(n, "double")) return R::Card;
  if (Has(n, "spin") || Has(n, "music") || Has(n, "loop")) return R::SpinMusic;
  return R::Blip;
}

const char* RecipeName(SoundRecipe r) {
  switch (r) {
    case SoundRecipe::ReelStop: return "reel stop";
    case SoundRecipe::CoinCountUp: return "coin count-up";
    case SoundRecipe::CoinAdded: return "coin added";
    case SoundRecipe::FreeSpins: return "free spins";
    case SoundRecipe::BonusAnnounce: return "bonus announcement";
    case SoundRecipe::BonusStart: return "bonus start";
    case SoundRecipe::BonusMusic: return "bonus music";
    case SoundRecipe::ChestOpen: return "chest opened";
    case SoundRecipe::BonusEnd: return "bonus end";
    case SoundRecipe::SpinMusic: return "spin music";
    case SoundRecipe::BigWin: return "big win";
    case SoundRecipe::LevelUp: return "level up";
    case SoundRecipe::Card: return "card";
    case SoundRecipe::Loss: return "loss";
    case SoundRecipe::Blip: return "blip";
  }
  return "blip";
}

SynthSound Synthesize(SoundRecipe r, int rate) {
  // The result carries the clamped rate, so play it at the returned rate, not the requested one.
  rate = std::clamp(rate, 8000, 96000);
  using W = Wave;
  switch (r) {
    case SoundRecipe::ReelStop: {
      Mixer m(rate, 0.12f);
      m.Pluck(0, 0.03f, 0, 0.5f, W::Noise, 120);
      m.Pluck(0, 0.12f, 90, 0.8f, W::Sine, 30);
      m.Pluck(0, 0.05f, 1400, 0.15f, W::Square, 80);
      return m.Finish(false);
    }
    case SoundRecipe::CoinCountUp: {
      // Seamless 0.48 s loop of coin ticks.
      Mixer m(rate, 0.48f);
      // Eight ticks 0.06 s apart fill 0.48 s exactly, and each lasts 0.055 s, so the loop point
      // falls in a short silence.
      for (int i = 0; i < 8; ++i) m.Pluck(0.06f * static_cast<float>(i), 0.055f, Note(i % 2 ? 91 : 88), 0.35f, W::Square, 45);
      return m.Finish(true);
    }
    case SoundRecipe::CoinAdded: {
      Mixer m(rate, 0.45f);
      m.Pluck(0, 0.12f, Note(83), 0.5f, W::Sine, 12);
      m.Pluck(0.08f, 0.37f, Note(88), 0.6f, W::Sine, 8);
      m.Pluck(0.08f, 0.3f, Note(100), 0.1f, W::Sine, 14);
      return m.Finish(false);
    }
    case SoundRecipe::FreeSpins: {
      Mixer m(rate, 1.0f);
      m.Arpeggio(0, 0.09f, {72, 76, 79, 84, 88, 91}, 0.35f, W::Square, 0.4f);
      m.Tone(0.55f, 0.45f, Note(84), 0.25f, W::Triangle, 0.01f, 0.3f);
      return m.Finish(false);
    }
    case SoundRecipe::BonusAnnounce: {
      Mixer m(rate, 1.3f);
      m.Arpeggio(0, 0.12f, {67, 72, 76, 79}, 0.35f, W::Square, 0.3f);
      m.Arpeggio(0.5f, 0.12f, {69, 74, 77, 81}, 0.35f, W::Square, 0.3f);
      for (int n : {72, 76, 79, 84}) m.Tone(0.95f, 0.35f, Note(n), 0.18f, W::Saw, 0.01f, 0.25f);
      return m.Finish(false);
    }
    case SoundRecipe::BonusStart: {
      Mixer m(rate, 1.0f);
      // The 0.2 s attack and 0.3 s release fill the whole 0.5 s: the noise swells and fades under
      // the rising sweep, and the chord enters as both end.
      m.Tone(0, 0.5f, 0, 0.25f, W::Noise, 0.2f, 0.3f);
      m.Tone(0, 0.5f, 200, 0.3f, W::Saw, 0.05f, 0.1f, 800);
      for (int n : {72, 76, 79}) m.Tone(0.5f, 0.5f, Note(n), 0.22f, W::Square, 0.01f, 0.35f);
      return m.Finish(false);
    }
    case SoundRecipe::BonusMusic:
      return Tune(rate, 0.2f, {72, 0, 76, 79, 81, 79, 76, 0, 74, 0, 77, 81, 84, 81, 77, 0,
                               72, 0, 76, 79, 81, 84, 86, 84, 79, 0, 76, 74, 72, 0, 0, 0},
                  {48, 48, 50, 50, 48, 48, 43, 43}, W::Square, 0.22f);
    case SoundRecipe::ChestOpen: {
      Mixer m(rate, 0.9f);
      m.Tone(0, 0.3f, 120, 0.35f, W::Saw, 0.02f, 0.05f, 60);
      m.Arpeggio(0.3f, 0.06f, {84, 88, 91, 96, 100}, 0.25f, W::Sine, 0.35f);
      return m.Finish(false);
    }
    case SoundRecipe::BonusEnd: {
      Mixer m(rate, 1.1f);
      m.Arpeggio(0, 0.15f, {84, 79, 76, 72}, 0.35f, W::Triangle, 0.4f);
      for (int n : {60, 64, 67, 72}) m.Tone(0.6f, 0.5f, Note(n), 0.15f, W::Sine, 0.01f, 0.4f);
      return m.Finish(false);
    }
    case SoundRecipe::SpinMusic:
      return Tune(rate, 0.125f, {76, 79, 83, 79, 76, 79, 83, 86, 74, 77, 81, 77, 74, 77, 81, 84},
                  {40, 40, 38, 38}, W::Triangle, 0.25f);
    case SoundRecipe::BigWin: {
      Mixer m(rate, 2.2f);
      const std::vector<int> fan{72, 72, 72, 76, 79, 0, 76, 79, 84};
      // A 0 in the list is a rest. The ninth note ends at 1.25 s, just before the chord at 1.3 s.
      for (size_t i = 0; i < fan.size(); ++i)
        if (fan[i]) m.Tone(0.14f * static_cast<float>(i), 0.13f, Note(fan[i]), 0.3f, W::Square, 0.005f, 0.04f);
      for (int n : {72, 76, 79, 84}) m.Tone(1.3f, 0.9f, Note(n), 0.16f, W::Saw, 0.02f, 0.6f);
      for (int i = 0; i < 10; ++i) m.Pluck(1.3f + 0.08f * static_cast<float>(i), 0.2f, Note(96 + (i % 3) * 4), 0.08f, W::Sine, 10);
      return m.Finish(false);
    }
    case SoundRecipe::LevelUp: {
      Mixer m(rate, 1.2f);
      m.Tone(0, 0.4f, 300, 0.3f, W::Triangle, 0.01f, 0.05f, 900);
      m.Arpeggio(0.4f, 0.08f, {79, 84, 88, 91}, 0.3f, W::Square, 0.45f);
      return m.Finish(false);
    }
    case SoundRecipe::Card: {
      Mixer m(rate, 0.14f);
      m.Tone(0, 0.14f, 0, 0.4f, W::Noise, 0.01f, 0.1f);
      m.Pluck(0, 0.08f, 600, 0.2f, W::Triangle, 40);
      return m.Finish(false);
    }
    case SoundRecipe::Loss: {
      // Falling minor steps and a low buzz: the stake is gone.
      Mixer m(rate, 1.0f);
      m.Arpeggio(0, 0.16f, {67, 63, 60, 55}, 0.3f, W::Square, 0.3f);
      // Starts one 0.16 s step after the fourth falling note.
      m.Tone(0.64f, 0.36f, Note(43), 0.25f, W::Saw, 0.01f, 0.3f);
      return m.Finish(false);
    }
    // Leaves the switch for the shared blip below, which also serves a value outside the enum.
    case SoundRecipe::Blip: break;
  }
  Mixer m(rate, 0.15f);
  m.Pluck(0, 0.15f, 660, 0.4f, W::Sine, 20);
  return m.Finish(false);
}

}  // namespace eng
